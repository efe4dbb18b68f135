#include "platform/forms/Button.h"

#include "platform/forms/Form.h"
#include "platform/forms/HandlerDispatch.h"

#include <QKeyEvent>

TButton::TButton(TForm *form, const char *objectName)
    : ButtonProperties(form->clientArea())
{
    setObjectName(objectName);
    setFont(form->Font()->toQFont());
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            dispatchHandler(OnClick);
    });
}

// Qt presses a focused button on Return only when it is an auto-default button, and that would
// make it the default of its window too. A focused button takes Return itself instead, on each
// press as the key repeats; Return with Shift, Ctrl or Alt is left to the window.
void TButton::keyPressEvent(QKeyEvent *event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (returnKey && held == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
