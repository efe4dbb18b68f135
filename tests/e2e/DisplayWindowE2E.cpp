// The display window under a real X server and window manager: a slow tick's word and a fast
// tick's blank and word must reach the screen, as seen by another process taking screenshots
// while this program's only thread is blocked in the tick.
#include "TempFolder.h"

#include "engine/Tick.h"
#include "platform/FontSubstitution.h"
#include "platform/TextCodec.h"
#include "settings/SettingsPath.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {

struct NoneChecked : DisplayModeButtons
{
    bool ClockChecked() const override { return false; }
    bool UptimeChecked() const override { return false; }
    bool ConcentrationChecked() const override { return false; }
};

int failures = 0;

void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    failures += ok ? 0 : 1;
}

// Word-coloured pixels in the area of the screen, from a screenshot by ImageMagick's import.
int redOnScreen(const TempFolder &folder, const QRect &area)
{
    const std::string file = folder.path() + "screen.png";
    if (std::system(("import -window root png:" + file).c_str()) != 0)
        return -1;
    const QImage shot = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            red += shot.pixelColor(x, y) == QColor(Qt::red);
    return red;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installFontSubstitutions();
    TempFolder folder;
    settings::setExecutableFolderForTests(folder.path());
    // White window, red words; two words of solid squares, the blank slot of 18 ideographic
    // spaces as the settings window stores it.
    folder.write("s/ss.dat",
                 "[iroH]\r\n1=16777215\r\n[iroM]\r\n1=255\r\n[iroJ]\r\n1=0\r\n[moji]\r\n"
                 "1=\x81\xA1\x81\xA1\x81\xA1\r\n2=\x81\xA1\x81\xA1\r\n4="
                     + text::cp932("　　　　　　　　　　　　　　　　　　")
                     + "\r\n[jun]\r\n1=3\r\n");

    TForm3 *window = new TForm3;
    Form3 = window;
    window->OnCreate();
    window->Show();
    if (!QTest::qWaitForWindowExposed(window))
        return 2;
    QTest::qWait(500); // the window manager frames and places it

    const QRect frame = window->frameGeometry();
    std::printf("frame %d,%d %dx%d, client %dx%d, status line %dx%d, refresh %u ms\n", frame.x(),
                frame.y(), frame.width(), frame.height(), window->width(), window->height(),
                window->Label1->width(), window->Label1->height(), window->RefreshIntervalMs());
    check(frame.topLeft() == QPoint(479, 124), "the frame stands at 479,124");
    check(frame.size() == QSize(443, 86), "the outer size is 443 x 86");
    check(window->minimumSize() + (frame.size() - window->size()) == QSize(443, 86),
          "the outer size cannot shrink below 443 x 86");

    // The large font of concentration mode, in which the blank slot is wider than the window and
    // goes on over further lines.
    window->SetDisplayFontSize(38);
    QTest::qWait(200);
    const QRect client(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect wordArea(client.topLeft(), QSize(60, 20));
    NoneChecked modes; // keeps the status line and the font as they are, so nothing repaints
    std::vector<int> redDuringPauses;
    TickServices services;
    services.sleep = [&](std::uint32_t ms) {
        redDuringPauses.push_back(redOnScreen(folder, client));
        Sleep(ms);
    };

    SlowTick(*window, modes, services);
    check(redOnScreen(folder, wordArea) > 20, "the slow tick's word is on the screen");
    FastTick(*window, modes, services);
    check(redDuringPauses.size() == 2, "the fast tick pauses twice");
    check(!redDuringPauses.empty() && redDuringPauses[0] == 0,
          "the blank covers the slow tick's word during the fast tick's pause");
    check(redDuringPauses.size() == 2 && redDuringPauses[1] > 20,
          "the fast tick's word is on the screen while it is held");
    check(redOnScreen(folder, wordArea) > 20, "the word stays until the window repaints");

    window->SetColor(0xFFFFFE);
    QTest::qWait(200);
    check(redOnScreen(folder, wordArea) == 0, "a colour change wipes the word");

    Form3 = nullptr;
    delete window;
    settings::setExecutableFolderForTests("");
    return failures == 0 ? 0 : 1;
}
