#include "settings/ColorNames.h"

#include <array>

namespace settings {
namespace {

constexpr TColor systemColour(int n)
{
    return static_cast<TColor>(0x80000000u + static_cast<unsigned>(n));
}

constexpr std::array<ColourName, 52> names {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", systemColour(0)},
    {"clBackground", systemColour(1)},
    {"clActiveCaption", systemColour(2)},
    {"clInactiveCaption", systemColour(3)},
    {"clMenu", systemColour(4)},
    {"clWindow", systemColour(5)},
    {"clWindowFrame", systemColour(6)},
    {"clMenuText", systemColour(7)},
    {"clWindowText", systemColour(8)},
    {"clCaptionText", systemColour(9)},
    {"clActiveBorder", systemColour(10)},
    {"clInactiveBorder", systemColour(11)},
    {"clAppWorkSpace", systemColour(12)},
    {"clHighlight", systemColour(13)},
    {"clHighlightText", systemColour(14)},
    {"clBtnFace", systemColour(15)},
    {"clBtnShadow", systemColour(16)},
    {"clGrayText", systemColour(17)},
    {"clBtnText", systemColour(18)},
    {"clInactiveCaptionText", systemColour(19)},
    {"clBtnHighlight", systemColour(20)},
    {"cl3DDkShadow", systemColour(21)},
    {"cl3DLight", systemColour(22)},
    {"clInfoText", systemColour(23)},
    {"clInfoBk", systemColour(24)},
    // System colour 25 has no name.
    {"clHotLight", systemColour(26)},
    {"clGradientActiveCaption", systemColour(27)},
    {"clGradientInactiveCaption", systemColour(28)},
    {"clMenuHighlight", systemColour(29)},
    {"clMenuBar", systemColour(30)},
}};

} // namespace

std::span<const ColourName> colourNames()
{
    return names;
}

} // namespace settings
