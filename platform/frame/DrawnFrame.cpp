#include "platform/frame/DrawnFrame.h"

#include "platform/frame/DesktopFrameSettings.h"
#include "platform/frame/WaylandDecorations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>

namespace {

// In the manner of GNOME's default theme: a 1-pixel edge round the window, a title bar with
// rounded top corners and a line under it, round boxes.
constexpr int edgeWidth = 1;
constexpr int titleBarHeight = 38; // the edge, the bar's face and the line under it
constexpr int cornerRadius = 8;
constexpr int gripWidth = 4; // this close to an edge, the pointer resizes a sizeable window
constexpr int cornerGrip = 16; // along an edge, this close to a corner resizes both ways
constexpr int boxSize = 26;
constexpr int boxSpacing = 6;
constexpr int boxInset = 5; // between the window's edge and the outermost box
constexpr int titlePadding = 12;
constexpr int smallestTitlePixels = 9;

enum class Glyph { Minimize, Close };

// A box of the title bar: a glyph on a round face that shows under the pointer.
class FrameBox : public QAbstractButton
{
public:
    FrameBox(const DrawnFrame &frame, QWidget *window, Glyph glyph, const char *objectName,
             const char *accessibleName)
        : QAbstractButton(window)
        , m_frame(frame)
        , m_glyph(glyph)
    {
        setObjectName(objectName);
        setAccessibleName(QString::fromUtf8(accessibleName));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        resize(boxSize, boxSize);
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
        const frame::Palette colours = m_frame.palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? colours.boxPressed : colours.boxHover);
            painter.drawEllipse(QRectF(rect()));
        }
        // The glyphs of the desktop's symbolic icons: a bar low in the box, a cross 8 pixels wide.
        painter.setPen(QPen(colours.ink, 1.75));
        const QPointF centre(width() / 2.0, height() / 2.0);
        if (m_glyph == Glyph::Minimize) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.fillRect(QRectF(centre + QPointF(-4, 3), QSizeF(8, 2)), colours.ink);
        } else {
            painter.drawLine(centre + QPointF(-3, -3), centre + QPointF(3, 3));
            painter.drawLine(centre + QPointF(-3, 3), centre + QPointF(3, -3));
        }
    }

private:
    const DrawnFrame &m_frame;
    Glyph m_glyph;
};

// A rectangle with its top corners rounded.
QPainterPath roundedTop(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + radius);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(rect.right() - radius, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * radius, rect.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

DrawnFrame::DrawnFrame(QWidget &window)
    : QObject(&window)
    , m_window(window)
    , m_client(new QWidget(&window))
    , m_minimize(new FrameBox(*this, &window, Glyph::Minimize, "minimizeBox", "最小化"))
    , m_close(new FrameBox(*this, &window, Glyph::Close, "closeBox", "閉じる"))
{
    if (wayland::programDrawsFrames())
        DesktopFrameSettings::instance().startReading(); // the look follows the desktop's choices
    m_client->setObjectName("clientArea");
    // Its own cursor, so that a resize cursor of the border does not reach the controls.
    m_client->setCursor(Qt::ArrowCursor);
    // The rounded corners let what lies behind the window show through.
    window.setAttribute(Qt::WA_TranslucentBackground);
    QObject::connect(m_minimize, &QAbstractButton::clicked, &window, &QWidget::showMinimized);
    QObject::connect(m_close, &QAbstractButton::clicked, &window, &QWidget::close);
    QObject::connect(&DesktopFrameSettings::instance(), &DesktopFrameSettings::changed, this,
                     [this] {
                         layOut();
                         repaintFrame();
                     });
    window.setMouseTracking(true); // the cursor follows the border
    window.installEventFilter(this);
    layOut();
}

QMargins DrawnFrame::margins() const
{
    return {edgeWidth, titleBarHeight, edgeWidth, edgeWidth};
}

frame::Palette DrawnFrame::palette() const
{
    return frame::palette(DesktopFrameSettings::instance().prefersDark(),
                          m_window.isActiveWindow());
}

bool DrawnFrame::isResizable() const
{
    return m_window.minimumSize() != m_window.maximumSize();
}

Qt::Edges DrawnFrame::resizeEdgesAt(const QPoint &point) const
{
    const QRect area = m_window.rect();
    if (!isResizable() || !area.contains(point))
        return {};
    const QRect inner = area.marginsRemoved(QMargins(gripWidth, gripWidth, gripWidth, gripWidth));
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

// Qt's own frame would offer every box, and Qt keeps a frame for any window with a box.
Qt::WindowFlags DrawnFrame::takeWindowFlags(Qt::WindowFlags asked)
{
    setBoxes(asked.testFlag(Qt::WindowMinimizeButtonHint),
             asked.testFlag(Qt::WindowCloseButtonHint));
    return Qt::Window | Qt::FramelessWindowHint;
}

// The boxes on the sides the desktop's button layout gives them, each row from its edge inwards.
void DrawnFrame::layOut()
{
    m_client->setGeometry(m_window.rect().marginsRemoved(margins()));
    const frame::BoxPlaces places = frame::placeBoxes(
        DesktopFrameSettings::instance().choices().buttonLayout, m_minimizeShown, m_closeShown);
    const int top = edgeWidth + (titleBarHeight - edgeWidth - 1 - boxSize) / 2;
    const auto boxOf
        = [this](frame::Box box) { return box == frame::Box::Minimize ? m_minimize : m_close; };
    m_minimize->setVisible(m_minimizeShown);
    m_close->setVisible(m_closeShown);
    int left = edgeWidth + boxInset;
    for (const frame::Box box : places.left) {
        boxOf(box)->move(left, top);
        left += boxSize + boxSpacing;
    }
    int right = m_window.width() - edgeWidth - boxInset;
    for (auto box = places.right.rbegin(); box != places.right.rend(); ++box) {
        right -= boxSize;
        boxOf(*box)->move(right, top);
        right -= boxSpacing;
    }
}

// Centred in the window when it fits there clear of the boxes, else centred in the room between
// them; a caption too long even so is drawn smaller, and only then cut at its end.
DrawnFrame::Title DrawnFrame::fittedTitle() const
{
    int roomLeft = edgeWidth + titlePadding;
    int roomRight = m_window.width() - edgeWidth - titlePadding;
    for (const QAbstractButton *box : {m_minimize, m_close}) {
        if (box->isHidden())
            continue;
        if (box->x() < m_window.width() / 2)
            roomLeft = std::max(roomLeft, box->geometry().right() + 1 + titlePadding);
        else
            roomRight = std::min(roomRight, box->x() - titlePadding);
    }
    const int room = std::max(0, roomRight - roomLeft);
    Title title {frame::titleFont(DesktopFrameSettings::instance().choices().titleFont,
                                  QApplication::font()),
                 m_window.windowTitle(),
                 {}};
    const int largest = title.font.pixelSize() > 0
        ? title.font.pixelSize()
        : qRound(title.font.pointSizeF() * m_window.logicalDpiY() / 72.0);
    int textWidth = 0;
    for (int pixels = std::max(largest, smallestTitlePixels); pixels >= smallestTitlePixels;
         --pixels) {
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
    int left = (m_window.width() - textWidth) / 2;
    if (left < roomLeft || left + textWidth > roomRight)
        left = roomLeft + (room - textWidth) / 2;
    title.rect = QRect(left, edgeWidth, textWidth, titleBarHeight - edgeWidth - 1);
    return title;
}

// The edge all round the window, under it the title bar: a row of highlight, the face, a line.
void DrawnFrame::paint(QPainter &painter) const
{
    const frame::Palette colours = palette();
    const QRectF area = m_window.rect();
    painter.setClipRegion(QRegion(m_window.rect()).subtracted(m_client->geometry()),
                          Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source); // over nothing: the corners
    painter.fillPath(roundedTop(area, cornerRadius), colours.outline);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPainterPath face = roundedTop(
        area.adjusted(edgeWidth, edgeWidth, -edgeWidth, titleBarHeight - area.height() - 1),
        cornerRadius - edgeWidth);
    QLinearGradient gradient(0, edgeWidth, 0, titleBarHeight - 1);
    gradient.setColorAt(0, colours.faceTop);
    gradient.setColorAt(1, colours.faceBottom);
    painter.fillPath(face, gradient);
    painter.save();
    painter.setClipRect(QRectF(0, edgeWidth, area.width(), 1), Qt::IntersectClip);
    painter.fillPath(face, colours.highlight);
    painter.restore();
    painter.fillRect(QRectF(edgeWidth, titleBarHeight - 1, area.width() - 2 * edgeWidth, 1),
                     colours.separator);
    const Title title = fittedTitle();
    painter.setFont(title.font);
    painter.setPen(colours.ink);
    painter.drawText(title.rect, Qt::AlignCenter | Qt::TextSingleLine, title.text);
}

void DrawnFrame::repaintFrame()
{
    m_window.update(QRegion(m_window.rect()).subtracted(m_client->geometry()));
    m_minimize->update();
    m_close->update();
}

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

bool DrawnFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        layOut();
        break;
    case QEvent::Paint: {
        // The window then paints its client area; the frame around it is painted here.
        QPainter painter(&m_window);
        painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
        paint(painter);
        break;
    }
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
        repaintFrame();
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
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
        if (mouse->button() != Qt::LeftButton || !handle)
            return true;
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
