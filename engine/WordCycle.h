#pragma once

#include "engine/DisplayWindow.h"

class TIniFile;

enum class TickSpeed { Slow, Fast };

// The first half of every tick: covers the last word with the blank slot, draws the word slot that
// is due at the same place and stores which slot it drew. A cycle position other than exactly
// "3", "1" or "2" leaves everything as it is.
void runWordCycle(TIniFile &ini, DisplayWindow &display, TickSpeed speed,
                  const TickServices &services);
