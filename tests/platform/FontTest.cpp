// Font sizes in points against character heights, and the change-only setters.
#include "platform/Font.h"

#include <gtest/gtest.h>

TEST(Font, SizeInPointsIsTheHeightAtTheScreensPixelsPerInch)
{
    ASSERT_EQ(TFont::pixelsPerInch(), 96); // the offscreen screen
    TFont font;
    const std::pair<int, int> cases[] = {{16, -21}, {38, -51}, {9, -12}};
    for (const auto &[points, height] : cases) {
        font.SetSize(points);
        EXPECT_EQ(font.Height(), height);
        EXPECT_EQ(font.Size(), points);
    }
}

TEST(Font, OnlyAChangeIsReported)
{
    TFont font;
    font.SetHeight(-21);
    font.SetColor(0xFF);
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    font.SetSize(16); // -21 again
    font.SetHeight(-21);
    font.SetColor(0xFF);
    font.SetBold(false);
    EXPECT_EQ(changes, 0);
    font.SetSize(38);
    font.SetColor(0xFE);
    EXPECT_EQ(changes, 2);
}
