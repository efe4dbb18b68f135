// The main window: its layout, and what each handler does to the timers and the windows.
#include "StartedProgram.h"

#include <QTest>
#include <QTimer>

namespace {

class Unit1Test : public StartedProgram
{
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        start("[moji]\r\n1=one\r\n2=two\r\n3=three\r\n4=    \r\n[jun]\r\n1=3\r\n");
    }
    void click(const char *name)
    {
        QTest::mouseClick(Form1->findChild<QWidget *>(name), Qt::LeftButton);
    }
};

TEST_F(Unit1Test, WindowHasItsLayout)
{
    EXPECT_EQ(Form1->windowTitle(), qt("ノルヴァン+α"));
    EXPECT_EQ(Form1->Caption(), text::cp932("ノルヴァン+α"));
    EXPECT_EQ(Form1->pos(), QPoint(199, 113));
    EXPECT_EQ(Form1->size(), QSize(321, 121));
    EXPECT_EQ(Form1->minimumSize(), Form1->maximumSize()); // fixed border
    EXPECT_EQ(Form1->BorderStyle(), bsSingle);
    EXPECT_TRUE(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(Form1->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Form1->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Form1->Font()->Name(), text::cp932("ＭＳ Ｐゴシック"));
    EXPECT_EQ(Form1->Font()->Height(), -12);
    EXPECT_EQ(Form1->Font()->Charset(), SHIFTJIS_CHARSET);

    const struct
    {
        const char *name;
        const char *caption;
        QRect geometry;
        const char *hint;
    } controls[] = {
        {"RadioButton1", "時計表示", {16, 40, 89, 17}, ""},
        {"RadioButton2", "PC起動時間", {16, 64, 89, 17}, ""},
        {"Button1", "スロー", {224, 8, 75, 25}, ""},
        {"Button2", "ファスト", {224, 48, 75, 25}, "PCの性能に依存します"},
        {"Button3", "終了", {224, 88, 75, 25}, ""},
        {"Button4", "設定", {144, 40, 65, 41}, ""},
        {"RadioButton3", "サブリミナル集中", {16, 16, 113, 17}, "サイズを調整して、ご使用ください"},
    };
    for (const auto &c : controls) {
        auto *button = Form1->findChild<QAbstractButton *>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), qt(c.caption)) << c.name;
        EXPECT_EQ(button->geometry(), c.geometry) << c.name;
        EXPECT_EQ(button->toolTip(), qt(c.hint)) << c.name;
        EXPECT_EQ(button->font().family(), Form1->Font()->toQFont().family()) << c.name;
        EXPECT_EQ(button->font().pixelSize(), 12) << c.name;
        if (auto *push = qobject_cast<QPushButton *>(button))
            EXPECT_FALSE(push->isDefault() || push->autoDefault()) << c.name;
    }
    EXPECT_EQ(Form1->Label1->Caption(), text::cp932("ヒント"));
    EXPECT_EQ(Form1->Label1->pos(), QPoint(24, 99));
    EXPECT_EQ(Form1->Label1->toolTip(),
              qt("設定→表示文字設定を空にすれば単純な時間表示ソフトとして使えます。"));

    EXPECT_TRUE(Form1->RadioButton3->Checked());
    EXPECT_FALSE(Form1->RadioButton1->Checked() || Form1->RadioButton2->Checked());
    EXPECT_TRUE(Form1->concentrationChecked());
    // Only the checked radio button is a tab stop.
    EXPECT_EQ(tabChain(Form1),
              QStringList({"Button1", "Button2", "Button3", "Button4", "RadioButton3"}));
    Form1->RadioButton1->SetChecked(true);
    EXPECT_EQ(tabChain(Form1),
              QStringList({"RadioButton1", "Button1", "Button2", "Button3", "Button4"}));

    EXPECT_EQ(Form1->Timer1->objectName(), QStringLiteral("Timer1"));
    EXPECT_FALSE(Form1->Timer1->Enabled());
    EXPECT_EQ(Form1->Timer1->Interval(), 1000u);
    EXPECT_FALSE(Form1->Timer2->Enabled());
    EXPECT_EQ(Form1->Timer2->Interval(), 600u);
}

TEST_F(Unit1Test, SlowAndFastBringUpTheDisplayWindowAndRunOneTimer)
{
    Form2->Show();
    click("Button1");
    EXPECT_TRUE(Form1->isMinimized());
    EXPECT_FALSE(Form2->isVisible()); // it left the screen with the application
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_EQ(Form3->BorderStyle(), bsSizeable);
    EXPECT_TRUE(Form1->Timer1->isRunning());
    EXPECT_FALSE(Form1->Timer2->isRunning());

    // Slow again: nothing changes; Fast swaps the timers.
    click("Button1");
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(Form1->Timer1->isRunning());
    QTest::qWait(300); // well into the slow timer's period
    click("Button2");
    EXPECT_TRUE(Form1->isMinimized());
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_FALSE(Form1->Timer1->isRunning());
    EXPECT_TRUE(Form1->Timer2->isRunning());
    // The first fast tick comes a whole period after Fast, whatever the slow timer had done.
    EXPECT_GE(Form1->Timer2->findChild<QTimer *>()->remainingTime(), 590);
    EXPECT_FALSE(Form2->isVisible());
}

TEST_F(Unit1Test, ADisplayModeHidesTheDisplayWindowAndLeavesTheTimers)
{
    click("Button1");
    click("RadioButton1");
    EXPECT_TRUE(Form1->clockChecked());
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_TRUE(Form1->Timer1->isRunning());
    EXPECT_FALSE(Form1->Timer2->isRunning());

    // The checked one again changes nothing.
    Form3->Show();
    click("RadioButton1");
    EXPECT_TRUE(Form3->isVisible());

    click("RadioButton2");
    EXPECT_TRUE(Form1->uptimeChecked());
    EXPECT_FALSE(Form3->isVisible());
    click("RadioButton3");
    EXPECT_TRUE(Form1->concentrationChecked());
    EXPECT_TRUE(Form1->Timer1->isRunning());
}

// Each radio button answers on its whole rectangle, right of its caption too, as a push button
// does; a point just outside does not check it. The mouse goes through the window, which finds the
// control under it.
TEST_F(Unit1Test, RadioButtonsAnswerOnTheirWholeFace)
{
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    QWindow *window = Form1->windowHandle();
    const struct
    {
        TRadioButton *button;
        TRadioButton *other;
    } buttons[] = {{Form1->RadioButton1, Form1->RadioButton2},
                   {Form1->RadioButton2, Form1->RadioButton3},
                   {Form1->RadioButton3, Form1->RadioButton1}};
    for (const auto &b : buttons) {
        const QRect r = b.button->geometry();
        const int middle = r.top() + r.height() / 2;
        const struct
        {
            QPoint point;
            bool inside;
        } points[] = {
            {{r.left() + 6, middle}, true}, // the indicator
            {{r.right() - 4, middle}, true}, // right of the caption
            {r.topLeft(), true},
            {r.bottomRight(), true},
            {{r.right() + 1, middle}, false},
            {{r.left() - 1, middle}, false},
            {{r.center().x(), r.top() - 1}, false},
            {{r.right() - 4, r.bottom() + 1}, false},
        };
        for (const auto &p : points) {
            SCOPED_TRACE(b.button->objectName().toStdString() + " at " + std::to_string(p.point.x())
                         + "," + std::to_string(p.point.y()));
            b.other->SetChecked(true);
            QTest::mouseClick(window, Qt::LeftButton, {}, p.point);
            EXPECT_EQ(b.button->Checked(), p.inside);
        }
    }
}

TEST_F(Unit1Test, AModeBeforeAnySpeedStartsNothing)
{
    click("RadioButton2");
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_FALSE(Form1->Timer1->isRunning() || Form1->Timer2->isRunning());
}

TEST_F(Unit1Test, SettingsShowsTheSettingsWindowNotModal)
{
    click("Button4");
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_FALSE(Form2->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    click("Button4");
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_FALSE(Form1->isMinimized());

    // Minimised by the user from its own frame, it comes back all the same.
    Form2->showMinimized();
    click("Button4");
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_FALSE(Form2->isMinimized());
}

TEST_F(Unit1Test, QuitAndTheCloseBoxEndTheEventLoopWithZero)
{
    const std::function<void()> ways[] = {
        [] { QTest::mouseClick(Form1->Button3, Qt::LeftButton); },
        [] { Form1->close(); }, // the close box, the system menu, the taskbar
    };
    for (const auto &closeIt : ways) {
        Form1->Show();
        QTimer::singleShot(0, closeIt);
        QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // a guard, not a measure
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_FALSE(Form1->isVisible());
    }
}

TEST_F(Unit1Test, TheTimersRunTheTicksWithTheModeOfTheRadioButtons)
{
    Form1->Timer1Timer();
    EXPECT_EQ(read("jun", "1"), "1"); // the word cycle went on to word slot 1
    EXPECT_EQ(Form3->Label1->Caption(), ""); // concentration mode: no status line

    Form1->RadioButton1->SetChecked(true);
    Form1->Timer2Timer(); // the fast tick, with its second of blank
    EXPECT_EQ(read("jun", "1"), "2");
    EXPECT_FALSE(Form3->Label1->Caption().empty()); // clock mode: the date and time
}

} // namespace
