#pragma once

#include "settings/StringToColor.h"

#include <span>
#include <string_view>

namespace settings {

struct ColourName
{
    std::string_view name;
    TColor value;
};

// The 52 colour names that StringToColor knows, with their values.
std::span<const ColourName> colourNames();

} // namespace settings
