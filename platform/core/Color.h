#pragma once

#include <cstdint>

// A colour value: red + 256 * green + 65536 * blue for a plain colour; 0x80000000 + n for the
// desktop's system colour n, looked up when the colour is applied.
using TColor = std::int32_t;
