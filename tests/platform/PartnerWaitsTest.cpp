#include "platform/drawing/PartnerWaits.h"
#include "platform/forms/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using partners::Partner;

const Partner everyPartner[] = {Partner::InputMethod, Partner::WindowManager, Partner::Compositor};

void everyPartnerAnswers()
{
    for (const Partner partner : everyPartner)
        partners::signOfLife(partner);
}

// A wait on a partner that never answers; how many passes it made.
int waitInVain(Partner partner, std::chrono::milliseconds bound)
{
    int passes = 0;
    EXPECT_FALSE(partners::waitFor(
        partner, bound, [] { return false; },
        [&] {
            ++passes;
            std::this_thread::sleep_for(1ms);
        }));
    return passes;
}

// A timer whose next tick falls due at a time the test sets.
struct DueTick : partners::TickSource
{
    std::optional<partners::Clock::time_point> due;
    std::optional<partners::Clock::time_point> tickDueAt() const override { return due; }
};

TEST(PartnerWaitsTest, APartnerThatDidNotAnswerIsNotWaitedForUntilItAnswersAgain)
{
    for (const Partner partner : everyPartner) {
        SCOPED_TRACE(static_cast<int>(partner));
        everyPartnerAnswers();
        EXPECT_GT(waitInVain(partner, 50ms), 0);
        EXPECT_FALSE(partners::answering(partner));
        EXPECT_EQ(waitInVain(partner, 50ms), 0); // a hung partner costs one wait, not one each
        for (const Partner other : everyPartner) {
            if (other != partner)
                EXPECT_TRUE(partners::answering(other));
        }
        partners::signOfLife(partner);
        EXPECT_GT(waitInVain(partner, 50ms), 0);

        // One that answers ends the wait then, and stays one that is waited for.
        partners::signOfLife(partner);
        int passes = 0;
        EXPECT_TRUE(partners::waitFor(
            partner, 10s, [&] { return passes == 3; }, [&] { ++passes; }));
        EXPECT_TRUE(partners::answering(partner));
    }
    everyPartnerAnswers();
}

// The input method, the window manager and the expose, each not answering, before one tick: the
// tick starts within its allowance, not after three waits. The partners whose waits the tick cut
// short had no fair wait and are still waited for after it.
TEST(PartnerWaitsTest, TheWaitsBeforeOneTickShareItsAllowance)
{
    everyPartnerAnswers();
    DueTick tick;
    tick.due = partners::Clock::now() + 20ms;
    const partners::Clock::time_point start = partners::Clock::now();
    for (const Partner partner : everyPartner)
        waitInVain(partner, 300ms);
    const auto waited = partners::Clock::now() - start;
    EXPECT_LT(waited, 250ms); // one wait's bound alone is 300 ms
    EXPECT_FALSE(partners::answering(Partner::InputMethod));
    EXPECT_TRUE(partners::answering(Partner::WindowManager));
    EXPECT_TRUE(partners::answering(Partner::Compositor));

    // Once the tick has run, the next wait may last its own bound again, up to the next tick.
    tick.due = partners::Clock::now() + 10s;
    const partners::Clock::time_point next = partners::Clock::now();
    waitInVain(Partner::WindowManager, 100ms);
    EXPECT_GE(partners::Clock::now() - next, 100ms);
    everyPartnerAnswers();
}

// A real timer is what the waits make room for: input that waits on a partner that never
// answers, made just before a tick falls due, holds the tick no longer than its allowance, and
// the input after it does not wait at all.
TEST(PartnerWaitsTest, InputWaitingOnAHungPartnerDoesNotHoldTheTimer)
{
    everyPartnerAnswers();
    TTimer timer(nullptr, "Timer1");
    timer.SetInterval(300);
    std::vector<qint64> ticks;
    QElapsedTimer clock;
    clock.start();
    timer.SetOnTimer([&] { ticks.push_back(clock.elapsed()); });
    std::vector<int> passes;
    QTimer input; // input every 40 ms, from 240 ms on, each waiting for the input method
    input.setInterval(40);
    QObject::connect(&input, &QTimer::timeout,
                     [&] { passes.push_back(waitInVain(Partner::InputMethod, 300ms)); });
    QTimer::singleShot(200, &input, qOverload<>(&QTimer::start));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 4; }, 10000));
    input.stop();
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_LT(ticks[0], 450); // due at 300: not held for the 300 ms wait begun at 240
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_LT(ticks[i] - ticks[i - 1], 450) << "tick " << i;
    ASSERT_FALSE(passes.empty());
    EXPECT_GT(passes.front(), 0);
    EXPECT_EQ(std::count_if(passes.begin(), passes.end(), [](int p) { return p > 0; }), 1);
    everyPartnerAnswers();
}

} // namespace
