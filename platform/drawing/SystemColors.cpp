#include "platform/drawing/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// `color` is one of the system colours of Color.h; any other number (25 has no name) is the text
// colour.
QColor systemColor(TColor color)
{
    const QPalette palette = QGuiApplication::palette();
    switch (color) {
    case clScrollBar:
        return palette.color(QPalette::Mid);
    case clBackground: // the desktop
    case clBtnShadow:
        return palette.color(QPalette::Dark);
    case clActiveCaption:
    case clHighlight:
    case clGradientActiveCaption:
    case clMenuHighlight:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case clInactiveCaption:
    case clGradientInactiveCaption:
        return palette.color(QPalette::Inactive, QPalette::Highlight);
    case clMenu:
    case clBtnFace:
    case clMenuBar:
        return palette.color(QPalette::Button);
    case clWindow:
        return palette.color(QPalette::Base);
    case clWindowFrame:
    case cl3DDkShadow:
        return palette.color(QPalette::Shadow);
    case clMenuText:
    case clWindowText:
    case clBtnText:
        return palette.color(QPalette::ButtonText);
    case clCaptionText:
    case clHighlightText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case clActiveBorder:
    case clInactiveBorder:
    case clAppWorkSpace:
        return palette.color(QPalette::Window);
    case clGrayText:
    case clInactiveCaptionText:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case clBtnHighlight:
        return palette.color(QPalette::Light);
    case cl3DLight:
        return palette.color(QPalette::Midlight);
    case clInfoText:
        return palette.color(QPalette::ToolTipText);
    case clInfoBk:
        return palette.color(QPalette::ToolTipBase);
    case clHotLight:
        return palette.color(QPalette::Link);
    default:
        return palette.color(QPalette::WindowText);
    }
}

} // namespace

QColor toQColor(TColor color)
{
    const auto bits = static_cast<std::uint32_t>(color);
    if (isSystemColor(color)) // its number is the lowest byte
        return systemColor(clSystemColor + static_cast<TColor>(bits & 0xFFu));
    // A plain colour keeps red in the lowest byte; whatever stands in the top byte is not a colour.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

TColor fromQColor(const QColor &color)
{
    return color.red() + 256 * color.green() + 65536 * color.blue();
}
