#pragma once

#include <QPushButton>
#include <functional>
#include <string>

class TForm;

// A push button on a form, in the form's font; never a default button. Focused, it is pressed by
// Space, and by Return or Enter (keypad too) without Shift, Ctrl or Alt; Return anywhere else
// presses no button. Its OnClick runs through the handler dispatch, so an error that escapes it
// is shown in the error box.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    TButton(TForm *form, const char *objectName);

    std::function<void()> OnClick;

    void SetCaption(const std::string &caption); // code page 932
    void SetBounds(int left, int top, int width, int height);
    void SetHint(const std::string &hint); // code page 932, shown as a tooltip

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
