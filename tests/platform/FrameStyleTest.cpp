// What the drawn frame takes from the desktop's choices: the side each of a window's boxes goes
// on, and the title font a font description names.
#include "platform/frame/FrameStyle.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

using frame::Box;
using frame::BoxPlaces;

struct LayoutCase
{
    const char *layout;
    bool minimize;
    bool close;
    BoxPlaces places;
};

TEST(FrameStyleTest, PlacesEachBoxTheWindowHasOnceOnTheSideTheLayoutGivesIt)
{
    const LayoutCase cases[] = {
        // GNOME's default names no minimise: it goes beside the close box.
        {"appmenu:close", true, true, {{}, {Box::Minimize, Box::Close}}},
        {":minimize,maximize,close", true, true, {{}, {Box::Minimize, Box::Close}}},
        {"close,minimize:", true, true, {{Box::Close, Box::Minimize}, {}}},
        {"close:appmenu", true, true, {{Box::Close, Box::Minimize}, {}}},
        {"minimize:close", true, true, {{Box::Minimize}, {Box::Close}}},
        {"close,maximize:minimize", true, true, {{Box::Close}, {Box::Minimize}}},
        {" close , minimize :", true, true, {{Box::Close, Box::Minimize}, {}}},
        {"close:close", true, true, {{Box::Close, Box::Minimize}, {}}},
        // A window without the boxes gets none, whatever the layout names.
        {"close,minimize:", false, false, {{}, {}}},
        {"appmenu:minimize,close", false, true, {{}, {Box::Close}}},
        // A layout naming neither, or nothing at all: the right side.
        {"appmenu:", true, true, {{}, {Box::Minimize, Box::Close}}},
        {"", true, true, {{}, {Box::Minimize, Box::Close}}},
        {"garbage", true, false, {{}, {Box::Minimize}}},
    };
    for (const LayoutCase &c : cases) {
        EXPECT_EQ(frame::placeBoxes(QString::fromLatin1(c.layout), c.minimize, c.close), c.places)
            << '"' << c.layout << "\" minimize " << c.minimize << " close " << c.close;
    }
}

struct FontCase
{
    const char *description;
    QStringList families;
    QFont::Weight weight;
    QFont::Style style;
    double points; // 0: the size is in pixels
    int pixels;
};

TEST(FrameStyleTest, ReadsTheTitleFontFromItsDescription)
{
    QFont base(QStringLiteral("Base Family"));
    base.setPointSizeF(9);
    const FontCase cases[] = {
        {"Cantarell Bold 11", {"Cantarell"}, QFont::Bold, QFont::StyleNormal, 11, 0},
        {"Noto Sans, DejaVu Sans Semi-Bold Italic 10.5",
         {"Noto Sans", "DejaVu Sans"},
         QFont::DemiBold,
         QFont::StyleItalic,
         10.5,
         0},
        {"DejaVu Sans Condensed Oblique 14px",
         {"DejaVu Sans"},
         QFont::Bold,
         QFont::StyleOblique,
         0,
         14},
        {"Ubuntu Medium 12", {"Ubuntu"}, QFont::Medium, QFont::StyleNormal, 12, 0},
        // The title is bold unless the description says otherwise.
        {"Sans Regular 11", {"Sans"}, QFont::Normal, QFont::StyleNormal, 11, 0},
        {"Sans 11", {"Sans"}, QFont::Bold, QFont::StyleNormal, 11, 0},
        // What is left out comes from the application font.
        {"Black 11", {"Base Family"}, QFont::Black, QFont::StyleNormal, 11, 0},
        {"Cantarell", {"Cantarell"}, QFont::Bold, QFont::StyleNormal, 9, 0},
        {"Bold 13", {"Base Family"}, QFont::Bold, QFont::StyleNormal, 13, 0},
        {"", {"Base Family"}, QFont::Bold, QFont::StyleNormal, 9, 0},
    };
    for (const FontCase &c : cases) {
        const QFont font = frame::titleFont(QString::fromLatin1(c.description), base);
        EXPECT_EQ(font.families(), c.families) << c.description;
        EXPECT_EQ(font.weight(), c.weight) << c.description;
        EXPECT_EQ(font.style(), c.style) << c.description;
        if (c.points > 0)
            EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points) << c.description;
        else
            EXPECT_EQ(font.pixelSize(), c.pixels) << c.description;
    }
}

TEST(FrameStyleTest, IsDarkWhenTheSchemeOrTheGtkThemeSaysSo)
{
    using Scheme = frame::DesktopChoices::Scheme;
    const struct
    {
        Scheme scheme;
        const char *theme;
        bool dark;
    } cases[] = {
        {Scheme::NoPreference, "Adwaita", false},    {Scheme::PreferLight, "Adwaita", false},
        {Scheme::PreferDark, "Adwaita", true},       {Scheme::NoPreference, "Adwaita-dark", true},
        {Scheme::PreferLight, "Adwaita-Dark", true}, {Scheme::NoPreference, "Adwaita:dark", true},
        {Scheme::NoPreference, "Darkness", false},
    };
    for (const auto &c : cases) {
        frame::DesktopChoices choices;
        choices.scheme = c.scheme;
        choices.gtkTheme = QString::fromLatin1(c.theme);
        EXPECT_EQ(frame::isDark(choices), c.dark) << c.theme << ' ' << static_cast<int>(c.scheme);
    }
}

} // namespace
