#pragma once

#include "platform/forms/ButtonProperties.h"

#include <QRadioButton>
#include <functional>

class TForm;

// A radio button on a form, in the form's font. One of the radio buttons of a parent is checked:
// checking one unchecks the others and then runs its OnClick; setting the value it has, or
// clicking the checked one, does nothing. Only the checked one is reached by the Tab key. The whole
// rectangle is its face: a press, release or hover anywhere in it counts, as on a push button.
class TRadioButton : public ButtonProperties<QRadioButton>
{
    Q_OBJECT

public:
    TRadioButton(TForm *form, const char *objectName);

    std::function<void()> OnClick;

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

protected:
    bool hitButton(const QPoint &pos) const override;

private:
    void followChecked(bool checked);
};
