// The word cycle run through the real ticks against a real settings file in a folder of its own.
#include "RecordingDisplay.h"
#include "TempFolder.h"

#include "engine/Tick.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "settings/IniFile.h"
#include "settings/SettingsPath.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

class WordCycleTest : public ::testing::Test
{
protected:
    void SetUp() override { settings::setExecutableFolderForTests(folder.path()); }
    void TearDown() override { settings::setExecutableFolderForTests(""); }

    void store(const std::string &ini) { folder.write("s/ss.dat", ini); }
    std::string file() const { return folder.read("s/ss.dat"); }
    std::string position() const
    {
        return TIniFile(folder.settingsFile()).ReadString("jun", "1", "(missing)");
    }

    TempFolder folder;
    RecordingDisplay display;
    CheckedButtons modes; // none checked: the status line stays out of the log
    TickServices services {
        [] { return LocalDateTime {2005, 5, 2, 9, 5, 7}; },
        [] { return 7530000u; },
        [this](std::uint32_t ms) { display.log.push_back("sleep " + std::to_string(ms)); },
    };
};

const std::string words = "[moji]\r\n1=one\r\n2=two\r\n3=three\r\n4=____\r\n";

TEST_F(WordCycleTest, SlowTicksDrawBlankThenTheDueWordAndAdvanceThreeOneTwoThree)
{
    store(words + "[jun]\r\n1=3\r\n");
    const std::vector<std::pair<std::string, std::string>> expected
        = {{"one", "1"}, {"two", "2"}, {"three", "3"}, {"one", "1"}};
    for (const auto &[word, next] : expected) {
        display.log.clear();
        slowTick(display, modes, services);
        EXPECT_EQ(display.log, (Log {"rect", "draw ____ @427x47", "draw " + word + " @427x47"}));
        EXPECT_EQ(position(), next);
    }
}

TEST_F(WordCycleTest, FastTickPausesASecondBetweenBlankAndWordHoldsTheWordOneRefreshAndCoversIt)
{
    store(words + "[jun]\r\n1=1\r\n");
    fastTick(display, modes, services);
    EXPECT_EQ(display.log,
              (Log {"rect", "draw ____ @427x47", "sleep 1000", "draw two @427x47",
                    "wait for shown frame", "sleep 17", "draw ____ @427x47"}));
    EXPECT_EQ(position(), "2");
}

// Where the window system says when the word was shown, that answer is the hold: no timed
// refresh on top of it.
TEST_F(WordCycleTest, FastTickHoldsTheWordUntilTheScreenShowedItWhereTheWindowSystemSays)
{
    store(words + "[jun]\r\n1=1\r\n");
    display.showsFrames = true;
    fastTick(display, modes, services);
    EXPECT_EQ(display.log,
              (Log {"rect", "draw ____ @427x47", "sleep 1000", "draw two @427x47",
                    "wait for shown frame", "draw ____ @427x47"}));
    EXPECT_EQ(position(), "2");
}

// The tick count is whole milliseconds, cut down. A clock that runs in microseconds underneath,
// advanced by the preparation between the pause's two readings and by every sleep, shows where
// the word lands after the blank whatever fraction of a millisecond each took.
TEST_F(WordCycleTest, FastWordComesNoEarlierThanASecondAfterTheBlankAndNoLaterThanNeeded)
{
    struct ClockedDisplay : RecordingDisplay
    {
        const std::uint64_t *nowUs = nullptr;
        std::vector<std::uint64_t> drawnAtUs;
        void drawText(std::string_view text, const TRect &into) override
        {
            drawnAtUs.push_back(*nowUs);
            RecordingDisplay::drawText(text, into);
        }
    };
    const struct
    {
        std::uint64_t startUs; // the clock when the blank is drawn
        std::uint64_t preparationUs; // between the pause's two readings of the tick count
    } cases[] = {
        {0, 0},   {999, 2},           {999, 1},       {500, 500},     {1, 1998}, {999, 1001},
        {0, 999}, {999'999, 999'002}, {300, 999'900}, {0, 1'200'000}, // a disk slower than the
                                                                      // pause
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.startUs) + " + " + std::to_string(c.preparationUs) + " us");
        store(words + "[jun]\r\n1=1\r\n");
        std::uint64_t nowUs = c.startUs;
        int readings = 0;
        ClockedDisplay clocked;
        clocked.nowUs = &nowUs;
        const TickServices clock {
            services.now,
            [&] {
                const auto count = static_cast<std::uint32_t>(nowUs / 1000);
                if (readings++ == 0)
                    nowUs += c.preparationUs;
                return count;
            },
            [&](std::uint32_t ms) { nowUs += std::uint64_t {ms} * 1000; },
        };
        fastTick(clocked, modes, clock);
        ASSERT_EQ(clocked.drawnAtUs.size(), 3u); // the blank, the word, the blank over it
        const std::uint64_t blankToWord = clocked.drawnAtUs[1] - clocked.drawnAtUs[0];
        EXPECT_GE(blankToWord, 1'000'000u);
        EXPECT_LT(blankToWord, std::max<std::uint64_t>(1'000'000, c.preparationUs) + 2000);
    }
}

TEST_F(WordCycleTest, SwitchingSpeedGoesOnFromTheStoredPosition)
{
    store(words + "[jun]\r\n1=3\r\n");
    slowTick(display, modes, services);
    display.log.clear();
    fastTick(display, modes, services);
    EXPECT_EQ(display.log[3], "draw two @427x47");
    display.log.clear();
    slowTick(display, modes, services);
    EXPECT_EQ(display.log, (Log {"rect", "draw ____ @427x47", "draw three @427x47"}));
    EXPECT_EQ(position(), "3");
}

TEST_F(WordCycleTest, AnyOtherPositionLeavesTheCycleIdle)
{
    // Compared as the whole text, byte for byte: no number parsing, no repair.
    for (std::string line : {"1=0", "1=4", "1=03", "1=", "1=3a", "1=\x82\x52", "2=3"}) {
        SCOPED_TRACE(line);
        const std::string before = words + "[jun]\r\n" + line.append("\r\n");
        store(before);
        display.log.clear();
        slowTick(display, modes, services);
        fastTick(display, modes, services);
        EXPECT_EQ(display.log, Log {});
        EXPECT_EQ(file(), before);
    }
}

TEST_F(WordCycleTest, WithoutASettingsFileNothingIsDrawnOrCreatedButTheStatusLineIsSet)
{
    modes.concentration = true;
    slowTick(display, modes, services);
    EXPECT_EQ(display.log, (Log {"label ", "size 38"}));
    EXPECT_FALSE(folder.exists("s/ss.dat"));
}

TEST_F(WordCycleTest, MissingSlotsDrawTheDefaultAndEmptySlotsDrawNothing)
{
    store("[jun]\r\n1=3\r\n");
    slowTick(display, modes, services);
    EXPECT_EQ(display.log, (Log {"rect", "draw 0 @427x47", "draw 0 @427x47"}));
    EXPECT_EQ(position(), "1");

    store("[moji]\r\n2=\r\n4=\r\n[jun]\r\n1=1\r\n");
    display.log.clear();
    slowTick(display, modes, services);
    EXPECT_EQ(display.log, (Log {"rect", "draw  @427x47", "draw  @427x47"}));
    EXPECT_EQ(position(), "2");
}

TEST_F(WordCycleTest, SlotsAreDrawnExactlyAsStored)
{
    const std::string blank = text::cp932("　　　");
    const std::string word = text::cp932("集中～&&");
    store("[moji]\r\n1=" + word + "\r\n4=" + blank + "\r\n[jun]\r\n1=3\r\n");
    slowTick(display, modes, services);
    EXPECT_EQ(display.log,
              (Log {"rect", "draw " + blank + " @427x47", "draw " + word + " @427x47"}));
}

TEST_F(WordCycleTest, AReadOnlyFileFailsAfterBothDrawingsAndBeforeTheStatusLine)
{
    const std::string before = words + "[jun]\r\n1=2\r\n";
    store(before);
    std::filesystem::permissions(folder.settingsFile(),
                                 std::filesystem::perms::owner_read
                                     | std::filesystem::perms::group_read
                                     | std::filesystem::perms::others_read);
    modes.clock = true;
    for (int tick = 0; tick < 4; ++tick) { // the same again on the next tick, slow and fast
        const bool fast = tick >= 2;
        display.log.clear();
        try {
            (fast ? fastTick : slowTick)(display, modes, services);
            ADD_FAILURE() << "the write did not fail";
        } catch (const EIniFileException &error) {
            EXPECT_EQ(error.Message(), folder.settingsFile() + " に書き込めません");
        }
        const Log expected = fast ? Log {"rect",
                                         "draw ____ @427x47",
                                         "sleep 1000",
                                         "draw three @427x47",
                                         "wait for shown frame",
                                         "sleep 17",
                                         "draw ____ @427x47"}
                                  : Log {"rect", "draw ____ @427x47", "draw three @427x47"};
        EXPECT_EQ(display.log, expected);
        EXPECT_EQ(file(), before);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() + "s"),
                            std::filesystem::directory_iterator()),
              1); // nothing left beside the file
}

// The fast tick gets its write ready during the pause; the file still shows the stored position
// change only after the word, and a change another program makes meanwhile is kept.
TEST_F(WordCycleTest, FastTickStoresThePositionAfterTheWordIntoTheFileAsItIsThen)
{
    store(words + "[jun]\r\n1=1\r\n");
    const std::string changed = words + "[other]\r\n1=x\r\n[jun]\r\n1=1\r\n";
    services.sleep = [&](std::uint32_t ms) {
        display.log.push_back("sleep " + std::to_string(ms) + ", stored " + position());
        if (ms == 1000)
            store(changed);
    };
    fastTick(display, modes, services);
    EXPECT_EQ(display.log,
              (Log {"rect", "draw ____ @427x47", "sleep 1000, stored 1", "draw two @427x47",
                    "wait for shown frame", "sleep 17, stored 1", "draw ____ @427x47"}));
    EXPECT_EQ(file(), words + "[other]\r\n1=x\r\n[jun]\r\n1=2\r\n");
}

} // namespace
