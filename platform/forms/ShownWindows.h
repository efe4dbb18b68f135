#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// The windows shown (or brought back from minimised) since the last tick, so that a tick waits
// until they are on screen with their own colour before it blocks the thread: a window shown just
// before a tick would otherwise stay unpainted (black under X11) until the tick returns, and what
// the tick draws meanwhile would never reach it. Watches every window of the program from its
// first use on.
class ShownWindows : public QObject
{
public:
    static ShownWindows &instance();

    // Handles the events that come in until every window shown since the last call that is still
    // to be on screen (visible, not minimised) has been exposed since it was shown and has painted
    // itself, and the paint has left for the display server; at most a second, and only within
    // the due tick's allowance (partners::waitFor), since a window manager may keep a window off
    // the screen (another workspace): then no window is waited for until an expose comes again.
    // Input that comes in meanwhile is handled too, and any window it shows is waited for as well.
    void waitUntilOnScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShownWindows();

    struct Shown
    {
        QPointer<QWidget> window;
        bool exposed = false; // since it was shown
        bool freshExpose = false; // shown anew: Qt's exposed state may be an old one
    };
    bool waiting() const;

    std::vector<Shown> m_shown;
};
