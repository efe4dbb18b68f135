#include "platform/forms/RadioButton.h"

#include "platform/forms/Form.h"
#include "platform/forms/HandlerDispatch.h"
#include "platform/forms/ScreenReaderQuestions.h"

TRadioButton::TRadioButton(TForm *form, const char *objectName)
    : ButtonProperties(form->clientArea())
{
    setObjectName(objectName);
    setFont(form->Font()->toQFont());
    followChecked(false);
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        followChecked(checked);
        if (!checked || !OnClick)
            return;
        if (answeringScreenReaderInPause()) // toggled by a screen reader while a tick pauses
            QMetaObject::invokeMethod(
                this, [this] { dispatchHandler(OnClick); }, Qt::QueuedConnection);
        else
            dispatchHandler(OnClick);
    });
}

void TRadioButton::SetChecked(bool checked)
{
    setChecked(checked);
}

void TRadioButton::followChecked(bool checked)
{
    // TabStop follows Checked; a click still gives focus.
    setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
}

// Qt's own radio button answers only on its indicator and its text's extent.
bool TRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
