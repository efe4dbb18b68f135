#pragma once

#include "engine/DisplayWindow.h"
#include "engine/WordCycle.h"

#include <cstdint>
#include <string>

// The second half of every tick: the label shows the clock, the uptime or nothing, depending on
// the first checked display-mode button, and the display font gets its size for the next words.
void updateStatusLine(DisplayWindow &display, const DisplayModeButtons &modes, TickSpeed speed,
                      const TickServices &services);

// "2005年5月2日 9時5分7秒", code page 932.
std::string clockText(const LocalDateTime &when);

// "PC起動後 2時間  5分経過" for 7 530 000 ms, code page 932.
std::string uptimeText(std::uint32_t milliseconds);
