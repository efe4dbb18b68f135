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

// A timer whose next tick falls due at a time the test sets; running it puts the next one far off.
struct DueTick : partners::TickSource
{
    std::optional<partners::Clock::time_point> due;
    int ran = 0;
    std::optional<partners::Clock::time_point> tickDueAt() const override { return due; }
    bool runDueTick() override
    {
        ++ran;
        due = partners::Clock::now() + 10s;
        return true;
    }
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
        const auto threePasses = [&] { return passes == 3; };
        EXPECT_TRUE(partners::waitFor(partner, 10s, threePasses, [&] { ++passes; }));
        EXPECT_TRUE(partners::answering(partner));
    }
    everyPartnerAnswers();
}

// The input method, the window manager and the expose, each not answering, before one tick: the
// tick starts within its allowance, not after three waits. The partners had no fair wait and are
// still waited for after it.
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
    for (const Partner partner : everyPartner)
        EXPECT_TRUE(partners::answering(partner));

    // Once the tick has run, the next wait may last its own bound again, up to the next tick.
    tick.due = partners::Clock::now() + 10s;
    const partners::Clock::time_point next = partners::Clock::now();
    waitInVain(Partner::WindowManager, 100ms);
    EXPECT_GE(partners::Clock::now() - next, 100ms);
    everyPartnerAnswers();
}

// A wait before the next input may hold that input, not the tick: once the tick's allowance is
// over, the tick runs and the wait goes on; the partner's answer after it still counts. A wait in
// the middle of handling some input ends instead, and is not held against the partner.
TEST(PartnerWaitsTest, ATickDueDuringAWaitRunsFirstOrEndsTheWait)
{
    for (const auto dueTicks : {partners::DueTicks::RunFirst, partners::DueTicks::EndTheWait}) {
        const bool runFirst = dueTicks == partners::DueTicks::RunFirst;
        SCOPED_TRACE(runFirst ? "run first" : "end the wait");
        everyPartnerAnswers();
        DueTick tick;
        tick.due = partners::Clock::now() + 10ms;
        int passesAfterTick = 0;
        const bool answered = partners::waitFor(
            Partner::InputMethod, 300ms, [&] { return passesAfterTick == 3; },
            [&] {
                if (tick.ran > 0)
                    ++passesAfterTick;
                std::this_thread::sleep_for(1ms);
            },
            dueTicks);
        EXPECT_EQ(answered, runFirst);
        EXPECT_EQ(tick.ran, runFirst ? 1 : 0);
        EXPECT_TRUE(partners::answering(Partner::InputMethod));
    }
}

// A real timer is what the waits make room for: input that waits on a partner that never
// answers, made just before a tick falls due, holds the tick no longer than its allowance; after
// one fair wait the partner is not waited for again.
TEST(PartnerWaitsTest, InputWaitingOnAHungPartnerDoesNotHoldTheTimer)
{
    everyPartnerAnswers();
    TTimer timer(nullptr, "Timer1");
    timer.SetInterval(500);
    std::vector<qint64> ticks;
    QElapsedTimer clock;
    clock.start();
    timer.SetOnTimer([&] { ticks.push_back(clock.elapsed()); });
    std::vector<int> passes;
    QTimer input; // input every 40 ms, from 440 ms on, each waiting for the input method
    input.setInterval(40);
    QObject::connect(&input, &QTimer::timeout,
                     [&] { passes.push_back(waitInVain(Partner::InputMethod, 300ms)); });
    QTimer::singleShot(400, &input, qOverload<>(&QTimer::start));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= 4; }, 10000));
    input.stop();
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_LT(ticks[0], 650); // due at 500: not held for the 300 ms wait begun at 440
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_LT(ticks[i] - ticks[i - 1], 650) << "tick " << i;
    ASSERT_FALSE(passes.empty());
    EXPECT_GT(passes.front(), 0);
    EXPECT_LE(std::count_if(passes.begin(), passes.end(), [](int p) { return p > 0; }), 2);
    EXPECT_EQ(passes.back(), 0);
    EXPECT_FALSE(partners::answering(Partner::InputMethod));
    everyPartnerAnswers();
}

} // namespace
