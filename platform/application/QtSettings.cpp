/*
 * Repoints Qt's settings files for four format and scope pairs.
 */
#include "platform/application/QtSettings.h"

#include <QSettings>

void keepQtSettingsInMemory()
{
    // QSettings objects that already exist keep their old paths.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
}
