/*
 * Checks the decision that fits a window's client area and its limits to the frame a window
 * manager puts around it. Each case hands fitFrame what is known so far, the outer limits and one
 * report, and compares the returned step: whether to wait, which client limits to apply, which
 * size to ask for and what to remember for the next report. No window is shown, since the decision
 * works on plain values. A separate test checks how outer limits turn into client limits.
 */
#include "platform/forms/FrameFitDecision.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The display window's layout: 443 x 86 outside at least, 990 wide at most.
constexpr OuterLimits outer {443, 86, 990, 0};
const QMargins titled(1, 24, 1, 1); // a frame with a caption bar
const QMargins maximised(0, 20, 0, 0); // the same window manager's frame of a maximised window
// The margins take 1 + 1 from the width and 24 + 1 from the height: 443 - 2 = 441 and 86 - 25 =
// 61.
const QSize normal(441, 61); // the client of 443 x 86 in the titled frame
const FrameKnowledge unframed {};
const FrameKnowledge framed {titled, true, titled, normal};
// Differs from framed only in its first margins; the titled ones and the normal size stay, which
// is what a return from the maximised state is judged by.
const FrameKnowledge maximisedFrame {maximised, true, titled, normal};

struct Case
{
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string what;
    FrameKnowledge known;
    FrameReport now;
    bool waits;
    std::optional<QSize> minimum; // the client limits applied, if any
    // Empty when the client is to keep the size it has.
    std::optional<QSize> resizeTo;
    QMargins frameAfter;
    QSize normalSizeAfter;
};

class FrameFitDecisionTest : public testing::TestWithParam<Case>
{
};

TEST_P(FrameFitDecisionTest, FollowsWhatTheWindowManagerDid)
{
    const Case &c = GetParam();
    const FrameFitStep step = fitFrame(c.known, outer, c.now);
    EXPECT_EQ(step.waitForSettling, c.waits);
    // Presence is compared first, so limits that are missing or unexpected fail here, and the
    // values are read only when both sides have them. Only the minimum is compared; the maximum
    // has its own test below.
    EXPECT_EQ(step.clientLimits.has_value(), c.minimum.has_value());
    if (step.clientLimits && c.minimum)
        EXPECT_EQ(step.clientLimits->first, *c.minimum);
    EXPECT_EQ(step.resizeTo, c.resizeTo);
    EXPECT_EQ(step.next.frame, c.frameAfter);
    EXPECT_EQ(step.next.normalSize, c.normalSizeAfter);
}

// A maximise may report its frame before its size. While the client is still 441 x 61 the step
// waits and keeps the titled frame as the known one; once the size has come, or the report's last
// flag is set, the minimum becomes 443 x 66, which is 86 less the 20 at the top. On the way back,
// a client of exactly 443 x 66 was held by that minimum, so the normal 441 x 61 is asked for
// again. With margins of 4, 30, 4, 4 the minimum is 435 x 52, which 441 x 61 already meets, so no
// resize follows.
INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FrameFitDecisionTest,
    testing::Values(Case {"NoWindowManagerLeavesTheClientTheWholeOuterSize",
                          unframed,
                          {QMargins(), QSize(443, 86)},
                          false,
                          std::nullopt,
                          std::nullopt,
                          QMargins(),
                          QSize()},
                    Case {"TheFirstFrameShrinksTheClientByItAndSetsItsLimits",
                          unframed,
                          {titled, QSize(443, 86)},
                          false,
                          QSize(441, 61),
                          QSize(441, 61),
                          titled,
                          QSize()},
                    Case {"TheSameFrameRecordsTheNormalSize",
                          framed,
                          {titled, QSize(500, 70)},
                          false,
                          std::nullopt,
                          std::nullopt,
                          titled,
                          QSize(500, 70)},
                    Case {"TheSameFrameWhileMaximisedRecordsNothing",
                          framed,
                          {titled, QSize(988, 700), false},
                          false,
                          std::nullopt,
                          std::nullopt,
                          titled,
                          normal},
                    Case {"AMaximiseFrameBeforeItsSizeWaitsForTheSize",
                          framed,
                          {maximised, normal, false},
                          true,
                          std::nullopt,
                          std::nullopt,
                          titled,
                          normal},
                    Case {"AMaximiseFrameWithItsSizeTakesItsLimitsAndKeepsTheSize",
                          framed,
                          {maximised, QSize(990, 700), false},
                          false,
                          QSize(443, 66),
                          std::nullopt,
                          maximised,
                          normal},
                    Case {"ASizeThatNeverComesLetsTheLimitsTakeEffectAllTheSame",
                          framed,
                          {maximised, normal, false, true},
                          false,
                          QSize(443, 66),
                          std::nullopt,
                          maximised,
                          normal},
                    Case {"BackFromAMaximiseTheSizeHeldByTheLeftLimitsIsUndone",
                          maximisedFrame,
                          {titled, QSize(443, 66)},
                          false,
                          QSize(441, 61),
                          normal,
                          titled,
                          normal},
                    Case {"BackFromAMaximiseWithTheSizeFromBeforeKeepsIt",
                          maximisedFrame,
                          {titled, normal},
                          false,
                          QSize(441, 61),
                          std::nullopt,
                          titled,
                          normal},
                    Case {"AFrameChangedAloneThatTheSizeFitsOnlyMovesTheLimits",
                          framed,
                          {QMargins(4, 30, 4, 4), normal},
                          false,
                          QSize(435, 52),
                          std::nullopt,
                          QMargins(4, 30, 4, 4),
                          normal}),
    [](const testing::TestParamInfo<Case> &info) { return info.param.what; });

TEST(FrameFitDecisionTest, ClientLimitsAreTheOuterLimitsLessTheFrameAndNoMaximumStaysNone)
{
    const auto [low, high] = clientLimits(outer, titled);
    EXPECT_EQ(low, QSize(441, 61));
    // The width limit loses the side margins, 990 - 2 = 988, while an outer height limit of 0
    // means none and becomes Qt's largest widget size instead of a negative number.
    EXPECT_EQ(high, QSize(988, QWIDGETSIZE_MAX));
    // A frame larger than the minimum leaves no minimum, never a negative one.
    EXPECT_EQ(clientLimits({10, 10, 0, 0}, titled).first, QSize(8, 0));
}

} // namespace
