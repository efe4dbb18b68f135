#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A colour value: red + 256 * green + 65536 * blue for a plain colour; 0x80000000 + n for the
// desktop's system colour n, looked up when the colour is applied.
using TColor = std::int32_t;

// A colour name (clRed, clBtnFace, ...; ASCII case ignored) or an integer in decimal or hex.
// Raises EConvertError "'%s' は整数ではありません" for anything else.
TColor StringToColor(std::string_view text);

// The decimal text of a number: "-" for a negative one, no leading zeros, no plus sign.
std::string IntToStr(std::int32_t value);
