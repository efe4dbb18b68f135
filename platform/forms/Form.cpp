#include "platform/forms/Form.h"

#include "platform/core/TextCodec.h"
#include "platform/drawing/WaylandFrames.h"
#include "platform/drawing/X11Window.h"
#include "platform/forms/Label.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>

TForm::TForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , Font(new TFont)
    , Canvas(new TCanvas(*this))
    , m_font(Font)
    , m_canvas(Canvas)
{
    Font->OnChange = [this] { fontChanged(); };
    setAttribute(Qt::WA_OpaquePaintEvent);
    applyWindowFlags();
    x11::watchFrames();
    m_frameSettling.setSingleShot(true);
    m_frameSettling.setInterval(250);
    connect(&m_frameSettling, &QTimer::timeout, this, [this] { followFrame(FrameSettling::Now); });
}

TForm::~TForm() = default;

namespace {

// The part of the window that an expose event asks to be shown again. Qt keeps it in a protected
// member; its accessor is deprecated in favour of paint events, which an expose of a widget's
// window does not bring.
struct ExposedRegion : QExposeEvent
{
    static const QRegion &of(const QExposeEvent &event)
    {
        return event.*(&ExposedRegion::m_region);
    }
};

} // namespace

// When the window system asks for a part of the window again (uncovered, back from off-screen),
// Qt would show its copy of the surface, words drawn straight onto it included. The window paints
// that part itself instead, as every other repaint does: its colour, and its labels over it.
bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle()
        && windowHandle()->isExposed()) {
        // Mapped: the frame it was given can be read now.
        QCoreApplication::postEvent(this, new QEvent(x11::frameChangedEvent()));
        const QRegion exposed = ExposedRegion::of(*static_cast<QExposeEvent *>(event));
        if (!exposed.isEmpty()) {
            update(exposed); // painted before Qt shows the part again, as it handles the event
            for (TLabel *label : findChildren<TLabel *>(Qt::FindDirectChildrenOnly)) {
                if (exposed.intersects(label->geometry()))
                    label->update(exposed.translated(-label->pos()));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::SetCaption(const std::string &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setWindowTitle(QString::fromStdString(text::cp932ToUtf8(caption)));
}

void TForm::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    repaintClientArea();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    applyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    m_borderIcons = icons;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_borderIcons.SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_borderIcons.SystemMenu && m_borderIcons.Minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (m_borderIcons.SystemMenu && m_borderIcons.Maximize && m_borderStyle == bsSizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (m_borderStyle == bsSingle || m_borderStyle == bsDialog)
        setFixedSize(size());
    applyFrameHints(); // Qt has just written its own
    if (wasVisible)
        show(); // changing the flags of a top-level hides it
}

// Qt's window flags cannot say "a title bar and no button": it then declares no decorations at
// all, and window managers draw their default frame with every button.
void TForm::applyFrameHints()
{
    if (!m_borderIcons.SystemMenu && windowHandle())
        x11::setTitledFrameWithoutButtons(*windowHandle());
}

// Just before the window is mapped: what the window manager reads as it takes the window on.
void TForm::prepareMapping()
{
    QWindow *handle = windowHandle();
    if (!handle)
        return;
    x11::awaitWithdrawal(*handle);
    // The program's one taskbar entry is the main form's; the other windows stay out of taskbars
    // and pagers. (They are not made transient for it: window managers would take them off the
    // screen with it, the display window included.)
    if (!m_isMainForm)
        x11::skipTaskbarBeforeMap(*handle);
    applyFrameHints();
}

void TForm::SetPosition(int left, int top)
{
    move(left, top);
}

void TForm::SetClientSize(int width, int height)
{
    if (m_borderStyle == bsSingle || m_borderStyle == bsDialog)
        setFixedSize(width, height);
    else
        resize(width, height);
}

TRect TForm::ClientRect() const
{
    return {0, 0, width(), height()};
}

void TForm::SetOuterSize(int width, int height)
{
    m_outerSized = true;
    resize(width - m_frame.left() - m_frame.right(), height - m_frame.top() - m_frame.bottom());
}

void TForm::SetOuterConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    m_outerSized = true;
    m_outerMinWidth = minWidth;
    m_outerMinHeight = minHeight;
    m_outerMaxWidth = maxWidth;
    m_outerMaxHeight = maxHeight;
    applyOuterConstraints();
}

void TForm::applyOuterConstraints()
{
    const auto [low, high] = clientLimits(m_frame);
    setMinimumSize(low);
    setMaximumSize(high);
}

std::pair<QSize, QSize> TForm::clientLimits(const QMargins &frame) const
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
void TForm::followFrame(FrameSettling settling)
{
    // A window laid out by its client size keeps it, whatever frame it gets. The frame is read
    // off a window on screen only: unmapped, it has none or the last one.
    if (!m_outerSized || !isVisible() || !windowHandle() || !windowHandle()->isExposed())
        return;
    // Asked of the window itself: the widget's copy is brought up to date only when the window
    // moves or is resized, and a window manager may change the frame alone.
    const QMargins frame = windowHandle()->frameMargins();
    if (frame == m_frame) {
        m_frameSettling.stop();
        // The size in the first frame, while Qt says the window is in neither state: a window
        // manager reports the state, the frame and the size in an order of its own.
        if (m_framed && frame == m_normalFrame
            && !(windowState()
                 & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            m_normalSize = size();
        return;
    }
    // A window manager changes the frame and the size in steps (to maximise: the frame, then the
    // size; back: the frame, then the size from before). Limits for the new frame that the
    // present size does not fit would have Qt resize the client against the window manager,
    // and the size it restores later would be that one. They wait for the window manager's size
    // to come; if none comes in a moment, they take effect all the same.
    const auto [low, high] = clientLimits(frame);
    const bool fits = size().expandedTo(low).boundedTo(high) == size();
    if (m_framed && !fits && settling == FrameSettling::Wait) {
        m_frameSettling.start();
        return;
    }
    m_frameSettling.stop();

    // Back in its normal frame (a maximise ended), the window manager gives the window its size
    // from before, held to the limits it still saw, those of the frame the window is leaving:
    // what they alone changed is undone.
    const auto [leftLow, leftHigh] = clientLimits(m_frame);
    const bool heldByLeftLimits = m_normalSize.isValid() && frame == m_normalFrame
        && size() != m_normalSize && size() == m_normalSize.expandedTo(leftLow).boundedTo(leftHigh);

    const int grownWidth = frame.left() + frame.right() - m_frame.left() - m_frame.right();
    const int grownHeight = frame.top() + frame.bottom() - m_frame.top() - m_frame.bottom();
    const bool firstFrame = !m_framed;
    m_frame = frame;
    m_framed = true;
    applyOuterConstraints(); // first, so that the limits let the client shrink
    if (firstFrame) {
        m_normalFrame = frame; // the frame of a window shown neither maximised nor minimised
        resize(width() - grownWidth, height() - grownHeight);
    } else if (heldByLeftLimits)
        resize(m_normalSize);
}

bool TForm::event(QEvent *event)
{
    if (event->type() == x11::frameChangedEvent()) {
        followFrame();
        return true;
    }
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::WinIdChange:
        if (QWindow *handle = windowHandle())
            handle->installEventFilter(this); // its expose events (see eventFilter)
        applyFrameHints();
        break;
    case QEvent::Show: // sent before the window is mapped
        prepareMapping();
        followFrame();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        followFrame();
        break;
    default:
        break;
    }
    return handled;
}

std::uint32_t TForm::screenRefreshIntervalMs() const
{
    const QScreen *shownOn = screen();
    const double hertz = shownOn && shownOn->refreshRate() > 1.0 ? shownOn->refreshRate() : 60.0;
    return static_cast<std::uint32_t>(std::ceil(1000.0 / hertz));
}

bool TForm::waitForShownFrame()
{
    // A compositor answers within a refresh or two; more than a few means the window is not
    // being shown, and the tick goes on without the answer.
    constexpr std::uint32_t patienceInRefreshes = 5;
    return wayland_frames::waitForFrameDone(windowHandle(),
                                            patienceInRefreshes * screenRefreshIntervalMs())
        != wayland_frames::FrameWait::Unknown;
}

void TForm::Show()
{
    // A window the user minimised from its frame comes back too: under a window manager a
    // minimised window stays unmapped by show() alone.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TForm::Close()
{
    m_closingByProgram = true;
    close();
    m_closingByProgram = false;
}

void TForm::closeEvent(QCloseEvent *event)
{
    // A window without a system menu has no close box. Some window managers (openbox) draw one
    // all the same; a close request from the desktop is then refused, as the box would not exist.
    if (!m_closingByProgram && !m_borderIcons.SystemMenu) {
        event->ignore();
        return;
    }
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(action);
    if (action == caNone) {
        event->ignore();
        return;
    }
    event->accept(); // hides the window
    if (m_isMainForm)
        QCoreApplication::exit(0);
}

void TForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ColorToQColor(m_color));
}

void TForm::fontChanged()
{
    // Labels that use this font take the size of their text in it.
    for (TLabel *label : findChildren<TLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->ParentFont())
            label->parentFontChanged();
    }
    repaintClientArea();
}

void TForm::repaintClientArea()
{
    update();
    // Labels are part of the window's own surface: they are painted anew with it. Qt repaints a
    // child only when the child itself is dirty, so whatever was drawn straight onto the surface
    // over a label would otherwise stay there.
    for (TLabel *label : findChildren<TLabel *>(Qt::FindDirectChildrenOnly))
        label->update();
}
