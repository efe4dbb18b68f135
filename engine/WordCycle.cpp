#include "engine/WordCycle.h"

#include "settings/IniFile.h"
#include "settings/SettingsEntries.h"

#include <optional>
#include <string_view>

using namespace settings; // the entries' names

namespace {

// How long the fast tick's blank stands before the word flashes.
constexpr std::uint32_t fastBlankMs = 1000;

struct Step
{
    std::string_view wordKey; // the word slot that is due
    std::string_view next; // the cycle position stored after drawing it
};

// The position names the slot drawn last. It is read afresh for each comparison, as the tick always
// did, so a file changed by someone else between two reads is seen at once.
std::optional<Step> dueStep(const TIniFile &ini)
{
    if (ini.ReadString(positionSection, positionKey, entryDefault) == thirdWordKey)
        return Step {firstWordKey, firstWordKey};
    if (ini.ReadString(positionSection, positionKey, entryDefault) == firstWordKey)
        return Step {secondWordKey, secondWordKey};
    if (ini.ReadString(positionSection, positionKey, entryDefault) == secondWordKey)
        return Step {thirdWordKey, thirdWordKey};
    return std::nullopt;
}

} // namespace

void runWordCycle(TIniFile &ini, DisplayWindow &display, TickSpeed speed,
                  const TickServices &services)
{
    const std::optional<Step> step = dueStep(ini);
    if (!step)
        return;

    // Every drawing of the tick goes into the same rectangle, even if the window is resized
    // during the pause.
    const TRect rect = display.clientRect();
    const std::string blank = ini.ReadString(wordsSection, blankKey, entryDefault);
    display.drawText(blank, rect);
    if (speed == TickSpeed::Slow) {
        display.drawText(ini.ReadString(wordsSection, step->wordKey, entryDefault), rect);
        ini.WriteString(positionSection, positionKey, step->next);
        return;
    }

    // The blank stays a full second before the word flashes. The new position is known already:
    // its write does its waiting for the disk now, inside the second, so that after the word
    // only a rename is left, however slow the disk.
    const std::uint32_t pauseStart = services.tickCount();
    TIniFile::PreparedWrite position
        = ini.prepareWriteString(positionSection, positionKey, step->next);
    // Both readings are whole milliseconds, cut down: a count of n may stand for anything more
    // than n - 1. Only what surely passed is taken off, so the word never comes early.
    const std::uint32_t spent = services.tickCount() - pauseStart;
    const std::uint32_t surelySpent = spent > 0 ? spent - 1 : 0;
    if (surelySpent < fastBlankMs)
        services.sleep(fastBlankMs - surelySpent);
    display.drawText(ini.ReadString(wordsSection, step->wordKey, entryDefault), rect);
    // The fast word stays until the screen has shown it once, or, where the window system does
    // not say when, one refresh. Then the blank covers it at once: the rename of the position and
    // the next tick's reading would otherwise hold the word into the following refresh. The
    // next tick draws the same blank again, which changes nothing on the screen.
    if (!display.waitForShownFrame())
        services.sleep(display.refreshIntervalMs());
    display.drawText(blank, rect);
    position.commit(); // stored after the word, as in the slow tick; a failure raises here
}
