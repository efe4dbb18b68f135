#pragma once

#include <cstdint>

// A local date and time, broken down as the clock text needs it.
struct LocalDateTime
{
    int year = 0;
    int month = 1; // 1 to 12
    int day = 1; // 1 to 31
    int hour = 0; // 0 to 23
    int minute = 0;
    int second = 0;
};

// The current local date and time.
LocalDateTime Now();

// Milliseconds since the system started, time suspended included, as an unsigned 32-bit count
// that wraps to 0 after 2^32 ms.
std::uint32_t GetTickCount();

// Blocks the calling thread; processes no events.
void Sleep(std::uint32_t milliseconds);
