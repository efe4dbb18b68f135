#pragma once

#include <QEvent>
#include <QString>

class QWindow;

// What the program tells an X11 window manager about its windows where Qt has no words for it.
// Every function does nothing when the program does not run on X11 (Wayland, offscreen).
namespace x11 {

bool available();

// Lets go of the window only once the window manager has, after it was unmapped: a window mapped
// again before that may be managed afresh with the old management's leftovers (the window
// manager erases the window's states when it lets go). Bounded: a window manager that never
// answers costs a tenth of a second.
void awaitWithdrawal(const QWindow &window);

// What the user had the window manager do to the shown window and expects to find again when it
// is shown next: kept on top or below the others, on all workspaces or on which one. Window
// managers erase these when the window is hidden (unmapped); read them just before.
void rememberUserStates(QWindow &window);

// Written into the states of a window that is not mapped, so that the window manager reads them
// as it maps it: those remembered when it was hidden, and, with skipTaskbar, no taskbar or pager
// entry of its own.
void writeStatesBeforeMap(const QWindow &window, bool skipTaskbar);

// The frame offers a title, a border and resize handles, and neither a menu nor a button; the
// window manager moves and resizes the window and does nothing else with it.
void setTitledFrameWithoutButtons(const QWindow &window);

// The name a window manager shows for the window while it is minimised (WM_ICON_NAME and
// _NET_WM_ICON_NAME).
void setIconName(const QWindow &window, const QString &name);

// Sent (posted) to a widget of the program when the window manager changed the frame around its
// top-level window. Qt itself has no event for that.
QEvent::Type frameChangedEvent();
void watchFrames();

} // namespace x11
