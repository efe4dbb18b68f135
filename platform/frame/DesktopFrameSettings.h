#pragma once

#include "platform/frame/FrameStyle.h"

#include <QObject>

class QDBusPendingCallWatcher;
class QDBusMessage;
class QVariant;

// The desktop's choices for window frames, as the desktop publishes them for every program:
// through the XDG desktop portal's settings on the session bus (the colour scheme, the GTK theme,
// the window manager's title-bar font and button layout). GNOME's defaults until an answer comes,
// and where none comes (no session bus, no portal). Reading never blocks: the answers arrive while
// the program runs, and so do later changes; each one that changes something is announced.
class DesktopFrameSettings : public QObject
{
    Q_OBJECT

public:
    // The one the program's frames follow.
    static DesktopFrameSettings &instance();

    const frame::DesktopChoices &choices() const { return m_choices; }
    bool prefersDark() const { return frame::isDark(m_choices); }

    // Asks the portal for the choices and follows its changes from then on; again does nothing.
    // Only where the program draws frames: elsewhere nobody needs the answers.
    void startReading();

    // Takes choices as they came (the portal's answers, or a test's).
    void setChoices(const frame::DesktopChoices &choices);

signals:
    void changed();

public slots: // the bus calls only public slots
    void settingChanged(const QDBusMessage &change);

private:
    void read(const QString &group, const QString &key);
    void take(const QString &group, const QString &key, const QVariant &value);

    frame::DesktopChoices m_choices;
    bool m_reading = false;
};
