#include "platform/forms/ColorDialog.h"

#include "platform/drawing/SystemColors.h"
#include "platform/forms/ModalKeeper.h"
#include "platform/frame/FramedDialog.h"
#include "platform/frame/WaylandDecorations.h"

#include <QApplication>
#include <QColorDialog>

namespace {

// Where the program draws the frames of its windows, the dialog wears the same frame. The keeper
// looks after the window the dialog is shown in.
int runFramedAsTheProgramsWindows(QColorDialog &dialog)
{
    if (!wayland::programDrawsFrames()) {
        const ModalKeeper keeper(dialog);
        return dialog.exec();
    }
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    FramedDialog framed(dialog);
    const ModalKeeper keeper(framed);
    return framed.exec();
}

} // namespace

TColorDialog::TColorDialog(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
}

bool TColorDialog::Execute()
{
    // The dialog belongs to its owner's window (a transient of it for the window manager);
    // without one, to the active window.
    QWidget *ownerWindow = qobject_cast<QWidget *>(parent());
    QColorDialog dialog(toQColor(m_color),
                        ownerWindow ? ownerWindow->window() : QApplication::activeWindow());
    // A title, a system menu and a close box; nothing to minimise or maximise it with.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (runFramedAsTheProgramsWindows(dialog) != QDialog::Accepted)
        return false;
    m_color = fromQColor(dialog.selectedColor());
    return true;
}
