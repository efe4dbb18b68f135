/*
 * Gives a window a title bar, border and boxes painted inside its own area, with the controls kept
 * in a client widget inset from them. An event filter on the window drives everything: size
 * changes lay out the client and boxes, paint events draw the frame around the client, and pointer
 * events pick a cursor or start a move or resize. Painting, title fitting and repainting read the
 * geometry the last layout left, so layout has to come first.
 */
#include "platform/forms/DrawnFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>

namespace {

// A light frame in the manner of GNOME's default theme.
constexpr int titleBarHeight = 24;
constexpr int borderWidth = 4;
constexpr int cornerGrip = 16; // along an edge, this close to a corner resizes both ways
constexpr int boxWidth = 22;
constexpr int boxHeight = 20;
constexpr int boxSpacing = 2;
constexpr int titlePadding = 8;
constexpr int largestTitlePixels = 13;
constexpr int smallestTitlePixels = 9;
const QColor activeFace(0xeb, 0xeb, 0xeb);
const QColor inactiveFace(0xfa, 0xfa, 0xfa);
const QColor activeInk(0x2e, 0x34, 0x36);
const QColor inactiveInk(0x92, 0x95, 0x95);
const QColor outline(0xb6, 0xb6, 0xb3);
const QColor hoverFace(0xd6, 0xd1, 0xcd);
const QColor pressedFace(0xc0, 0xbb, 0xb7);

enum class Glyph { Minimize, Close };

// A box of the title bar: a glyph on a round face that shows under the pointer.
class FrameBox : public QAbstractButton
{
public:
    FrameBox(QWidget *window, Glyph glyph, const char *objectName, const char *accessibleName)
        : QAbstractButton(window)
        , m_glyph(glyph)
    {
        setObjectName(objectName);
        setAccessibleName(QString::fromUtf8(accessibleName));
        // Without focus, a click on a box leaves the keyboard with the control that had it.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        resize(boxWidth, boxHeight);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        update(); // the face shows under the pointer
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent * /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? pressedFace : hoverFace);
            // At 22 by 20 the circle is 18 across, placed at (2, 1), which leaves its smoothed
            // edge inside the box.
            const int side = std::min(width(), height()) - 2;
            painter.drawEllipse(
                QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
        }
        painter.setPen(QPen(window()->isActiveWindow() ? activeInk : inactiveInk, 1.5));
        const QPointF centre(width() / 2.0, height() / 2.0);
        if (m_glyph == Glyph::Minimize) {
            painter.drawLine(centre + QPointF(-4, 3.5), centre + QPointF(4, 3.5));
        } else {
            painter.drawLine(centre + QPointF(-4, -4), centre + QPointF(4, 4));
            painter.drawLine(centre + QPointF(-4, 4), centre + QPointF(4, -4));
        }
    }

private:
    Glyph m_glyph;
};

} // namespace

// The window is the Qt parent of this object, the client and both boxes, so they are all deleted
// with it.
DrawnFrame::DrawnFrame(QWidget &window)
    : QObject(&window)
    , m_window(window)
    , m_client(new QWidget(&window))
    , m_minimize(new FrameBox(&window, Glyph::Minimize, "minimizeBox", "最小化"))
    , m_close(new FrameBox(&window, Glyph::Close, "closeBox", "閉じる"))
{
    m_client->setObjectName("clientArea");
    // Its own cursor, so that a resize cursor of the border does not reach the controls.
    m_client->setCursor(Qt::ArrowCursor);
    QObject::connect(m_minimize, &QAbstractButton::clicked, &window, &QWidget::showMinimized);
    // Going through close() lets the window's own closeEvent refuse, as with any other close
    // request.
    QObject::connect(m_close, &QAbstractButton::clicked, &window, &QWidget::close);
    window.setMouseTracking(true); // the cursor follows the border
    window.installEventFilter(this);
    layOut();
}

QMargins DrawnFrame::margins()
{
    // Order is left, top, right, bottom: a client of 300 by 200 needs a window of 308 by 228.
    return {borderWidth, titleBarHeight, borderWidth, borderWidth};
}

bool DrawnFrame::isResizable() const
{
    // A window counts as fixed only when both dimensions are pinned; one free dimension is enough
    // to offer every edge.
    return m_window.minimumSize() != m_window.maximumSize();
}

// Only the outer 4 pixels react, but within them the 16-pixel grip decides the direction. In a 200
// by 100 window, (2, 50) gives the left edge, (2, 10) left and top, and (10, 10) nothing because
// it lies inside the border.
Qt::Edges DrawnFrame::resizeEdgesAt(const QPoint &point) const
{
    const QRect area = m_window.rect();
    if (!isResizable() || !area.contains(point))
        return {};
    const QRect inner
        = area.marginsRemoved(QMargins(borderWidth, borderWidth, borderWidth, borderWidth));
    if (inner.contains(point))
        return {};
    const QRect corners
        = area.marginsRemoved(QMargins(cornerGrip, cornerGrip, cornerGrip, cornerGrip));
    Qt::Edges edges;
    if (point.x() < corners.left())
        edges |= Qt::LeftEdge;
    if (point.x() > corners.right())
        edges |= Qt::RightEdge;
    if (point.y() < corners.top())
        edges |= Qt::TopEdge;
    if (point.y() > corners.bottom())
        edges |= Qt::BottomEdge;
    return edges;
}

bool DrawnFrame::isInTitleBar(const QPoint &point) const
{
    return point.y() >= 0 && point.y() < titleBarHeight && m_window.rect().contains(point);
}

void DrawnFrame::setBoxes(bool minimize, bool close)
{
    m_minimizeShown = minimize;
    m_closeShown = close;
    layOut();
}

// The boxes from the right: close, then minimise.
void DrawnFrame::layOut()
{
    // In a 300 by 200 window the client lands at (4, 24), 292 by 172. The close box then goes to x
    // 274 and the minimise box to x 250, both at y 2; a box that is not shown takes no room, so
    // minimise alone would sit at 274.
    m_client->setGeometry(m_window.rect().marginsRemoved(margins()));
    int right = m_window.width() - borderWidth;
    const int top = (titleBarHeight - boxHeight) / 2;
    for (auto [box, shown] :
         {std::pair {m_close, m_closeShown}, std::pair {m_minimize, m_minimizeShown}}) {
        box->setVisible(shown);
        if (shown) {
            right -= boxWidth;
            box->move(right, top);
            right -= boxSpacing;
        }
    }
}

// Centred in the window when it fits there clear of the boxes, else centred in the room left of
// them; a caption too long even so is drawn smaller, and only then cut at its end.
DrawnFrame::Title DrawnFrame::fittedTitle() const
{
    int roomRight = m_window.width() - borderWidth - titlePadding;
    for (const QAbstractButton *box : {m_minimize, m_close}) {
        // isHidden() tells whether the box itself was switched off; isVisible() would also be
        // false while the window is not yet on screen.
        if (!box->isHidden())
            roomRight = std::min(roomRight, box->x() - titlePadding);
    }
    const int roomLeft = borderWidth + titlePadding;
    const int room = std::max(0, roomRight - roomLeft);
    Title title {QApplication::font(), m_window.windowTitle(), {}};
    title.font.setBold(true);
    int textWidth = 0;
    // When no size fits, the loop leaves the font at 9 pixels and textWidth at that size's
    // measure, which is what the cut below works from.
    for (int pixels = largestTitlePixels; pixels >= smallestTitlePixels; --pixels) {
        title.font.setPixelSize(pixels);
        textWidth = QFontMetrics(title.font).horizontalAdvance(title.text);
        if (textWidth <= room)
            break;
    }
    const QFontMetrics metrics(title.font);
    if (textWidth > room) {
        title.text = metrics.elidedText(title.text, Qt::ElideRight, room);
        textWidth = metrics.horizontalAdvance(title.text);
    }
    // With both boxes in a 300-pixel window the room runs from 12 to 242. A title 100 wide stays
    // centred at 100; one 200 wide would end at 250, so it is centred in the room instead, at 27.
    int left = (m_window.width() - textWidth) / 2;
    if (left < roomLeft || left + textWidth > roomRight)
        left = roomLeft + (room - textWidth) / 2;
    title.rect = QRect(left, 0, textWidth, titleBarHeight);
    return title;
}

void DrawnFrame::paint(QPainter &painter) const
{
    const bool active = m_window.isActiveWindow();
    const QRect area = m_window.rect();
    const QRegion frame = QRegion(area).subtracted(m_client->geometry());
    // The fill below covers the whole window, so this clip is what keeps it off the client area.
    painter.setClipRegion(frame);
    painter.fillRect(area, active ? activeFace : inactiveFace);
    painter.setPen(outline);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // reduction.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    const QRect client = m_client->geometry();
    // For a client spanning x 4 to 295 the lines fall at 3 and 296, just outside it; any closer
    // and the clip would swallow them.
    painter.drawRect(client.adjusted(-1, -1, 0, 0)); // a line between the frame and the client
    const Title title = fittedTitle();
    painter.setFont(title.font);
    painter.setPen(active ? activeInk : inactiveInk);
    painter.drawText(title.rect, Qt::AlignCenter | Qt::TextSingleLine, title.text);
}

// Corners are tested before single edges, because the left-or-right test would match a corner too.
void DrawnFrame::followPointer(const QPoint &point)
{
    const Qt::Edges edges = resizeEdgesAt(point);
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        m_window.setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        m_window.setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        m_window.setCursor(Qt::SizeHorCursor);
    else if (edges)
        m_window.setCursor(Qt::SizeVerCursor);
    else
        m_window.unsetCursor();
}

// Returning true keeps an event from the window; false lets the window handle it after the frame
// has done its part.
bool DrawnFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        layOut();
        break;
    // The braces matter: the painter must be gone before the window's own paint handler opens one
    // on the same widget.
    case QEvent::Paint: {
        // The window then paints its client area; the frame around it is painted here.
        QPainter painter(&m_window);
        painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
        paint(painter);
        break;
    }
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
        // The client is left out, since neither title nor activation changes it. The boxes are
        // child widgets whose ink depends on activation, so they get updates of their own.
        m_window.update(QRegion(m_window.rect()).subtracted(m_client->geometry()));
        m_minimize->update();
        m_close->update();
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // With a button held the cursor stays as it was, so a drag that strays over the border
        // does not change it.
        if (mouse->buttons() == Qt::NoButton)
            followPointer(mouse->position().toPoint());
        return true;
    }
    case QEvent::Leave:
        m_window.unsetCursor();
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mouse->position().toPoint();
        QWindow *handle = m_window.windowHandle();
        // The system move and resize calls belong to the QWindow, which does not exist until the
        // platform window is created.
        if (mouse->button() != Qt::LeftButton || !handle)
            return true;
        // Edges go first because the border overlaps the title bar: on a resizable window the top
        // 4 rows resize and the rest of the 24 move it, while on a fixed one all 24 move it.
        // Presses passed up from the client area match neither and end here.
        if (const Qt::Edges edges = resizeEdgesAt(point))
            handle->startSystemResize(edges);
        else if (isInTitleBar(point))
            handle->startSystemMove();
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: // nothing to maximise
        return true;
    default:
        break;
    }
    return false;
}
