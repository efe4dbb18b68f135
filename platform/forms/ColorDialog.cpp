#include "platform/forms/ColorDialog.h"

#include "platform/drawing/SystemColors.h"

#include <QApplication>
#include <QColorDialog>
#include <QSettings>

namespace {

// Qt's colour dialog reads its custom colours from the user's Qt settings file (QtProject.conf)
// the first time it is used and writes them back there whenever a dialog goes, for every other
// Qt program to read. The program keeps no file but its own settings file: Qt's settings are
// pointed at a place where no folder can ever be (below a device), so that they read nothing and
// every write is refused, and the custom colours live in memory for the run only.
void keepQtSettingsInMemory()
{
    static const bool done = [] {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
        return true;
    }();
    (void)done;
}

} // namespace

TColorDialog::TColorDialog(QObject *owner, const char *objectName)
    : QObject(owner)
{
    setObjectName(objectName);
    keepQtSettingsInMemory();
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
