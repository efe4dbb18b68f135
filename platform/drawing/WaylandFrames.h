#pragma once

#include <cstdint>

class QWindow;
struct wl_display;

// The compositor's word on what it has shown, for drawings that go straight into a window. Only
// on Wayland; on any other platform (X11) every call does nothing.
namespace wayland {

// Whether the program runs on Wayland.
bool onWayland();

// Qt's connection to the compositor; null when the program is not on Wayland.
wl_display *qtDisplay();

// Just before a drawing is flushed into the window: asks the compositor to say when it has shown
// the frame with the commit that flush makes. Replaces the window's earlier request.
void requestFrameDone(QWindow *window);

// Right after the flush: sends everything queued for the compositor now. Qt sends it only when
// its event loop next runs, so a drawing followed by a blocking wait would stay in the program.
void flushConnection();

enum class FrameWait {
    Unknown, // nothing to wait for: not on Wayland, or no drawing since the last wait
    Shown, // the compositor has shown the frame with the last drawing
    TimedOut, // no word from the compositor in time (a hidden or covered window may get none)
};

// Blocks until the compositor says that the frame with the window's last drawing was shown,
// without running Qt's event loop: the answer comes on a queue of its own. A compositor answers
// within a refresh or two; it is given a few refreshes (refreshIntervalMs each), and more would
// mean that the window is not being shown: the caller goes on without the answer.
FrameWait waitForFrameDone(QWindow *window, std::uint32_t refreshIntervalMs);

} // namespace wayland
