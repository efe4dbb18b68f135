#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <vector>

// How the drawn frame looks on a desktop: the desktop's choices as it publishes them (its colour
// scheme, title-bar font and the order of the title bar's buttons) and what follows from them:
// the frame's colours, the title's font and the side each box goes on. Plain values and pure
// functions; the choices are read by DesktopFrameSettings.
namespace frame {

// What the desktop publishes, as it publishes it; GNOME's defaults where nothing answers.
struct DesktopChoices
{
    enum class Scheme { NoPreference, PreferDark, PreferLight };
    Scheme scheme = Scheme::NoPreference;
    QString titleFont
        = QStringLiteral("Cantarell Bold 11"); // a font description: family, styles, size
    QString buttonLayout = QStringLiteral("appmenu:close"); // "left,items:right,items"
    QString gtkTheme = QStringLiteral("Adwaita"); // GTK 3 programs follow a "-dark" theme

    bool operator==(const DesktopChoices &) const = default;
};

// The colours of a frame, light or dark, for a window that has the focus or not.
struct Palette
{
    QColor faceTop; // the title bar's face, a gradient from top to bottom
    QColor faceBottom;
    QColor highlight; // the row under the window's top edge
    QColor separator; // the line between the title bar and the client area
    QColor outline; // the window's edge, over what lies behind the window
    QColor ink; // the title and the boxes' glyphs
    QColor boxHover; // a box's round face under the pointer
    QColor boxPressed;
};

Palette palette(bool dark, bool active);

// Whether the desktop's windows are dark: its colour scheme prefers dark, or its GTK theme is a
// dark one (the older way, which GTK 3 programs follow whatever the scheme says).
bool isDark(const DesktopChoices &choices);

// The desktop's title-bar font: its families, weight, slant and size (points, or pixels with
// "px"), on top of the application font for whatever the description leaves out.
QFont titleFont(const QString &description, const QFont &base);

enum class Box { Minimize, Close };

// Where a window's boxes go: on the left edge in reading order, and on the right edge in reading
// order. Each box the window has is placed once: where the layout names it, and a box the layout
// does not name goes beside the close box, on its inner side (both on the right when the layout
// names neither).
struct BoxPlaces
{
    std::vector<Box> left;
    std::vector<Box> right;

    bool operator==(const BoxPlaces &) const = default;
};

BoxPlaces placeBoxes(const QString &buttonLayout, bool minimize, bool close);

} // namespace frame
