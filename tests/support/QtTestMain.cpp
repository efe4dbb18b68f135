// Entry point of the widget tests: a real QApplication on the offscreen platform, with the
// program's font substitutions, then GoogleTest.
#include "platform/application/FontSubstitution.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    installFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
