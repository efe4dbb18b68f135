// Font sizes in points against character heights, and the change-only setters.
#include "platform/forms/Font.h"

#include <gtest/gtest.h>

TEST(Font, SizeInPointsIsTheHeightAtTheScreensPixelsPerInch)
{
    ASSERT_EQ(TFont::pixelsPerInch(), 96); // the offscreen screen
    TFont font;
    // Points become pixels as points * 96 / 72, rounded, and the height is negative: 16 gives
    // 21.33, so -21, and 38 gives 50.67, so -51. Reading back rounds too: 21 * 72 / 96 is 15.75,
    // so 16.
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
    // Attached only after the first height and colour are set, so that those two changes are not
    // counted.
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

TEST(Font, TheFaceQtDrawsFollowsEveryChangeOfNameHeightAndStyle)
{
    TFont font;
    font.SetName("IPAPGothic");
    font.SetHeight(-12);
    EXPECT_EQ(font.toQFont().family(), "IPAPGothic");
    EXPECT_EQ(font.toQFont().pixelSize(), 12);
    font.SetHeight(-29);
    // The face was already read at height -12, so one kept from that call without being renewed
    // would still say 12.
    EXPECT_EQ(font.toQFont().pixelSize(), 29);
    font.SetBold(true);
    EXPECT_TRUE(font.toQFont().bold());
    font.SetName("IPAPMincho");
    EXPECT_EQ(font.toQFont().family(), "IPAPMincho");
    font.SetColor(0xFF); // not part of the face
    EXPECT_EQ(font.toQFont().pixelSize(), 29);
    TFont copy = font;
    EXPECT_EQ(copy.toQFont(), font.toQFont());
}
