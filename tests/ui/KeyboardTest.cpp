// The keyboard on the main and settings windows: a focused button is pressed by Space, Return and
// Enter; nothing is a default or cancel button, so Return elsewhere and Escape press nothing.
#include "StartedProgram.h"

#include <QTest>

namespace {

class KeyboardTest : public StartedProgram
{
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        start("[moji]\r\n1=one\r\n2=two\r\n3=three\r\n");
        Form2->Show();
        // Every button records its press instead of running its handler.
        for (TForm *form : {static_cast<TForm *>(Form1), static_cast<TForm *>(Form2)}) {
            for (TButton *button : form->findChildren<TButton *>()) {
                const QString name = form->objectName() + "." + button->objectName();
                button->OnClick = [this, name] { pressed << name; };
                buttons << button;
            }
        }
    }

    // As a user does: the window in front, the control focused, the key pressed and let go.
    static void typeInto(QWidget *control, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        control->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(control->window()));
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QList<TButton *> buttons;
    QStringList pressed;
};

TEST_F(KeyboardTest, AFocusedButtonIsPressedBySpaceReturnAndEnterAndByNothingElse)
{
    ASSERT_EQ(buttons.size(), 8); // four on each window
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false},
        {"Shift+Enter on the keypad", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, false},
    };
    for (const auto &k : keys) {
        for (TButton *button : buttons) {
            const QString name = button->window()->objectName() + "." + button->objectName();
            SCOPED_TRACE(k.name + std::string(" on ") + name.toStdString());
            pressed.clear();
            typeInto(button, k.key, k.modifiers);
            EXPECT_EQ(pressed, k.presses ? QStringList {name} : QStringList {});
            EXPECT_TRUE(Form1->isVisible() && Form2->isVisible()); // Escape closes nothing
        }
    }
}

TEST_F(KeyboardTest, ReturnAndEscapeInAWordFieldPressNoButton)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        typeInto(Form2->Edit2, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(pressed, QStringList {});
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_EQ(Form2->Edit2->Text(), "one");
    }
}

} // namespace
