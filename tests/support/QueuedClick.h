#pragma once

// A click that reaches the window system while the program is busy: queued as the window system
// queues it, for the event loop to deliver when the thread is free.
#include "platform/qtinternals/QtInternals.h"

#include <QPointF>
#include <QWidget>
#include <QWindow>

inline void queueClick(QWidget &control)
{
    QWindow *window = control.window()->windowHandle();
    const QPointF local = control.mapTo(control.window(), QPointF(control.rect().center()));
    const QPointF global = control.mapToGlobal(QPointF(control.rect().center()));
    qtinternals::queueMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                 QEvent::MouseButtonPress);
    qtinternals::queueMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                 QEvent::MouseButtonRelease);
}
