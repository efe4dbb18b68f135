// DrawTextA on a form's surface, read back from the screen: where the text ends, how "&" works,
// wrapping and clipping, and what the device context is set up with.
#include "platform/forms/Canvas.h"
#include "platform/forms/Form.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetColor(clWhite);
        form.Font()->SetName("IPAPGothic");
        form.Font()->SetHeight(-20);
        form.Font()->SetColor(clBlack);
        form.resize(300, 120);
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // What the text leaves on a freshly repainted window, as a mask of its ink.
    QImage inkOf(const char *text, int length = -1, TRect rect = {0, 0, 300, 120},
                 unsigned format = DT_WORDBREAK)
    {
        form.repaint();
        DrawTextA(form.Canvas()->Handle(), text, length, &rect, format);
        return screenInk();
    }
    // Everything on the window that is not its white background.
    QImage screenInk() const
    {
        const QImage shown = form.screen()->grabWindow(form.winId()).toImage();
        return shown.createMaskFromColor(QColor(Qt::white).rgb(), Qt::MaskOutColor)
            .convertToFormat(QImage::Format_Mono);
    }
    static std::string repeat(const std::string &text, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    }
    static QRect inkBounds(const QImage &mask)
    {
        QRect bounds;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.pixelIndex(x, y))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }
    static int inkCount(const QImage &mask)
    {
        int n = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                n += mask.pixelIndex(x, y);
        return n;
    }

    TForm form;
};

TEST_F(CanvasTest, TextEndsAtItsFirstNulOrAfterTheGivenLength)
{
    const QImage ab = inkOf("ab");
    ASSERT_GT(inkCount(ab), 0);
    EXPECT_EQ(inkOf("ab\0cd", -1), ab);
    EXPECT_EQ(inkOf("abcd", 2), ab);
}

TEST_F(CanvasTest, AmpersandUnderlinesTheNextCharacterAndIsNotDrawn)
{
    const QImage plain = inkOf("x");
    const QImage marked = inkOf("&x");
    EXPECT_GT(inkCount(marked), inkCount(plain)); // the underline
    EXPECT_EQ(inkBounds(marked).left(), inkBounds(plain).left()); // no "&" before the x
    EXPECT_GT(inkBounds(marked).bottom(), inkBounds(plain).bottom());
    // "&&" draws one ampersand, "&&&&" two of them.
    const int one = inkCount(inkOf("&&"));
    EXPECT_GT(one, 0);
    EXPECT_NEAR(inkCount(inkOf("&&&&")), 2 * one, one / 10.0);
    // A final "&" has nothing to mark and is not drawn.
    EXPECT_EQ(inkOf("ab&"), inkOf("ab"));
}

TEST_F(CanvasTest, BreaksBetweenWordsAndClipsToTheRectangle)
{
    const TRect rect {10, 10, 110, 60};
    const QRect inside(10, 10, 100, 50);
    const QRect secondLine(10, 33, 100, 27);
    const struct
    {
        const char *text;
        bool wraps;
    } cases[] = {
        {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", true},
        {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1",
         true}, // Japanese without blanks breaks between characters
        {"WWWWWWWWWWWWWWWWWWWWWWWW", false}, // one word wider than the rectangle is cut
        {"well-being-for-everyone", false}, // single-byte text breaks at blanks only,
        {"mirufeza/s/ss.dat/again", false}, // not after a hyphen or a slash
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QImage ink = inkOf(c.text, -1, rect);
        EXPECT_TRUE(inside.contains(inkBounds(ink)));
        EXPECT_EQ(inkCount(ink.copy(secondLine)) > 0, c.wraps);
        if (!c.wraps)
            EXPECT_GE(inkBounds(ink).right(), inside.right() - 1); // cut at the right edge
    }
    // Without DT_WORDBREAK everything stays on one line.
    EXPECT_EQ(inkCount(inkOf(cases[0].text, -1, rect, 0).copy(secondLine)), 0);
}

TEST_F(CanvasTest, BlanksFillTheirCellsOnEveryLineAndNothingBeyond)
{
    // 20 px IPAPGothic: "日", "■" and the ideographic space are 20 px wide, an ASCII space 5.4;
    // lines start 22 px apart. The window is 300 px wide, 15 full-width cells to a line.
    const struct
    {
        const char *name;
        std::string before, blank;
        std::vector<QRect> covered, kept;
    } cases[] = {
        {"ideographic spaces, broken between them",
         repeat("\x93\xFA", 30), // two full lines of 日
         repeat("\x81\x40", 18), // 15 cells, then 3 on the second line
         {{0, 0, 300, 22}, {0, 22, 58, 22}},
         {{62, 22, 238, 22}}},
        {"ASCII spaces",
         repeat("\x81\xA1", 6),
         repeat(" ", 10),
         {{0, 0, 52, 22}},
         {{56, 0, 64, 22}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRect rect {0, 0, 300, 120};
        form.repaint();
        const int wordHeight
            = DrawTextA(form.Canvas()->Handle(), c.before.c_str(), -1, &rect, DT_WORDBREAK);
        EXPECT_EQ(DrawTextA(form.Canvas()->Handle(), c.blank.c_str(), -1, &rect, DT_WORDBREAK),
                  wordHeight); // as many lines as the word, here
        const QImage ink = screenInk();
        for (const QRect &area : c.covered)
            EXPECT_EQ(inkCount(ink.copy(area)), 0) << area.x() << "," << area.y();
        for (const QRect &area : c.kept)
            EXPECT_GT(inkCount(ink.copy(area)), 0) << area.x() << "," << area.y();
    }
}

TEST_F(CanvasTest, HandleCarriesTheFormsFontAndColorsAsTheyAreNow)
{
    form.SetColor(clBtnFace);
    form.Font()->SetColor(clWindowText);
    HDC dc = form.Canvas()->Handle();
    EXPECT_EQ(dc->font.pixelSize(), 20);
    EXPECT_EQ(dc->backgroundColor, QGuiApplication::palette().color(QPalette::Button));

    const QPalette before = QGuiApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    QGuiApplication::setPalette(changed);
    EXPECT_EQ(form.Canvas()->Handle()->backgroundColor, QColor(1, 2, 3));
    QGuiApplication::setPalette(before);
}

TEST(CanvasOfAHiddenForm, IsHandedOutAndDrawsWithoutError)
{
    TForm hidden;
    HDC dc = hidden.Canvas()->Handle();
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(hidden.isVisible());
    TRect rect {0, 0, 100, 30};
    EXPECT_GT(DrawTextA(dc, "word", -1, &rect, DT_WORDBREAK), 0);
    EXPECT_FALSE(hidden.isVisible());
}

} // namespace
