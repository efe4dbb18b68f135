/*
 * Checks that toQColor finds each listed system colour in the application's current palette, and
 * that plain colours convert both ways with red in the lowest byte. The fixture installs a palette
 * of distinct colours before its test and puts the former one back afterwards, and a table names
 * the group and role each colour must come from. The plain colours do not depend on the palette,
 * so their test does without the fixture.
 */
#include "platform/drawing/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// A palette in which every role of every group has a colour of its own, so that a system colour
// looked up in the wrong role or group shows as a different colour.
QPalette paletteOfDistinctColors()
{
    QPalette palette;
    const QPalette::ColorGroup groups[]
        = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    for (int group = 0; group < 3; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // Red tells the role and green the group: Text, role 6, in Disabled, group 2, becomes
            // (60, 160, 7). Both products must stay within 255, or QColor would be invalid and the
            // colours no longer distinct.
            palette.setColor(groups[group], static_cast<QPalette::ColorRole>(role),
                             QColor(10 * role, 80 * group, 7));
        }
    }
    return palette;
}

class SystemColorsTest : public ::testing::Test
{
protected:
    void SetUp() override { QGuiApplication::setPalette(paletteOfDistinctColors()); }
    // The palette belongs to the whole application, so without this the tests that run later would
    // draw with the made-up colours.
    void TearDown() override { QGuiApplication::setPalette(m_before); }

private:
    // Initialised when the fixture is constructed, which is before SetUp replaces the palette, so
    // it holds the former one.
    QPalette m_before = QGuiApplication::palette();
};

TEST_F(SystemColorsTest, EverySystemColorIsItsRoleInTheCurrentPalette)
{
    struct Case
    {
        const char *name;
        TColor color;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    // Not every inactive colour comes from the Inactive group: the two inactive captions do, but
    // clInactiveCaptionText shares the Disabled group's Text with clGrayText. The numbers 25 and
    // 31, which have no name here, give WindowText.
    const Case cases[] = {
        {"clScrollBar", clScrollBar, QPalette::Active, QPalette::Mid},
        {"clBackground", clBackground, QPalette::Active, QPalette::Dark},
        {"clActiveCaption", clActiveCaption, QPalette::Active, QPalette::Highlight},
        {"clInactiveCaption", clInactiveCaption, QPalette::Inactive, QPalette::Highlight},
        {"clMenu", clMenu, QPalette::Active, QPalette::Button},
        {"clWindow", clWindow, QPalette::Active, QPalette::Base},
        {"clWindowFrame", clWindowFrame, QPalette::Active, QPalette::Shadow},
        {"clMenuText", clMenuText, QPalette::Active, QPalette::ButtonText},
        {"clWindowText", clWindowText, QPalette::Active, QPalette::ButtonText},
        {"clCaptionText", clCaptionText, QPalette::Active, QPalette::HighlightedText},
        {"clActiveBorder", clActiveBorder, QPalette::Active, QPalette::Window},
        {"clInactiveBorder", clInactiveBorder, QPalette::Active, QPalette::Window},
        {"clAppWorkSpace", clAppWorkSpace, QPalette::Active, QPalette::Window},
        {"clHighlight", clHighlight, QPalette::Active, QPalette::Highlight},
        {"clHighlightText", clHighlightText, QPalette::Active, QPalette::HighlightedText},
        {"clBtnFace", clBtnFace, QPalette::Active, QPalette::Button},
        {"clBtnShadow", clBtnShadow, QPalette::Active, QPalette::Dark},
        {"clGrayText", clGrayText, QPalette::Disabled, QPalette::Text},
        {"clBtnText", clBtnText, QPalette::Active, QPalette::ButtonText},
        {"clInactiveCaptionText", clInactiveCaptionText, QPalette::Disabled, QPalette::Text},
        {"clBtnHighlight", clBtnHighlight, QPalette::Active, QPalette::Light},
        {"cl3DDkShadow", cl3DDkShadow, QPalette::Active, QPalette::Shadow},
        {"cl3DLight", cl3DLight, QPalette::Active, QPalette::Midlight},
        {"clInfoText", clInfoText, QPalette::Active, QPalette::ToolTipText},
        {"clInfoBk", clInfoBk, QPalette::Active, QPalette::ToolTipBase},
        {"number 25, unnamed", clSystemColor + 25, QPalette::Active, QPalette::WindowText},
        {"clHotLight", clHotLight, QPalette::Active, QPalette::Link},
        {"clGradientActiveCaption", clGradientActiveCaption, QPalette::Active, QPalette::Highlight},
        {"clGradientInactiveCaption", clGradientInactiveCaption, QPalette::Inactive,
         QPalette::Highlight},
        {"clMenuHighlight", clMenuHighlight, QPalette::Active, QPalette::Highlight},
        {"clMenuBar", clMenuBar, QPalette::Active, QPalette::Button},
        {"number 31, past the last", clSystemColor + 31, QPalette::Active, QPalette::WindowText},
    };
    const QPalette palette = QGuiApplication::palette();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Names have the form #rrggbb, so a failure prints readable colours that lead back to a
        // role and group: clGrayText must give #3ca007, which is 60, 160, 7.
        EXPECT_EQ(toQColor(c.color).name().toStdString(),
                  palette.color(c.group, c.role).name().toStdString());
    }
}

TEST(PlainColors, KeepRedInTheLowestByteBothWays)
{
    // The bytes run the other way round from #rrggbb: in 0x563412 the lowest byte, 0x12, is red,
    // 0x34 is green and 0x56 is blue.
    EXPECT_EQ(toQColor(0x563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(fromQColor(QColor(0x12, 0x34, 0x56, 0x80)), 0x563412); // transparency is no colour
    EXPECT_EQ(toQColor(clNone), QColor(Qt::white)); // a top byte other than a system colour's
}

} // namespace
