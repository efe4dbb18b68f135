#include "platform/forms/RadioButton.h"

#include "platform/core/TextCodec.h"
#include "platform/forms/Form.h"
#include "platform/forms/HandlerDispatch.h"

TRadioButton::TRadioButton(TForm *form, const char *objectName)
    : QRadioButton(form->clientArea())
{
    setObjectName(objectName);
    setFont(form->Font()->toQFont());
    followChecked(false);
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        followChecked(checked);
        if (checked && OnClick)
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

void TRadioButton::SetCaption(const std::string &caption)
{
    setText(QString::fromStdString(text::cp932ToUtf8(caption)));
}

void TRadioButton::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

void TRadioButton::SetHint(const std::string &hint)
{
    setToolTip(QString::fromStdString(text::cp932ToUtf8(hint)));
}
