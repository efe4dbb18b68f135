// Starts one program on the current X display and reports, in milliseconds from its exec, when its
// first top-level window was mapped and when that window first showed text on screen, then its
// peak memory one second later. Not a test: it prints figures.
//
// Usage: startup_probe <program> [arguments...]
// Prints one line: "<map ms> <painted ms> <VmHWM KiB>" (-1 for what did not happen in 20 s).
//
// The map is the first MapNotify of a non-override-redirect child of the root window (watched
// through SubstructureNotify on the root, no polling). The painted frame is taken from the
// window's own pixels, read again on every Damage report and at least every millisecond: text has
// shown when most of the window is the light colour of a form and some pixels are dark (glyphs).
// Before it paints, a window shows whatever the root had (Xvfb's black and white weave), which is
// never mostly light.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits up to `timeoutMs` for an X event; true when one is queued.
bool waitForEvent(Display *display, int timeoutMs)
{
    if (XPending(display))
        return true;
    pollfd fd {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, timeoutMs);
    return XPending(display) > 0;
}

bool showsText(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *image
        = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    long light = 0;
    long dark = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            if (r > 180 && g > 180 && b > 180)
                ++light;
            else if (r < 90 && g < 90 && b < 90)
                ++dark;
        }
    }
    const long all = static_cast<long>(image->width) * image->height;
    XDestroyImage(image);
    return light * 10 >= all * 7 && dark >= 20;
}

long peakKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    const bool haveDamage = XDamageQueryExtension(display, &damageEvent, &damageError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    double mapped = -1, painted = -1;
    Window window = 0;
    while (msSince(start) < 20000 && !window) {
        if (!waitForEvent(display, 50))
            continue;
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect) {
            mapped = msSince(start);
            window = event.xmap.window;
        }
    }
    if (window) {
        Damage damage = haveDamage ? XDamageCreate(display, window, XDamageReportNonEmpty) : 0;
        while (msSince(start) < 20000) {
            if (showsText(display, window)) {
                painted = msSince(start);
                break;
            }
            if (damage)
                XDamageSubtract(display, damage, None, None);
            // Drain what came meanwhile; a Damage report or a millisecond wakes the next read.
            if (waitForEvent(display, 1)) {
                while (XPending(display)) {
                    XEvent event;
                    XNextEvent(display, &event);
                }
            }
        }
    }

    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long peak = peakKiB(child);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("%.2f %.2f %ld\n", mapped, painted, peak);
    XCloseDisplay(display);
    return 0;
}
