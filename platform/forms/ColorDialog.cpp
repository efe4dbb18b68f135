#include "platform/forms/ColorDialog.h"

#include "platform/drawing/SystemColors.h"

#include <QApplication>
#include <QColorDialog>
TColorDialog::TColorDialog(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
}

bool TColorDialog::Execute()
{
    QColorDialog dialog(toQColor(m_color), QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_color = fromQColor(dialog.selectedColor());
    return true;
}
