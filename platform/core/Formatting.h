#pragma once

#include "platform/core/SystemClock.h"

#include <cstdint>
#include <string>
#include <string_view>

// Formats with the tokens the program's clock pattern uses: yyyy (four-digit year), m, d, h, n, s
// (month, day, hour 0-23, minute, second, without leading zeros) and text in single quotes, copied
// without the quotes. Other characters stand for themselves. Pattern and result are code page 932.
std::string FormatDateTime(std::string_view pattern, const LocalDateTime &when);

// The decimal text of a number: "-" for a negative one, no leading zeros, no plus sign.
std::string IntToStr(std::int32_t value);
