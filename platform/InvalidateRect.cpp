/*
 * Asks Qt to repaint each top-level window, whatever the arguments.
 */
#include "platform/InvalidateRect.h"

#include <QApplication>
#include <QWidget>

void InvalidateRect(std::nullptr_t, std::nullptr_t, bool)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->update();
}
