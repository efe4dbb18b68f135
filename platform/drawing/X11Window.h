#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QWindow;

// What the program tells an X11 window manager about its windows where Qt has no words for it.
// Every function does nothing when the program does not run on X11 (Wayland, offscreen).
namespace x11 {

bool available();

// What the user had the window manager do to the shown window and expects to find again when it
// is shown next: kept on top or below the others, on all workspaces or on which one. Window
// managers erase these when the window is hidden (unmapped); read them just before.
void rememberUserStates(QWindow &window);

// Just before the shown window is unmapped: waits until the window manager has taken on its last
// mapping (bounded: a tenth of a second; not at all without a window manager), then remembers the
// user's states.
void prepareUnmap(QWindow &window);

// Just before the window is mapped: what the window manager reads as it takes the window on. It
// waits until the window manager has let go of the window's last mapping (bounded: a tenth of a
// second), then writes back the states remembered when the window was hidden, with skipTaskbar
// no taskbar or pager entry of its own, and with titledWithoutButtons the frame of
// setTitledFrameWithoutButtons.
void prepareMap(const QWindow &window, bool skipTaskbar, bool titledWithoutButtons);

// Whether the window is on the screen as the X server has it now (mapped, with its frame), whatever
// the window manager last wrote in WM_STATE, which a window manager may write late or never.
// Nothing where that cannot tell: not on X11, no window manager, no native window yet.
std::optional<bool> isOnScreen(const QWindow &window);

// Asks the window manager to minimise the window (ICCCM's WM_CHANGE_STATE to Iconic), whatever
// state Qt last heard of: Qt asks only when its own state changes.
void iconify(const QWindow &window);

// Maps the window again where the program shows it but the window manager has let go of it (no
// WM_STATE, the window unmapped): a map that a window manager took in just as an unmap of the
// window before it reached it may be dropped, leaving a window Qt takes for shown off the screen
// for good. A window the window manager keeps minimised (WM_STATE iconic) is left alone. Does
// nothing on other platforms or without a window manager.
void mapIfWithdrawn(const QWindow &window);

// The frame offers a title, a border and resize handles, and neither a menu nor a button; the
// window manager moves and resizes the window and does nothing else with it.
void setTitledFrameWithoutButtons(const QWindow &window);

// The name a window manager shows for the window while it is minimised (WM_ICON_NAME and
// _NET_WM_ICON_NAME).
void setIconName(const QWindow &window, const QString &name);

// From now on, an event of the given type is posted to a widget of the program whenever the window
// manager changed the frame around its top-level window; Qt itself has no event for that. The
// first call of a run of Qt sets the type.
void watchFrames(QEvent::Type frameChanged);

// While the returned object lives, an event of the given type is posted to the program's
// top-level widget whenever the user turns to its window: presses a mouse button in it, or the
// window manager gives it the focus. Qt passes on neither for a window that a modal dialog
// blocks. Null where there is no X server.
std::unique_ptr<QObject> watchTurnsToWindows(QEvent::Type turned);

} // namespace x11
