#pragma once

#include "platform/core/Color.h"

#include <QObject>

// The colour dialog: Qt's, modal to all the program's windows, in Japanese when Qt's translations
// are loaded. It belongs to its owner's window (the window manager keeps it with that window),
// asks for no minimise or maximise box, and when a window manager takes it off the screen all the
// same, the user's next turn to any of the program's windows brings it back (ModalKeeper). Color
// starts black and is the colour last confirmed during the run; it is what the dialog preselects.
// The custom colours of the dialog last for the run and are kept in no file: the application
// object's start-up points Qt's settings away from every file.
class TColorDialog : public QObject
{
    Q_OBJECT

public:
    TColorDialog(QObject *owner, const char *objectName);

    TColor Color() const { return m_color; }

    // True when the user confirms a colour, which becomes Color (a plain colour); false when the
    // user cancels, and Color stays.
    bool Execute();

private:
    TColor m_color = 0;
};
