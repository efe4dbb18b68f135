#include "platform/forms/Timer.h"
#include "platform/application/Application.h"

#include "ModalCloser.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

QTimer *systemTimer(TTimer &timer)
{
    return timer.findChild<QTimer *>();
}

TEST(TimerTest, RunsOnlyWhenEnabledWithAnIntervalAndAHandler)
{
    TTimer timer(nullptr, "Timer1");
    EXPECT_EQ(timer.objectName(), QStringLiteral("Timer1"));
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.isRunning()); // no handler yet
    timer.SetOnTimer([] {});
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(systemTimer(timer)->timerType(), Qt::PreciseTimer);
    timer.SetInterval(0);
    EXPECT_FALSE(timer.isRunning());
    timer.SetInterval(600);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(systemTimer(timer)->interval(), 600);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.isRunning());
}

TEST(TimerTest, SettingTheCurrentValueNeverRestartsARunningTimer)
{
    TTimer timer(nullptr, "Timer1");
    timer.SetOnTimer([] {});
    QTimer *running = systemTimer(timer);
    // Let part of the period pass; a restart would start a whole period again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running->remainingTime() <= 900; }, 10000));
    timer.SetEnabled(true);
    timer.SetInterval(1000);
    EXPECT_LE(running->remainingTime(), 900);
    timer.SetInterval(2000);
    EXPECT_GT(running->remainingTime(), 1000);
}

TEST(TimerTest, FiresThroughTheEventLoop)
{
    TTimer timer(nullptr, "Timer2");
    int ticks = 0;
    timer.SetInterval(5);
    timer.SetOnTimer([&] { ++ticks; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 10000));
}

// Qt does not fire a timer again while its own handler is still running (in the box), so the
// ticks that keep failing under an open box come from another timer.
TEST(TimerTest, ErrorsFromTicksUnderAnOpenErrorBoxGiveNoSecondBox)
{
    Application.Initialize();
    ModalCloser closer;
    TTimer first(nullptr, "Timer1");
    TTimer second(nullptr, "Timer2");
    int secondTicks = 0;
    int ticksWhileOpen = 0;
    closer.whileBoxOpen = [&](QMessageBox &) {
        second.SetEnabled(true);
        (void)QTest::qWaitFor([&] { return secondTicks >= 3; }, 10000);
        ticksWhileOpen = secondTicks;
        second.SetEnabled(false);
        first.SetEnabled(false);
    };
    second.SetEnabled(false);
    second.SetInterval(5);
    second.SetOnTimer([&] {
        ++secondTicks;
        throw EIniFileException("s/ss.dat に書き込めません");
    });
    first.SetInterval(5);
    first.SetOnTimer([&] { throw EIniFileException("s/ss.dat に書き込めません"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first.Enabled(); }, 10000));
    EXPECT_GE(ticksWhileOpen, 3);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].boxesOnScreen, 1);
}

} // namespace
