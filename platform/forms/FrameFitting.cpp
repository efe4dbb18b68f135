#include "platform/forms/FrameFitting.h"

#include <QWidget>
#include <QWindow>

namespace {

// How long new limits wait for the window manager's size before the frame is fitted anyway.
constexpr int settlingMs = 250;

} // namespace

FrameFitting::FrameFitting(QWidget &window)
    : m_window(window)
{
    m_settling.setSingleShot(true);
    m_settling.setInterval(settlingMs);
    QObject::connect(&m_settling, &QTimer::timeout, [this] { followFrame(true); });
}

QEvent::Type FrameFitting::frameChangedEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void FrameFitting::setOuterSize(int width, int height)
{
    m_outerSized = true;
    const QMargins &frame = m_known.frame;
    m_window.resize(width - frame.left() - frame.right(), height - frame.top() - frame.bottom());
}

void FrameFitting::setOuterPosition(int left, int top)
{
    m_outerPosition = QPoint(left, top);
}

void FrameFitting::setOuterConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    m_outerSized = true;
    m_outer = {minWidth, minHeight, maxWidth, maxHeight};
    applyClientLimits(clientLimits(m_outer, m_known.frame));
}

void FrameFitting::applyClientLimits(const std::pair<QSize, QSize> &limits)
{
    m_window.setMinimumSize(limits.first);
    m_window.setMaximumSize(limits.second);
}

// The client shrinks into the first frame with the frame's top-left corner kept where the layout
// put it. Qt resizes a shown window by asking for its client at the place it last heard of, with
// the client's own corner as the reference: until the window manager's report of where it put
// the framed client arrives, that is the frame's place, and the frame would move by its caption
// bar (KWin tells the frame before the place, now and then).
void FrameFitting::fitIntoFirstFrame(const QSize &size)
{
    if (!m_outerPosition) {
        m_window.resize(size);
        return;
    }
    const QMargins &frame = m_known.frame;
    m_window.setGeometry(QRect(*m_outerPosition + QPoint(frame.left(), frame.top()), size));
}

void FrameFitting::followFrame(bool settled)
{
    // A window laid out by its client size keeps it, whatever frame it gets. The frame is read
    // off a window on screen only: unmapped, it has none or the last one.
    if (!m_outerSized || !m_window.isVisible() || !m_window.windowHandle()
        || !m_window.windowHandle()->isExposed())
        return;
    // Asked of the window itself: the widget's copy is brought up to date only when the window
    // moves or is resized, and a window manager may change the frame alone.
    const FrameReport now {
        .frame = m_window.windowHandle()->frameMargins(),
        .clientSize = m_window.size(),
        .shownNormal = !(m_window.windowState()
                         & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)),
        .settled = settled};
    const FrameFitStep step = fitFrame(m_known, m_outer, now);
    const bool firstFrame = !m_known.framed;
    if (step.waitForSettling)
        m_settling.start();
    else
        m_settling.stop();
    m_known = step.next;
    if (step.clientLimits)
        applyClientLimits(*step.clientLimits); // first, so that the limits let the client shrink
    if (step.resizeTo && firstFrame)
        fitIntoFirstFrame(*step.resizeTo);
    else if (step.resizeTo)
        m_window.resize(*step.resizeTo);
}
