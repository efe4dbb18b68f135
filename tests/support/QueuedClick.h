#pragma once

// A click that reaches the window system while the program is busy: queued as the window system
// queues it, for the event loop to deliver when the thread is free.
#include <QPointF>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

inline void queueClick(QWidget &control)
{
    using Events = QWindowSystemInterface;
    QWindow *window = control.window()->windowHandle();
    const QPointF local = control.mapTo(control.window(), QPointF(control.rect().center()));
    const QPointF global = control.mapToGlobal(QPointF(control.rect().center()));
    Events::handleMouseEvent<Events::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    Events::handleMouseEvent<Events::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}
