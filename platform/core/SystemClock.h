#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Formats with the tokens the program's clock pattern uses: yyyy (four-digit year), m, d, h, n, s
// (month, day, hour 0-23, minute, second, without leading zeros) and text in single quotes, copied
// without the quotes. Other characters stand for themselves. Pattern and result are code page 932.
std::string FormatDateTime(std::string_view pattern, const TDateTime &when);

// Milliseconds since the system started, time suspended included, as an unsigned 32-bit count
// that wraps to 0 after 2^32 ms.
std::uint32_t GetTickCount();

// Blocks the calling thread; processes no events.
void Sleep(std::uint32_t milliseconds);
