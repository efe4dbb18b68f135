#include "engine/WordCycle.h"

#include "settings/IniFile.h"

#include <optional>

namespace {

struct Step
{
    const char *wordKey; // the word slot that is due
    const char *next; // the cycle position stored after drawing it
};

// The position names the slot drawn last. It is read afresh for each comparison, as the tick always
// did, so a file changed by someone else between two reads is seen at once.
std::optional<Step> dueStep(const TIniFile &settings)
{
    if (settings.ReadString("jun", "1", "0") == "3")
        return Step {"1", "1"};
    if (settings.ReadString("jun", "1", "0") == "1")
        return Step {"2", "2"};
    if (settings.ReadString("jun", "1", "0") == "2")
        return Step {"3", "3"};
    return std::nullopt;
}

} // namespace

void runWordCycle(TIniFile &settings, DisplayWindow &display, TickSpeed speed,
                  const TickServices &services)
{
    const std::optional<Step> step = dueStep(settings);
    if (!step)
        return;

    // Both drawings go into the same rectangle, even if the window is resized during the pause.
    const TRect rect = display.ClientRect();
    const std::string blank = settings.ReadString("moji", "4", "0");
    display.drawText(blank, rect);
    if (speed == TickSpeed::Slow) {
        display.drawText(settings.ReadString("moji", step->wordKey, "0"), rect);
        settings.WriteString("jun", "1", step->next);
        return;
    }

    // The blank stays a full second before the word flashes. The new position is known already:
    // its write does its waiting for the disk now, inside the second, so that after the word
    // only a rename is left, however slow the disk.
    const std::uint32_t pauseStart = services.tickCount();
    TIniFile::PreparedWrite position = settings.prepareWriteString("jun", "1", step->next);
    // Both readings are whole milliseconds, cut down: a count of n may stand for anything more
    // than n - 1. Only what surely passed is taken off, so the word never comes early.
    const std::uint32_t spent = services.tickCount() - pauseStart;
    const std::uint32_t surelySpent = spent > 0 ? spent - 1 : 0;
    if (surelySpent < 1000)
        services.sleep(1000 - surelySpent);
    display.drawText(settings.ReadString("moji", step->wordKey, "0"), rect);
    // The fast word stays until the screen has shown it once, or, where the window system does
    // not say when, one refresh. Then the blank covers it at once: the rename of the position and
    // the next tick's reading would otherwise hold the word into the following refresh. The
    // next tick draws the same blank again, which changes nothing on the screen.
    if (!display.waitForShownFrame())
        services.sleep(display.refreshIntervalMs());
    display.drawText(blank, rect);
    position.commit(); // stored after the word, as in the slow tick; a failure raises here
}
