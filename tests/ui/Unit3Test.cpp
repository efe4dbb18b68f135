// The display window as a real widget on the offscreen platform: its layout, FormCreate's colours,
// and the words drawn straight onto its surface, read back from the screen.
#include "TempFolder.h"

#include "engine/Tick.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "platform/drawing/InvalidateRect.h"
#include "settings/SettingsPath.h"
#include "ui/Unit3.h"

#include <QFontInfo>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr TColor red = 0x0000FF;
constexpr TColor blue = 0xFF0000;

struct NoneChecked : DisplayModeButtons
{
    bool clockChecked() const override { return false; }
    bool uptimeChecked() const override { return false; }
    bool concentrationChecked() const override { return false; }
};

class Unit3Test : public ::testing::Test
{
protected:
    void SetUp() override { settings::setExecutableFolderForTests(folder.path()); }
    void TearDown() override
    {
        Form3 = nullptr;
        window.reset();
        settings::setExecutableFolderForTests("");
    }

    // Built as the application object builds it: Form3 names the window when FormCreate runs.
    TForm3 &create()
    {
        window = std::make_unique<TForm3>();
        Form3 = window.get();
        return *window;
    }
    TForm3 &createShown(const std::string &ini)
    {
        folder.write("s/ss.dat", ini);
        create().OnCreate();
        window->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return *window;
    }
    // Lets the window handle what is pending, repaints included.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // What the screen shows of the client area.
    QImage screen() const
    {
        return window->screen()
            ->grabWindow(window->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static int count(const QImage &image, const QRect &area, QColor color)
    {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += image.pixelColor(x, y) == color;
        return found;
    }
    int redIn(const QRect &area) const { return count(screen(), area, Qt::red); }
    void draw(const char *utf8) { window->drawText(text::cp932(utf8), window->clientRect()); }

    TempFolder folder;
    std::unique_ptr<TForm3> window;
    // White window, red words, blue status line.
    const std::string colors
        = "[iroH]\r\n1=16777215\r\n[iroM]\r\n1=255\r\n[iroJ]\r\n1=16711680\r\n";
    const QRect firstLine {0, 0, 200, 20}; // where a drawn word lands, clear of the status line
};

TEST_F(Unit3Test, IsBuiltHiddenWithTheLayoutsProperties)
{
    TForm3 &form = create();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Caption(), text::cp932("サブリミナル実行中"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("サブリミナル実行中"));
    EXPECT_EQ(form.Color(), clWhite);
    EXPECT_EQ(form.BorderStyle(), bsSizeable);
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags
                 & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                    | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(form.Font()->Name(), text::cp932("HG行書体"));
    EXPECT_EQ(form.Font()->Height(), -21);
    EXPECT_EQ(form.Font()->Size(), 16);
    EXPECT_TRUE(form.Font()->Bold());
    EXPECT_EQ(form.Font()->Charset(), SHIFTJIS_CHARSET);
    EXPECT_EQ(form.Font()->Color(), clWindowText);
    EXPECT_EQ(QFontInfo(form.Font()->toQFont()).family(), "AoyagiKouzanFontT");

    TLabel *label = form.findChild<TLabel *>("Label1");
    ASSERT_EQ(label, form.Label1);
    EXPECT_EQ(label->pos(), QPoint(16, 24));
    EXPECT_EQ(label->Caption(), "");
    EXPECT_GT(label->width(), 0); // an empty status line takes the size of one blank
    EXPECT_FALSE(label->ParentFont());
    EXPECT_EQ(label->Font()->Name(), text::cp932("ＭＳ Ｐ明朝"));
    EXPECT_EQ(label->Font()->Height(), -29);
    EXPECT_TRUE(label->Font()->Bold());
    EXPECT_EQ(label->Font()->Color(), clWindowText);
    EXPECT_EQ(QFontInfo(label->Font()->toQFont()).family(), "IPAPMincho");
}

TEST_F(Unit3Test, FrameSitsAtItsPlaceWithTheOuterSizeAndLimits)
{
    TForm3 &form = createShown(colors);
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(frame.topLeft(), QPoint(479, 124));
    EXPECT_EQ(frame.size(), QSize(443, 86));
    const QSize border = frame.size() - form.size();
    EXPECT_EQ(form.minimumSize() + border, QSize(443, 86));
    EXPECT_EQ(form.maximumWidth() + border.width(), 990);
    EXPECT_EQ(form.maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(form.clientRect(), (TRect {0, 0, form.width(), form.height()}));
}

struct ColorCase
{
    const char *name;
    const char *ini; // nullptr: no settings file
    TColor background, words, statusLine;
    const char *error; // nullptr: none
};

class FormCreateColors : public Unit3Test, public ::testing::WithParamInterface<ColorCase>
{
};

TEST_P(FormCreateColors, AppliesInOrderUpToTheFirstBadText)
{
    const ColorCase &c = GetParam();
    if (c.ini)
        folder.write("s/ss.dat", c.ini);
    TForm3 &form = create();
    // Every opening of the settings file while FormCreate runs: all three colours are read
    // before the first of them is converted, so a bad one does not spare the later reads.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // (Closes are watched too: the kernel merges an event into the same one just before it.)
    ASSERT_GE(::inotify_add_watch(watch, (folder.path() + "s").c_str(), IN_OPEN | IN_CLOSE), 0);
    const auto opened = [watch] {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                count += (event->mask & IN_OPEN) && event->len
                    && std::string(event->name) == "ss.dat";
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        return count;
    };
    try {
        form.OnCreate();
        EXPECT_EQ(c.error, nullptr);
    } catch (const EConvertError &error) {
        ASSERT_NE(c.error, nullptr);
        EXPECT_EQ(error.Message(), c.error);
    }
    EXPECT_EQ(form.Color(), c.background);
    EXPECT_EQ(form.Font()->Color(), c.words);
    EXPECT_EQ(form.Label1->Font()->Color(), c.statusLine);
    EXPECT_FALSE(folder.exists("s/ss.dat") && !c.ini); // reading creates nothing
    EXPECT_EQ(opened(), c.ini ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormCreateColors,
    ::testing::Values(
        ColorCase {"NoFile", nullptr, clBlack, clBlack, clBlack, nullptr},
        ColorCase {"Numbers", "[iroH]\n1=16777215\n[iroM]\n1=255\n[iroJ]\n1=16711680\n", clWhite,
                   red, blue, nullptr},
        ColorCase {"Names", "[iroH]\n1=clBtnFace\n[iroM]\n1=CLRED\n[iroJ]\n1=$FF0000\n", clBtnFace,
                   red, blue, nullptr},
        ColorCase {"BadBackground", "[iroH]\n1=red\n[iroM]\n1=255\n[iroJ]\n1=255\n", clWhite,
                   clWindowText, clWindowText, "'red' は整数ではありません"},
        ColorCase {"EmptyWords", "[iroH]\n1=255\n[iroM]\n1=\n[iroJ]\n1=255\n", red, clWindowText,
                   clWindowText, "'' は整数ではありません"},
        ColorCase {"BadStatusLine", "[iroH]\n1=255\n[iroM]\n1=16711680\n[iroJ]\n1=x\n", red, blue,
                   clWindowText, "'x' は整数ではありません"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Unit3Test, WordsAreDrawnInTheirColorOnTheWindowColorAndCoveredByTheBlank)
{
    createShown(colors);
    EXPECT_EQ(redIn(firstLine), 0);
    draw("■■■■■■");
    const QImage shown = screen();
    EXPECT_GT(count(shown, firstLine, Qt::red), 50);
    // Red on white, edges blended between the two and nothing else.
    for (int y = firstLine.top(); y <= firstLine.bottom(); ++y)
        for (int x = firstLine.left(); x <= firstLine.right(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            ASSERT_TRUE(pixel.red() == 255 && pixel.green() == pixel.blue()) << x << "," << y;
        }

    // The background fills only the blank's own cells: one ideographic space covers the first
    // square, the rest of the word stays.
    const QRect firstSquare {0, 0, 18, 20};
    draw("　");
    EXPECT_EQ(redIn(firstSquare), 0);
    EXPECT_GT(redIn(firstLine), 50);
    draw("　　　　　　　　　　　　　　　　　　");
    EXPECT_EQ(redIn(firstLine), 0);
}

// The blank slot as the settings window stores it: 18 ideographic spaces.
const char *const blankSlot = "　　　　　　　　　　　　　　　　　　";

TEST_F(Unit3Test, TheBlankSlotCoversThePreviousWordAsFarAsItsCellsReach)
{
    TForm3 &form = createShown(colors);
    const QRect client = form.rect();
    // At 16 pt (21 px) the blank is 18 x 21 = 378 px wide and stays on one line; at 38 pt (51 px)
    // it is wider than the window and goes on over further lines, as any Japanese text does.
    const struct
    {
        const char *name;
        int points;
        const char *word;
        QRect covered; // where no pixel of the word may be left
        QRect kept; // where the word stays, past the blank's cells
        bool twoLines = false;
    } cases[] = {
        {"a word inside one line", 16, "日本語です", client, {}},
        {"a word under a blank wider than the window", 38, "日本語です", client, {}},
        {"a word of two lines", 38, "日本語の文字を並べた二行目です", client, {}, true},
        {"a word reaching past the blank's last cell",
         16,
         "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
         {0, 0, 376, client.height()},
         {382, 0, client.width() - 382, 21}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form.setDisplayFontSize(c.points);
        form.repaint(); // nothing of the last case is left
        draw(c.word);
        ASSERT_GT(redIn(c.covered), 0);
        if (c.twoLines)
            ASSERT_GT(redIn({0, 52, client.width(), client.height() - 52}), 0);
        if (!c.kept.isEmpty())
            ASSERT_GT(redIn(c.kept), 0);

        draw(blankSlot);
        EXPECT_EQ(redIn(c.covered), 0);
        if (!c.kept.isEmpty())
            EXPECT_GT(redIn(c.kept), 0);
    }
}

TEST_F(Unit3Test, RepaintsWipeTheWordsAndSettingTheSameValueDoesNot)
{
    TForm3 &form = createShown(colors);
    const struct
    {
        const char *change;
        std::function<void()> apply;
        bool wipes;
    } cases[] = {
        {"same colour", [&] { form.SetColor(clWhite); }, false},
        {"same word colour", [&] { form.Font()->SetColor(red); }, false},
        {"same size (16 pt is 21 px)", [&] { form.setDisplayFontSize(16); }, false},
        {"same status line", [&] { form.setStatusLine(""); }, false},
        {"colour", [&] { form.SetColor(0xFFFFFE); }, true},
        {"word colour", [&] { form.Font()->SetColor(0x0000FE); }, true},
        {"size", [&] { form.setDisplayFontSize(38); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        form.SetColor(clWhite);
        form.Font()->SetColor(red);
        settle();
        draw("■■■■■■");
        ASSERT_GT(redIn(firstLine), 50);
        c.apply();
        settle();
        EXPECT_EQ(redIn(firstLine) == 0, c.wipes);
    }
}

TEST_F(Unit3Test, AStatusLineChangeRepaintsOnlyTheLabelsOldAndNewRectangle)
{
    TForm3 &form = createShown(colors);
    form.setDisplayFontSize(38);
    settle();
    draw("■■■■■■■■"); // reaches down across the status line
    const QRect label = form.Label1->geometry();
    const QRect beside {label.right() + 40, label.top(), 20, label.height()};
    ASSERT_GT(redIn(label), 0);
    ASSERT_GT(redIn(beside), 0);

    form.setStatusLine(text::cp932("時"));
    settle();
    EXPECT_EQ(redIn(label.united(form.Label1->geometry())), 0);
    EXPECT_GT(redIn(beside), 0);
    EXPECT_GT(count(screen(), form.Label1->geometry(), Qt::blue), 0);
}

TEST_F(Unit3Test, DrawingOnAHiddenWindowLeavesNoTrace)
{
    TForm3 &form = createShown(colors);
    form.Close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_NO_THROW(draw("■■■■■■"));
    EXPECT_EQ(redIn(firstLine), 0); // offscreen still hands out what the window holds
    form.Show();
    settle();
    EXPECT_EQ(redIn(firstLine), 0);
}

TEST_F(Unit3Test, TheFastTickShowsTheBlankDuringItsPauseTheWordForItsHoldAndEndsOnTheBlank)
{
    // The blank slot is wider than the window at 38 pt and goes on over further lines.
    for (const int points : {16, 38}) {
        SCOPED_TRACE(points);
        createShown(colors + "[moji]\r\n1=\x81\xA1\x81\xA1\r\n2=\x81\xA1\x81\xA1\x81\xA1\r\n4="
                    + text::cp932(blankSlot) + "\r\n[jun]\r\n1=3\r\n");
        window->setDisplayFontSize(points);
        settle();
        const QRect client = window->rect();
        NoneChecked modes; // keeps the font size
        std::vector<std::uint32_t> pauses;
        std::vector<int> redDuringPauses;
        // A clock that stands still: the pause is the whole second, whatever the disk takes.
        const TickServices services {Now, [] { return 0u; },
                                     [&](std::uint32_t ms) {
                                         pauses.push_back(ms);
                                         redDuringPauses.push_back(redIn(client));
                                     }};
        slowTick(*window, modes, services);
        EXPECT_GT(redIn(client), 0);
        fastTick(*window, modes, services);
        EXPECT_EQ(redIn(client), 0); // the blank again, as soon as the word was shown
        ASSERT_EQ(pauses.size(), 2u);
        EXPECT_EQ(pauses[0], 1000u);
        EXPECT_EQ(pauses[1], window->refreshIntervalMs());
        EXPECT_EQ(redDuringPauses[0], 0); // the blank over the slow tick's word, for the second
        EXPECT_GT(redDuringPauses[1], 0); // the word, held for one refresh
    }
}

} // namespace

TEST_F(Unit3Test, TheDesktopCannotCloseItButTheProgramCan)
{
    TForm3 &form = createShown(colors);
    // What a window manager's close box sends; the window has none, whatever the desktop draws.
    form.windowHandle()->close();
    settle();
    EXPECT_TRUE(form.isVisible());

    form.Close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Unit3Test, RepaintsWipeWordsOverTheStatusLineToo)
{
    TForm3 &form = createShown(colors);
    const struct
    {
        const char *change;
        std::function<void()> apply;
    } cases[] = {
        {"colour", [&] { form.SetColor(form.Color() ^ 1); }},
        {"size", [&] { form.setDisplayFontSize(form.Font()->Size() == 38 ? 39 : 38); }},
        {"every window repainted", [] { InvalidateRect(nullptr, nullptr, false); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        form.Font()->SetSize(38);
        settle();
        draw("■■■■■■"); // 51 px high: across the status line at 16, 24
        ASSERT_GT(redIn(form.Label1->geometry()), 0);
        c.apply();
        settle();
        EXPECT_EQ(redIn(form.rect()), 0);
    }
}
