#pragma once

#include "platform/core/Color.h"

#include <string_view>

// A colour name (clRed, clBtnFace, ...; ASCII case ignored) or an integer in decimal or hex.
// Raises EConvertError "'%s' は整数ではありません" for anything else.
TColor StringToColor(std::string_view text);
