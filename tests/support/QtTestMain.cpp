// Entry point of the widget tests: a real QApplication on the offscreen platform, with the
// program's font substitutions and Qt's settings out of the user's files (a test may build a
// colour dialog without the application object's start-up), then GoogleTest.
#include "platform/application/FontSubstitution.h"
#include "platform/application/QtSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    installFontSubstitutions();
    keepQtSettingsInMemory();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
