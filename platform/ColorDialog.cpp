/*
 * Lets the user pick a colour in a modal dialog that opens on the stored one.
 */
#include "platform/ColorDialog.h"

#include "platform/Graphics.h"

#include <QApplication>
#include <QColorDialog>

TColorDialog::TColorDialog(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
}

bool TColorDialog::Execute()
{
    QColorDialog dialog(ColorToQColor(m_color), QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    // Red is the lowest byte: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
    m_color = chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
    return true;
}
