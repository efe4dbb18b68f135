#pragma once

#include <QRadioButton>
#include <functional>
#include <string>

class TForm;

// A radio button on a form, in the form's font. One of the radio buttons of a parent is checked:
// checking one unchecks the others and then runs its OnClick; setting the value it has, or
// clicking the checked one, does nothing. Only the checked one is reached by the Tab key. The whole
// rectangle is its face: a press, release or hover anywhere in it counts, as on a push button.
class TRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    TRadioButton(TForm *form, const char *objectName);

    std::function<void()> OnClick;

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    void SetCaption(const std::string &caption); // code page 932
    void SetBounds(int left, int top, int width, int height);
    void SetHint(const std::string &hint); // code page 932, shown as a tooltip

protected:
    bool hitButton(const QPoint &pos) const override;

private:
    void followChecked(bool checked);
};
