#include "platform/drawing/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QColor systemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0:
        return palette.color(QPalette::Mid); // scroll bar
    case 1:
        return palette.color(QPalette::Dark); // desktop background
    case 2: // active caption
    case 13: // highlight
    case 27:
    case 29:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 3:
    case 28:
        return palette.color(QPalette::Inactive, QPalette::Highlight);
    case 4: // menu
    case 15: // button face
    case 30:
        return palette.color(QPalette::Button);
    case 5:
        return palette.color(QPalette::Base); // window
    case 6: // window frame
    case 21:
        return palette.color(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
    case 18:
        return palette.color(QPalette::ButtonText);
    case 9: // caption text
    case 14:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 10:
    case 11:
    case 12:
        return palette.color(QPalette::Window);
    case 16:
        return palette.color(QPalette::Dark); // button shadow
    case 17:
    case 19:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 20:
        return palette.color(QPalette::Light); // button highlight
    case 22:
        return palette.color(QPalette::Midlight);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    case 26:
        return palette.color(QPalette::Link);
    default:
        return palette.color(QPalette::WindowText);
    }
}

} // namespace

QColor toQColor(TColor color)
{
    const auto bits = static_cast<std::uint32_t>(color);
    if (isSystemColor(color))
        return systemColor(static_cast<int>(bits & 0xFFu));
    // A plain colour keeps red in the lowest byte; whatever stands in the top byte is not a colour.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}
