#pragma once

#include "platform/forms/ButtonProperties.h"

#include <QPushButton>
#include <functional>

class TForm;

// A push button on a form, in the form's font; never a default button. Focused, it is pressed by
// Space, and by Return or Enter (keypad too) without Shift, Ctrl or Alt; Return anywhere else
// presses no button. Its OnClick runs through the handler dispatch, so an error that escapes it
// is shown in the error box.
class TButton : public ButtonProperties<QPushButton>
{
    Q_OBJECT

public:
    TButton(TForm *form, const char *objectName);

    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
