#pragma once

#include <QApplication>

// Qt's application object with the program's last line of defence: an error escaping anything
// Qt delivers (an event, a paint, a handler reached by some other path) is shown in the error box
// and event processing goes on.
class GuardedApplication : public QApplication
{
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
