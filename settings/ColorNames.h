#pragma once

#include "settings/StringToColor.h"

#include <span>
#include <string_view>

namespace settings {

struct ColorName
{
    std::string_view name;
    TColor value;
};

// The 52 colour names that StringToColor knows, with their values.
std::span<const ColorName> colorNames();

} // namespace settings
