/*
 * Checks a date and time written out through a Japanese pattern, and the tick count across a short
 * sleep. Pattern and result pass through CP932, with the comparison made in UTF-8.
 */
#include "platform/core/SystemClock.h"
#include "platform/core/Formatting.h"
#include "platform/core/TextCodec.h"

#include <gtest/gtest.h>

TEST(FormatDateTime, ClockPatternHasNoLeadingZerosAndATwentyFourHourClock)
{
    // Only yyyy pads: year 987 gives 0987, while 9:05:07 gives 9時5分7秒.
    const std::string pattern = text::cp932("yyyy'年'm'月'd'日' h'時'n'分's'秒'");
    struct Case
    {
        LocalDateTime when;
        const char *expected;
    } cases[] = {
        {{2005, 5, 2, 9, 5, 7}, "2005年5月2日 9時5分7秒"},
        {{2005, 12, 31, 23, 59, 58}, "2005年12月31日 23時59分58秒"},
        {{2005, 5, 3, 0, 0, 0}, "2005年5月3日 0時0分0秒"},
        {{987, 1, 1, 0, 0, 0}, "0987年1月1日 0時0分0秒"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text::cp932ToUtf8(FormatDateTime(pattern, c.when)), c.expected);
}

TEST(TickCount, IsMonotonicAcrossASleep)
{
    const std::uint32_t before = GetTickCount();
    Sleep(20);
    const std::uint32_t elapsed = GetTickCount() - before; // unsigned: right across a wrap too
    EXPECT_GE(elapsed, 20u);
}
