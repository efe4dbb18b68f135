#pragma once

#include "platform/frame/FrameStyle.h"
#include "platform/frame/WindowFrame.h"

#include <QFont>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

class QAbstractButton;
class QPainter;
class QWidget;

// The frame a window draws around its client area where nothing else frames it (Wayland
// compositors without frames of their own): a title bar with rounded top corners, the caption
// and the boxes the window's flags allow (minimise, close), and a thin edge. It looks like the
// desktop's own frames and follows the desktop's choices (DesktopFrameSettings): light or dark,
// the title font, the side the boxes go on. The pointer moves the window by the
// title bar and, if its size may change, resizes it by the border; the window system does both.
// The controls live in the client area, a child of the window inset by the frame's margins.
class DrawnFrame : public QObject, public frame::WindowFrame
{
public:
    explicit DrawnFrame(QWidget &window);

    QMargins margins() const override;
    QWidget &clientArea() const override { return *m_client; }
    Qt::WindowFlags takeWindowFlags(Qt::WindowFlags asked) override;

    // The colours it is painted in now: light or dark as the desktop prefers, active or not.
    frame::Palette palette() const;

    // The boxes the title bar offers.
    void setBoxes(bool minimize, bool close);

    // The window's edges that the pointer resizes at a point of the window; none where the size
    // is fixed or the point is off the border.
    Qt::Edges resizeEdgesAt(const QPoint &point) const;
    bool isInTitleBar(const QPoint &point) const;

    // The caption as painted: in the title font, which shrinks before the text is elided, and in
    // the rectangle it takes between the border and the boxes.
    struct Title
    {
        QFont font;
        QString text;
        QRect rect;
    };
    Title fittedTitle() const;

    QAbstractButton *minimizeBox() const { return m_minimize; }
    QAbstractButton *closeBox() const { return m_close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void paint(QPainter &painter) const;
    void repaintFrame();
    void followPointer(const QPoint &point);
    bool isResizable() const;

    QWidget &m_window;
    QWidget *m_client;
    QAbstractButton *m_minimize;
    QAbstractButton *m_close;
    bool m_minimizeShown = false;
    bool m_closeShown = false;
};
