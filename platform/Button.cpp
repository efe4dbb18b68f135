/*
 * Forwards a Qt push button's click to OnClick through Application.Dispatch and converts code page
 * 932 texts for Qt.
 */
#include "platform/Button.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/TextCodec.h"

TButton::TButton(TForm *form, const char *objectName)
    : QPushButton(form)
{
    setObjectName(objectName);
    setFont(form->Font->toQFont());
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // OnClick is read at each click, so a handler set after construction is the one that runs.
        if (OnClick)
            Application.Dispatch(OnClick);
    });
}

void TButton::SetCaption(const std::string &caption)
{
    setText(QString::fromStdString(text::cp932ToUtf8(caption)));
}

void TButton::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

void TButton::SetHint(const std::string &hint)
{
    setToolTip(QString::fromStdString(text::cp932ToUtf8(hint)));
}
