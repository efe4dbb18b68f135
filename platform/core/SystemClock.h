#pragma once

#include <cstdint>

// A local date and time, broken down as the clock text needs it.
struct TDateTime
{
    int Year = 0;
    int Month = 1; // 1 to 12
    int Day = 1; // 1 to 31
    int Hour = 0; // 0 to 23
    int Minute = 0;
    int Second = 0;
};

// The current local date and time.
TDateTime Now();

// Milliseconds since the system started, time suspended included, as an unsigned 32-bit count
// that wraps to 0 after 2^32 ms.
std::uint32_t GetTickCount();

// Blocks the calling thread; processes no events.
void Sleep(std::uint32_t milliseconds);
