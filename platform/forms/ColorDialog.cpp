#include "platform/forms/ColorDialog.h"

#include "platform/drawing/SystemColors.h"
#include "platform/frame/FramedDialog.h"
#include "platform/frame/WaylandDecorations.h"

#include <QApplication>
#include <QColorDialog>

namespace {

// Where the program draws the frames of its windows, the dialog wears the same frame.
int runFramedAsTheProgramsWindows(QColorDialog &dialog)
{
    if (!wayland::programDrawsFrames())
        return dialog.exec();
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    return FramedDialog(dialog).exec();
}

} // namespace

TColorDialog::TColorDialog(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
}

bool TColorDialog::Execute()
{
    QColorDialog dialog(toQColor(m_color), QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (runFramedAsTheProgramsWindows(dialog) != QDialog::Accepted)
        return false;
    m_color = fromQColor(dialog.selectedColor());
    return true;
}
