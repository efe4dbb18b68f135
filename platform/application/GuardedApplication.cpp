/*
 * Wraps each of Qt's event deliveries in the application object's Dispatch.
 */
#include "platform/application/GuardedApplication.h"

#include "platform/application/Application.h"

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Stays false if the delivery throws before returning.
    bool handled = false;
    Application.Dispatch([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
