#include "platform/forms/ColorDialog.h"
#include "platform/application/Application.h"
#include "platform/forms/Form.h"

#include "ModalCloser.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>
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

// Opened while another window is active (a click handled just before a tick, with the display
// window in front), the dialog still belongs to its owner's window, and offers no minimise or
// maximise. Minimised all the same, alone or with that window, it comes back to the front as soon
// as the user turns to any window of the program.
TEST(ColorDialogTest, BelongsToItsOwnersWindowAndComesBackWhenTheUserTurnsToTheProgram)
{
    ModalCloser closer;
    TForm settings;
    TForm other;
    for (TForm *form : {&settings, &other}) {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    // The window system activates a window asked to be active (offscreen does at once).
    other.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    TColorDialog dialog(&settings, "ColorDialog1");
    QWidget *owner = nullptr;
    Qt::WindowFlags flags;
    struct Case
    {
        const char *minimised;
        bool owner;
        bool back = false;
    } cases[] = {{"the dialog", false}, {"the dialog with its owner", true}};
    closer.answerColorDialog = [&](QColorDialog &shown) {
        owner = shown.parentWidget();
        flags = shown.windowFlags();
        for (Case &c : cases) {
            shown.setWindowState(Qt::WindowMinimized);
            if (c.owner)
                settings.setWindowState(Qt::WindowMinimized);
            other.windowHandle()->requestActivate();
            c.back = QTest::qWaitFor(
                [&] { return !shown.isMinimized() && !settings.isMinimized(); }, 2000);
        }
        shown.reject();
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(owner, &settings);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    for (const Case &c : cases)
        EXPECT_TRUE(c.back) << c.minimised;
}

} // namespace
