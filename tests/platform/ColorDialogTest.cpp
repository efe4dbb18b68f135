#include "platform/forms/ColorDialog.h"
#include "platform/application/Application.h"

#include "ModalCloser.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(ColorDialogTest, StartsBlackRemembersTheConfirmedColorAndCancelKeepsIt)
{
    Application.Initialize(); // Qt's Japanese texts
    ModalCloser closer;
    QColor preselected;
    QStringList buttonTexts;
    TColorDialog dialog(nullptr, "ColorDialog1");
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ColorDialog1"));
    EXPECT_EQ(dialog.Color(), 0);

    closer.answerColorDialog = [&](QColorDialog &shown) {
        preselected = shown.currentColor();
        for (auto *button : shown.findChildren<QPushButton *>())
            buttonTexts << button->text();
        shown.setCurrentColor(QColor(0x12, 0x34, 0x56));
        shown.accept();
    };
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(preselected, QColor(Qt::black));
    EXPECT_EQ(dialog.Color(), 0x12 + 256 * 0x34 + 65536 * 0x56);
    EXPECT_TRUE(buttonTexts.contains(QString::fromUtf8("キャンセル")))
        << buttonTexts.join('|').toStdString();

    closer.answerColorDialog = [&](QColorDialog &shown) {
        preselected = shown.currentColor();
        shown.setCurrentColor(Qt::white);
        shown.reject();
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(preselected, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(dialog.Color(), 0x12 + 256 * 0x34 + 65536 * 0x56);
    EXPECT_EQ(closer.colorDialogs, 2);
}

} // namespace
