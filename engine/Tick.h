#pragma once

#include "engine/DisplayWindow.h"

// The slow tick: the word cycle without pause, then the status line.
void slowTick(DisplayWindow &display, const DisplayModeButtons &modes,
              const TickServices &services = {});

// The fast tick: the word cycle with a one-second pause between blank and word, then the
// status line.
void fastTick(DisplayWindow &display, const DisplayModeButtons &modes,
              const TickServices &services = {});
