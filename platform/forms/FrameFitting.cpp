#include "platform/forms/FrameFitting.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>

FrameFitting::FrameFitting(QWidget &window)
    : m_window(window)
{
    m_settling.setSingleShot(true);
    m_settling.setInterval(250);
    QObject::connect(&m_settling, &QTimer::timeout, [this] { followFrame(Settling::Now); });
}

void FrameFitting::setOuterSize(int width, int height)
{
    m_outerSized = true;
    m_window.resize(width - m_frame.left() - m_frame.right(),
                    height - m_frame.top() - m_frame.bottom());
}

void FrameFitting::setOuterConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    m_outerSized = true;
    m_outerMinWidth = minWidth;
    m_outerMinHeight = minHeight;
    m_outerMaxWidth = maxWidth;
    m_outerMaxHeight = maxHeight;
    applyOuterConstraints();
}

void FrameFitting::applyOuterConstraints()
{
    const auto [low, high] = clientLimits(m_frame);
    m_window.setMinimumSize(low);
    m_window.setMaximumSize(high);
}

std::pair<QSize, QSize> FrameFitting::clientLimits(const QMargins &frame) const
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    return {QSize(std::max(0, m_outerMinWidth - frameWidth),
                  std::max(0, m_outerMinHeight - frameHeight)),
            QSize(m_outerMaxWidth > 0 ? m_outerMaxWidth - frameWidth : QWIDGETSIZE_MAX,
                  m_outerMaxHeight > 0 ? m_outerMaxHeight - frameHeight : QWIDGETSIZE_MAX)};
}

// The frame is what lies around the client; with no window manager (or on the offscreen
// platform) the two are the same and the client keeps the whole outer size. The client limits
// follow every change of the frame, a maximised window's included, back and forth. The client
// itself shrinks once, when the first frame appears: until then it held the whole outer size.
// Later changes of the frame come with the window manager's own sizing (a maximise, and the
// size from before it when it ends), which is left as it is.
void FrameFitting::followFrame(Settling settling)
{
    // A window laid out by its client size keeps it, whatever frame it gets. The frame is read
    // off a window on screen only: unmapped, it has none or the last one.
    if (!m_outerSized || !m_window.isVisible() || !m_window.windowHandle()
        || !m_window.windowHandle()->isExposed())
        return;
    // Asked of the window itself: the widget's copy is brought up to date only when the window
    // moves or is resized, and a window manager may change the frame alone.
    const QMargins frame = m_window.windowHandle()->frameMargins();
    if (frame == m_frame) {
        m_settling.stop();
        // The size in the first frame, while Qt says the window is in neither state: a window
        // manager reports the state, the frame and the size in an order of its own.
        if (m_framed && frame == m_normalFrame
            && !(m_window.windowState()
                 & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            m_normalSize = m_window.size();
        return;
    }
    // A window manager changes the frame and the size in steps (to maximise: the frame, then the
    // size; back: the frame, then the size from before). Limits for the new frame that the
    // present size does not fit would have Qt resize the client against the window manager,
    // and the size it restores later would be that one. They wait for the window manager's size
    // to come; if none comes in a moment, they take effect all the same.
    const auto [low, high] = clientLimits(frame);
    const bool fits = m_window.size().expandedTo(low).boundedTo(high) == m_window.size();
    if (m_framed && !fits && settling == Settling::Wait) {
        m_settling.start();
        return;
    }
    m_settling.stop();

    // Back in its normal frame (a maximise ended), the window manager gives the window its size
    // from before, held to the limits it still saw, those of the frame the window is leaving:
    // what they alone changed is undone.
    const auto [leftLow, leftHigh] = clientLimits(m_frame);
    const bool heldByLeftLimits = m_normalSize.isValid() && frame == m_normalFrame
        && m_window.size() != m_normalSize
        && m_window.size() == m_normalSize.expandedTo(leftLow).boundedTo(leftHigh);

    const int grownWidth = frame.left() + frame.right() - m_frame.left() - m_frame.right();
    const int grownHeight = frame.top() + frame.bottom() - m_frame.top() - m_frame.bottom();
    const bool firstFrame = !m_framed;
    m_frame = frame;
    m_framed = true;
    applyOuterConstraints(); // first, so that the limits let the client shrink
    if (firstFrame) {
        m_normalFrame = frame; // the frame of a window shown neither maximised nor minimised
        m_window.resize(m_window.width() - grownWidth, m_window.height() - grownHeight);
    } else if (heldByLeftLimits)
        m_window.resize(m_normalSize);
}
