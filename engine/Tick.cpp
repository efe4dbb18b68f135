#include "engine/Tick.h"

#include "engine/StatusLine.h"
#include "engine/WordCycle.h"
#include "settings/IniFile.h"
#include "settings/SettingsPath.h"

namespace {

void runTick(DisplayWindow &display, const DisplayModeButtons &modes, TickSpeed speed,
             const TickServices &services)
{
    // One settings object per tick, gone however the tick ends. An error in the word cycle (a
    // failed write, no drawing surface) ends the tick before the status line.
    TIniFile ini(settings::settingsFilePath());
    runWordCycle(ini, display, speed, services);
    updateStatusLine(display, modes, speed, services);
}

} // namespace

void slowTick(DisplayWindow &display, const DisplayModeButtons &modes, const TickServices &services)
{
    runTick(display, modes, TickSpeed::Slow, services);
}

void fastTick(DisplayWindow &display, const DisplayModeButtons &modes, const TickServices &services)
{
    runTick(display, modes, TickSpeed::Fast, services);
}
