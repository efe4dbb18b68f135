#pragma once

#include "platform/forms/FrameFitDecision.h"

#include <QEvent>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <optional>

class QWidget;

// A window laid out by its outer size, frame and caption bar included, with limits on it (0: no
// maximum). Qt sizes the client area; the frame is known only once the window manager has framed
// the shown window, so until then the client takes the whole size; when the first frame appears
// the client shrinks by it, and the client limits follow that frame and every later one (the
// rules: fitFrame). A window never given an outer size or limits is left alone.
class FrameFitting
{
public:
    explicit FrameFitting(QWidget &window);

    // The event posted to a window whose frame may have changed: mapped, or the window manager
    // changed it. Qt itself has none; the window answers it with followFrame().
    static QEvent::Type frameChangedEventType();

    void setOuterSize(int width, int height);
    // Where the frame's top-left corner goes on the screen.
    void setOuterPosition(int left, int top);
    void setOuterConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight);

    // To be called whenever the frame may have changed: the window shown, moved, resized, mapped,
    // or the window manager said so.
    void followFrame() { followFrame(false); }

private:
    void followFrame(bool settled);
    void applyClientLimits(const std::pair<QSize, QSize> &limits);
    void fitIntoFirstFrame(const QSize &size);

    QWidget &m_window;
    FrameKnowledge m_known;
    OuterLimits m_outer;
    std::optional<QPoint> m_outerPosition;
    QTimer m_settling; // how long new limits wait for the window manager's size
    bool m_outerSized = false; // the layout gives the outer size (not the client size)
};
