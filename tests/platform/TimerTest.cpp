#include "platform/forms/Timer.h"
#include "platform/application/Application.h"

#include "ModalCloser.h"
#include "QueuedClick.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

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

// A tick held up (here by a busy thread; elsewhere by a partner within its allowance) starts the
// period afresh: the next tick never comes right behind it, and the word it drew stays for its
// interval. A handler that blocks past its interval, as the fast tick does, still gets its one
// catch-up tick as it returns.
TEST(TimerTest, ALateTickStartsItsPeriodAfreshAndABlockingOneStillCatchesUp)
{
    const struct
    {
        const char *what;
        int interval;
        int busyAfterSecondTick; // the thread is busy from this long after the second tick ...
        int busyUntil; // ... until this long after it
        int handlerBlocks;
    } cases[] = {
        {"a tick delayed until just before the next is due", 300, 200, 560, 0},
        {"a handler that blocks past its interval", 200, 0, 0, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TTimer timer(nullptr, "Timer1");
        timer.SetInterval(static_cast<unsigned>(c.interval));
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> starts;
        timer.SetOnTimer([&] {
            starts.push_back(clock.elapsed());
            if (starts.size() == 2 && c.busyUntil > 0) {
                QTimer::singleShot(c.busyAfterSecondTick, Qt::PreciseTimer, [&] {
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(c.busyUntil - c.busyAfterSecondTick));
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(c.handlerBlocks));
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return starts.size() >= 5; }, 10000));
        timer.SetEnabled(false);
        ASSERT_GE(starts.size(), 5u);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            const qint64 gap = starts[i] - starts[i - 1];
            if (c.handlerBlocks == 0)
                EXPECT_GE(gap, c.interval * 4 / 5) << "tick " << i;
            else // right after the handler returns, not an interval later
                EXPECT_LT(gap, c.handlerBlocks + c.interval / 2) << "tick " << i;
        }
    }
}

// A timer does not tick again while its own handler is still running (in the box), so the ticks
// that keep failing under an open box come from another timer.
TEST(TimerTest, ErrorsFromTicksUnderAnOpenErrorBoxGiveNoSecondBox)
{
    Application.Initialize();
    ModalCloser closer;
    TTimer first(nullptr, "Timer1");
    TTimer second(nullptr, "Timer2");
    int firstTicks = 0;
    int secondTicks = 0;
    int ticksWhileOpen = 0;
    int firstTicksWhileOpen = 0;
    closer.whileBoxOpen = [&](QMessageBox &) {
        const int firstBefore = firstTicks;
        second.SetEnabled(true);
        (void)QTest::qWaitFor([&] { return secondTicks >= 3; }, 10000);
        ticksWhileOpen = secondTicks;
        firstTicksWhileOpen = firstTicks - firstBefore;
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
    first.SetOnTimer([&] {
        ++firstTicks;
        throw EIniFileException("s/ss.dat に書き込めません");
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first.Enabled(); }, 10000));
    EXPECT_GE(ticksWhileOpen, 3);
    EXPECT_EQ(firstTicksWhileOpen, 0);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].boxesOnScreen, 1);
}

} // namespace

namespace {

// A window with a button, and two timers ticking every 5 ms into one log. On its third tick the
// first timer is clicked at and blocks well past its interval, as the fast tick does; the event
// loop runs as the program's does until `done`.
struct BusyTicks
{
    QWidget window;
    QPushButton button {&window};
    TTimer blocking {nullptr, "Timer2"};
    TTimer other {nullptr, "Timer1"};
    std::vector<std::string> log;
    int blockingTicks = 0;
    int depth = 0; // tick handlers running now, one inside another
    int deepest = 0;

    BusyTicks()
    {
        button.setGeometry(0, 0, 80, 25);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        blocking.SetInterval(5);
        other.SetInterval(5);
        blocking.SetOnTimer([this] {
            tick("tick", [this] {
                if (++blockingTicks == 3) {
                    queueClick(button);
                    std::this_thread::sleep_for(50ms);
                }
            });
        });
        other.SetOnTimer([this] { tick("other tick", [] {}); });
    }

    void tick(const char *what, const std::function<void()> &body)
    {
        deepest = std::max(deepest, ++depth);
        log.emplace_back(what);
        body();
        --depth;
    }

    bool clicked() const { return std::find(log.begin(), log.end(), "click") != log.end(); }

    void runUntil(const std::function<bool()> &done)
    {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(1);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// Alone, the timer that blocked is overdue when its tick returns; beside it, another one is too.
TEST(TimerInputTest, ClickMadeDuringATickIsHandledBeforeTheNextTickOfAnyTimer)
{
    for (const bool anotherTimer : {false, true}) {
        SCOPED_TRACE(anotherTimer ? "with another timer" : "alone");
        BusyTicks ticks;
        ticks.other.SetEnabled(anotherTimer);
        QObject::connect(&ticks.button, &QPushButton::clicked, [&] {
            ticks.log.emplace_back("click");
            ticks.blocking.SetEnabled(false);
        });
        ticks.runUntil(
            [&] { return ticks.clicked() && (!anotherTimer || ticks.log.back() != "click"); });
        ticks.other.SetEnabled(false);
        const auto click = std::find(ticks.log.begin(), ticks.log.end(), "click");
        ASSERT_NE(click, ticks.log.end());
        // The tick that blocked, then the click: no tick of either timer in between.
        EXPECT_EQ(std::count(ticks.log.begin(), click, "tick"), 3);
        EXPECT_EQ(*std::prev(click), "tick");
        EXPECT_EQ(std::count(click, ticks.log.end(), "tick"), 0); // the click stopped it
    }
}

TEST(TimerInputTest, ADialogOpenedByThatClickTicksOnAndNoTickRunsInsideAnother)
{
    ModalCloser closer;
    BusyTicks ticks;
    ticks.other.SetEnabled(false); // the click comes before the blocking timer's own next tick
    int ticksWhileOpen = 0;
    closer.whileBoxOpen = [&](QMessageBox &) {
        const auto before = ticks.log.size();
        (void)QTest::qWaitFor(
            [&] { return std::count(ticks.log.begin() + before, ticks.log.end(), "tick") >= 3; },
            10000);
        ticksWhileOpen = std::count(ticks.log.begin() + before, ticks.log.end(), "tick");
    };
    QObject::connect(&ticks.button, &QPushButton::clicked, [&] {
        ticks.log.emplace_back("click");
        QMessageBox::information(&ticks.window, QStringLiteral("box"), QStringLiteral("open"));
        ticks.log.emplace_back("closed");
    });
    ticks.runUntil(
        [&] { return std::find(ticks.log.begin(), ticks.log.end(), "closed") != ticks.log.end(); });
    ticks.blocking.SetEnabled(false);
    ticks.other.SetEnabled(false);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_GE(ticksWhileOpen, 3); // the timer whose tick the click came before ticks in the box
    EXPECT_EQ(ticks.deepest, 1);
}

} // namespace
