#include "platform/drawing/InvalidateRect.h"

#include <QApplication>
#include <QWidget>

void InvalidateRect(std::nullptr_t, std::nullptr_t, bool)
{
    // Qt repaints a child only when the child itself is dirty; every widget is marked, so that
    // nothing drawn straight onto a window survives, over a label neither.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        window->update();
        for (QWidget *child : window->findChildren<QWidget *>())
            child->update();
    }
}
