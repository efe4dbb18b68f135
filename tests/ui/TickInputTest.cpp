// What the user does while a tick blocks the thread is handled when the tick returns, before the
// next one: a quit ends the program there.
#include "QueuedClick.h"
#include "StartedProgram.h"
#include "platform/qtinternals/QtInternals.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <functional>

namespace {

const char *const settingsFile
    = "[moji]\r\n1=one\r\n2=two\r\n3=three\r\n4=    \r\n[jun]\r\n1=3\r\n";

class TickInputTest : public StartedProgram
{
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        start(settingsFile);
    }

    void restart()
    {
        TearDown();
        SetUp();
    }

    // Fast, then the main window back in front, as the user brings it back to click on it.
    static void startFastTicks()
    {
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        Form1->Show();
    }

    // The program's event loop as it runs on X11 when a tick that blocked past its interval
    // returns: the next tick falls due before the loop reads the click made meanwhile from the
    // window system, so the tick itself must handle it first. Runs until `done`.
    static void runTicksUntil(const std::function<bool()> &done)
    {
        QElapsedTimer guard; // a guard, not a measure
        guard.start();
        while (!done() && guard.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
};

TEST_F(TickInputTest, QuitDuringAFastTickEndsTheProgramWhenThatTickReturns)
{
    const struct
    {
        const char *way;
        std::function<void()> quit;
    } ways[] = {
        {"終了", [] { queueClick(*Form1->Button3); }},
        {"the close box, Alt+F4", [] { qtinternals::queueCloseEvent(Form1->windowHandle()); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        restart();
        startFastTicks();
        int ticks = 0;
        Form1->Timer2->SetOnTimer([&] {
            if (++ticks == 1)
                w.quit(); // made while the tick blocks in its second of blank
            Form1->Timer2Timer();
        });
        QElapsedTimer sinceQuit;
        runTicksUntil([&] {
            if (Form1->isVisible())
                return false;
            if (!sinceQuit.isValid())
                sinceQuit.start();
            return sinceQuit.elapsed() > 1500; // more than a whole interval after the quit
        });
        EXPECT_FALSE(Form1->isVisible());
        // The tick in progress stored its position, and no tick ran after it.
        EXPECT_EQ(ticks, 1);
        EXPECT_EQ(read("jun", "1"), "1");
    }
}

} // namespace
