// The display window under a real X server and window manager: a slow tick's word and a fast
// tick's blank and word must reach the screen, as seen by another process taking screenshots
// while this program's only thread is blocked in the tick; and a fast tick's word stays on the
// screen for one or two refreshes of it, however slow the disk (run with --slow-disk under the
// fsync-delaying library, which makes every fsync take 50 ms); and uncovering the window shows
// the window's own content, without the word.
#include "TempFolder.h"

#include "engine/Tick.h"
#include "platform/application/FontSubstitution.h"
#include "platform/core/TextCodec.h"
#include "settings/SettingsPath.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

struct NoneChecked : DisplayModeButtons
{
    bool clockChecked() const override { return false; }
    bool uptimeChecked() const override { return false; }
    bool concentrationChecked() const override { return false; }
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

int redPixels(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y) == QColor(Qt::red);
    return red;
}

// The watching process: looks at the area of the screen again and again until its input closes,
// then prints how long each flash of the word stayed ("flash <ms>", only flashes that began and
// ended while it watched) and the longest time between two looks ("gap <ms>").
int watch(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QRect area(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                     std::atoi(argv[5]));
    QScreen *screen = QGuiApplication::primaryScreen();
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
    using Clock = std::chrono::steady_clock;
    const auto ms
        = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("ready\n");
    std::fflush(stdout);
    Clock::time_point last {}, since {};
    bool first = true, on = false, counting = false;
    double longestGap = 0;
    for (char byte; ::read(0, &byte, 1) != 0;) {
        const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        const auto now = Clock::now();
        const bool red = redPixels(shot) > 20;
        if (!first)
            longestGap = std::max(longestGap, ms(now - last));
        const auto changed = last + (now - last) / 2; // between the two looks
        if (first) {
            on = red; // a word already there began before we looked: not counted
        } else if (red && !on) {
            on = counting = true;
            since = changed;
        } else if (!red && on) {
            on = false;
            if (counting)
                std::printf("flash %.2f\n", ms(changed - since));
        }
        first = false;
        last = now;
        ::usleep(1000); // leaves the processor to the program watched
    }
    std::printf("gap %.2f\n", longestGap);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::string(argv[1]) == "--watch")
        return watch(argc, argv);
    const bool slowDisk = argc > 1 && std::string(argv[1]) == "--slow-disk";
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
                window->Label1->width(), window->Label1->height(), window->refreshIntervalMs());
    check(frame.topLeft() == QPoint(479, 124), "the frame stands at 479,124");
    check(frame.size() == QSize(443, 86), "the outer size is 443 x 86");
    check(window->minimumSize() + (frame.size() - window->size()) == QSize(443, 86),
          "the outer size cannot shrink below 443 x 86");

    // The large font of concentration mode, in which the blank slot is wider than the window and
    // goes on over further lines.
    window->setDisplayFontSize(38);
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

    slowTick(*window, modes, services);
    check(redOnScreen(folder, wordArea) > 20, "the slow tick's word is on the screen");
    fastTick(*window, modes, services);
    check(redDuringPauses.size() == 2, "the fast tick pauses twice");
    check(!redDuringPauses.empty() && redDuringPauses[0] == 0,
          "the blank covers the slow tick's word during the fast tick's pause");
    check(redDuringPauses.size() == 2 && redDuringPauses[1] > 20,
          "the fast tick's word is on the screen while it is held");
    check(redOnScreen(folder, wordArea) == 0,
          "the blank covers the fast tick's word once the screen has shown it");

    // Fast ticks as the timer runs them, watched by another process: each word stays at least
    // one refresh of the screen and, however slow the disk, not much more.
    QProcess watcher;
    watcher.start(QString::fromLocal8Bit(argv[0]),
                  {"--watch", QString::number(wordArea.x()), QString::number(wordArea.y()),
                   QString::number(wordArea.width()), QString::number(wordArea.height())});
    watcher.setReadChannel(QProcess::StandardOutput);
    const bool watching = watcher.waitForStarted(10000) && watcher.waitForReadyRead(10000)
        && watcher.readLine().startsWith("ready");
    check(watching, "another process watches the word's place on the screen");
    int ticks = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(600);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        fastTick(*window, modes);
        if (++ticks == 8) {
            timer.stop();
            loop.quit();
        }
    });
    timer.start();
    loop.exec();
    QTest::qWait(100);
    watcher.closeWriteChannel();
    watcher.waitForFinished(10000);
    std::vector<double> flashes;
    double gap = 0;
    for (const QByteArray &line : watcher.readAllStandardOutput().split('\n')) {
        if (line.startsWith("flash "))
            flashes.push_back(line.mid(6).toDouble());
        else if (line.startsWith("gap "))
            gap = line.mid(4).toDouble();
    }
    const double refresh = window->refreshIntervalMs();
    std::printf("flashes (ms, looks at most %.2f ms apart):", gap);
    for (const double flash : flashes)
        std::printf(" %.2f", flash);
    std::printf("\n");
    std::sort(flashes.begin(), flashes.end());
    check(flashes.size() >= 6, "every fast tick's word is seen to flash");
    check(!flashes.empty() && flashes.front() + gap >= refresh,
          "each word stays at least one refresh");
    check(!flashes.empty() && flashes[flashes.size() / 2] <= 2 * refresh,
          "a word stays at most two refreshes");
    if (slowDisk) {
        const auto calls
            = reinterpret_cast<long (*)()>(::dlsym(RTLD_DEFAULT, "mirufezaSlowFsyncCalls"));
        check(calls && calls() >= 10, "the disk was slow: every fsync waited");
    }

    // Covered by another window and uncovered again, the window shows its own content there:
    // the word drawn over it is gone. (A slow tick's word stays; a fast one's is covered at once.)
    slowTick(*window, modes);
    QTest::qWait(100);
    check(redOnScreen(folder, wordArea) > 20, "the slow tick's word is on the screen again");
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    cover.setStyleSheet("background: blue");
    cover.setGeometry(QRect(client.topLeft(), QSize(200, 40)));
    cover.show();
    cover.raise();
    QTest::qWait(400);
    check(redOnScreen(folder, wordArea) == 0 && cover.geometry().contains(wordArea),
          "another window covers the word");
    cover.hide();
    QTest::qWait(400);
    check(redOnScreen(folder, client) == 0, "uncovered, the window shows no word");

    window->SetColor(0xFFFFFE);
    QTest::qWait(200);
    check(redOnScreen(folder, wordArea) == 0, "a colour change wipes the word");

    Form3 = nullptr;
    delete window;
    settings::setExecutableFolderForTests("");
    return failures == 0 ? 0 : 1;
}
