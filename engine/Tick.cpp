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
    TIniFile settings(settings::settingsFilePath());
    RunWordCycle(settings, display, speed, services);
    UpdateStatusLine(display, modes, speed, services);
}

} // namespace

void SlowTick(DisplayWindow &display, const DisplayModeButtons &modes, const TickServices &services)
{
    runTick(display, modes, TickSpeed::Slow, services);
}

void FastTick(DisplayWindow &display, const DisplayModeButtons &modes, const TickServices &services)
{
    runTick(display, modes, TickSpeed::Fast, services);
}
