#include "platform/forms/Form.h"

#include "platform/drawing/WaylandFrames.h"
#include "platform/drawing/X11Window.h"
#include "platform/forms/ExposeRepaint.h"
#include "platform/forms/Label.h"
#include "platform/forms/ShownWindows.h"
#include "platform/text/TextToQString.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>

TForm::TForm(QWidget *parent, FormFrame frame)
    : QWidget(parent, Qt::Window)
    , m_font(std::make_unique<TFont>())
    , m_canvas(std::make_unique<TCanvas>(*this))
    , m_frameFitting(*this)
{
    m_font->OnChange = [this] { fontChanged(); };
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame = frame::frameFor(*this, frame);
    applyWindowFlags();
    x11::watchFrames(FrameFitting::frameChangedEventType());
}

TForm::~TForm() = default;

// Expose events of the window's handle: the window is mapped, and a part of it is to be shown
// again.
bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle()
        && windowHandle()->isExposed()) {
        // Mapped: the frame it was given can be read now.
        QCoreApplication::postEvent(this, new QEvent(FrameFitting::frameChangedEventType()));
        expose::repaintExposed(*this, expose::exposedRegion(*static_cast<QExposeEvent *>(event)));
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::SetCaption(const std::string &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setWindowTitle(text::toQString(caption));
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

bool TForm::maximizable() const
{
    return m_borderIcons.SystemMenu && m_borderIcons.Maximize && m_borderStyle == bsSizeable;
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (m_borderIcons.SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_borderIcons.SystemMenu && m_borderIcons.Minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximizable())
        flags |= Qt::WindowMaximizeButtonHint;
    if (m_frame)
        flags = m_frame->takeWindowFlags(flags);
    const bool wasVisible = isVisible();
    m_changingFlags = true; // Qt hides the window first, and that hide must happen now
    setWindowFlags(flags);
    m_changingFlags = false;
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

void TForm::moveFrameTo(int left, int top)
{
    move(left, top);
    m_frameFitting.setOuterPosition(left, top);
}

void TForm::setClientSize(int width, int height)
{
    if (m_frame) {
        const QMargins frame = m_frame->margins();
        width += frame.left() + frame.right();
        height += frame.top() + frame.bottom();
    }
    if (m_borderStyle == bsSingle || m_borderStyle == bsDialog)
        setFixedSize(width, height);
    else
        resize(width, height);
}

TRect TForm::ClientRect() const
{
    const QRect client = clientGeometry();
    return {0, 0, client.width(), client.height()};
}

QWidget *TForm::clientArea() const
{
    return m_frame ? &m_frame->clientArea() : const_cast<TForm *>(this);
}

QRect TForm::clientGeometry() const
{
    return m_frame ? m_frame->clientArea().geometry() : rect();
}

void TForm::setOuterSize(int width, int height)
{
    m_frameFitting.setOuterSize(width, height);
}

void TForm::setOuterConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    m_frameFitting.setOuterConstraints(minWidth, minHeight, maxWidth, maxHeight);
}

bool TForm::event(QEvent *event)
{
    if (event->type() == FrameFitting::frameChangedEventType()) {
        m_frameFitting.followFrame();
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
        // A window without a taskbar entry stays out of pagers too. (The other windows are not
        // made transient for the main form: window managers would take them off the screen with
        // it, the display window included.)
        if (QWindow *handle = windowHandle())
            x11::prepareMap(*handle, !m_taskbarEntry, !m_borderIcons.SystemMenu);
        m_frameFitting.followFrame();
        break;
    case QEvent::WindowStateChange:
        // A Wayland compositor's own shortcuts and window menu maximise any window whose size
        // may change (KWin's do): a window without a maximise box goes back at once.
        if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && !maximizable()
            && wayland::onWayland()) {
            const auto restore = [this] { showNormal(); };
            QMetaObject::invokeMethod(this, restore, Qt::QueuedConnection);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        m_frameFitting.followFrame();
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
    return wayland::waitForFrameDone(windowHandle(), screenRefreshIntervalMs())
        != wayland::FrameWait::Unknown;
}

void TForm::Show()
{
    // A window the user minimised from its frame comes back too: under a window manager a
    // minimised window stays unmapped by show() alone.
    if (isMinimized()) {
        showNormal();
    } else if (isVisible() && !m_hideDeferred && !isActiveWindow() && m_borderIcons.SystemMenu
               && m_borderIcons.Minimize && wayland::onWayland()) {
        // A Wayland compositor does not tell a window that the user minimised it (Qt still
        // counts it as shown), xdg-shell has no request to bring it back, and a raise is not a
        // request either: a window the user can minimise is mapped anew, which every compositor
        // shows in front.
        QWidget::setVisible(false);
        show();
    } else {
        show();
    }
    raise();
    activateWindow();
    ShownWindows::instance().focusAsked(this);
}

void TForm::setVisible(bool visible)
{
    if (visible) {
        m_hideDeferred = false; // hidden and shown in one go: the window stays on the screen
    } else if (isVisible() && !m_changingFlags && wayland::onWayland()) {
        // On Wayland a window hidden and shown again is a new one for the compositor, which may
        // show a frame without it before the new one has its first picture (a configure round
        // trip later). The hide waits for the event loop, and a show before then cancels it.
        if (!m_hideDeferred) {
            m_hideDeferred = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_hideDeferred) {
                        m_hideDeferred = false;
                        QWidget::setVisible(false);
                    }
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (!visible && isVisible() && windowHandle())
        x11::prepareUnmap(*windowHandle());
    QWidget::setVisible(visible);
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
    // Hidden here, not by Qt: Qt destroys the native window of a close it sees accepted, and the
    // window would come back as a new one, without what the window manager kept for it.
    event->ignore();
    hide();
    emit closed();
}

void TForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect() & clientGeometry(), toQColor(m_color));
}

void TForm::fontChanged()
{
    // Labels that use this font take the size of their text in it.
    forEachLabel(*this, [](TLabel &label) {
        if (label.ParentFont())
            label.parentFontChanged();
    });
    repaintClientArea();
}

void TForm::repaintClientArea()
{
    expose::repaintClientArea(*this);
}
