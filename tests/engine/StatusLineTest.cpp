// The status line: what each tick does with the label and the display font size, by mode and
// speed, and the clock and uptime texts.
#include "RecordingDisplay.h"
#include "TempFolder.h"

#include "engine/StatusLine.h"
#include "engine/Tick.h"
#include "platform/core/TextCodec.h"
#include "settings/SettingsPath.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

struct ModeCase
{
    const char *name;
    bool clock, uptime, concentration;
    bool fast;
    Log expected; // texts in UTF-8, converted before comparing
};

class StatusLineModes : public ::testing::TestWithParam<ModeCase>
{
protected:
    // No settings file: the word cycle idles and only the status line acts.
    void SetUp() override { settings::setExecutableFolderForTests(folder.path()); }
    void TearDown() override { settings::setExecutableFolderForTests(""); }
    TempFolder folder;
};

TEST_P(StatusLineModes, SetsLabelAndSizeInThisOrder)
{
    const ModeCase &c = GetParam();
    RecordingDisplay display;
    CheckedButtons modes;
    modes.clock = c.clock;
    modes.uptime = c.uptime;
    modes.concentration = c.concentration;
    int countReadings = 0;
    const TickServices services {
        [] { return LocalDateTime {2005, 12, 31, 23, 59, 58}; },
        [&] {
            ++countReadings;
            return 7530000u;
        },
        [](std::uint32_t) {},
    };
    if (c.fast)
        fastTick(display, modes, services);
    else
        slowTick(display, modes, services);
    Log expected;
    for (const std::string &line : c.expected)
        expected.push_back(text::cp932(line));
    EXPECT_EQ(display.log, expected);
    EXPECT_LE(countReadings, 1); // hours and minutes come from one reading
}

INSTANTIATE_TEST_SUITE_P(
    ByModeAndSpeed, StatusLineModes,
    ::testing::Values(
        ModeCase {"ClockSlow",
                  true,
                  false,
                  false,
                  false,
                  {"size 16", "label 2005年12月31日 23時59分58秒"}},
        ModeCase {"ClockFast", true, false, false, true, {"label 2005年12月31日 23時59分58秒"}},
        ModeCase {
            "UptimeSlow", false, true, false, false, {"size 16", "label PC起動後 2時間  5分経過"}},
        ModeCase {"UptimeFast", false, true, false, true, {"label PC起動後 2時間  5分経過"}},
        ModeCase {"ConcentrationSlow", false, false, true, false, {"label ", "size 38"}},
        ModeCase {"ConcentrationFast", false, false, true, true, {"label ", "size 38"}},
        ModeCase {"NoneChecked", false, false, false, false, {}},
        // Read in the order of the buttons: the first one checked decides.
        ModeCase {
            "ClockBeforeTheOthers", true, true, true, true, {"label 2005年12月31日 23時59分58秒"}},
        ModeCase {"UptimeBeforeConcentration",
                  false,
                  true,
                  true,
                  true,
                  {"label PC起動後 2時間  5分経過"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(clockText, FollowsThePatternWithoutLeadingZeros)
{
    const std::pair<LocalDateTime, const char *> cases[] = {
        {{2005, 5, 2, 9, 5, 7}, "2005年5月2日 9時5分7秒"},
        {{2005, 12, 31, 23, 59, 58}, "2005年12月31日 23時59分58秒"},
        {{2005, 5, 3, 0, 0, 0}, "2005年5月3日 0時0分0秒"},
        {{987, 1, 1, 12, 0, 0}, "0987年1月1日 12時0分0秒"},
    };
    for (const auto &[when, expected] : cases)
        EXPECT_EQ(clockText(when), text::cp932(expected));
}

TEST(uptimeText, UsesUnsignedDivisionOfOneCount)
{
    const std::pair<std::uint32_t, const char *> cases[] = {
        {3599999u, "PC起動後 0時間  59分経過"},
        {3600000u, "PC起動後 1時間  0分経過"},
        {7530000u, "PC起動後 2時間  5分経過"},
        {4294967295u, "PC起動後 1193時間  2分経過"}, // the largest count, before the wrap
        {0u, "PC起動後 0時間  0分経過"}, // after the wrap
    };
    for (const auto &[count, expected] : cases)
        EXPECT_EQ(uptimeText(count), text::cp932(expected));
}

} // namespace
