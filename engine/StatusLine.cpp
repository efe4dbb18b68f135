#include "engine/StatusLine.h"

#include "platform/core/Formatting.h"
#include "platform/core/TextCodec.h"

namespace {

// The display font's sizes in points: the designed size for the clock and the uptime in slow
// ticks, large words in concentration mode.
constexpr int timeDisplaySize = 16;
constexpr int concentrationSize = 38;

void showTime(DisplayWindow &display, TickSpeed speed, const std::string &text)
{
    // Only the slow tick brings the words back to their designed size; fast ticks keep whatever
    // size the words had.
    if (speed == TickSpeed::Slow)
        display.setDisplayFontSize(timeDisplaySize);
    display.setStatusLine(text);
}

} // namespace

std::string clockText(const LocalDateTime &when)
{
    static const std::string pattern = text::cp932("yyyy'年'm'月'd'日' h'時'n'分's'秒'");
    return FormatDateTime(pattern, when);
}

std::string uptimeText(std::uint32_t milliseconds)
{
    static const std::string since = text::cp932("PC起動後 ");
    static const std::string hoursUnit = text::cp932("時間  ");
    static const std::string minutesElapsed = text::cp932("分経過");
    // Both figures from the one count, so an hour passing meanwhile cannot mix two readings.
    const std::uint32_t hours = milliseconds / 3600000u;
    const std::uint32_t minutes = milliseconds / 60000u - 60u * hours;
    return since + std::to_string(hours) + hoursUnit + std::to_string(minutes) + minutesElapsed;
}

void updateStatusLine(DisplayWindow &display, const DisplayModeButtons &modes, TickSpeed speed,
                      const TickServices &services)
{
    if (modes.clockChecked()) {
        showTime(display, speed, clockText(services.now()));
    } else if (modes.uptimeChecked()) {
        showTime(display, speed, uptimeText(services.tickCount()));
    } else if (modes.concentrationChecked()) {
        display.setStatusLine("");
        display.setDisplayFontSize(concentrationSize);
    }
}
