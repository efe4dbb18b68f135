#pragma once

// Whether the window system draws our windows' frames. On Wayland a compositor draws them only
// through the xdg-decoration protocol (KDE, sway); others (GNOME's mutter, Weston) leave the
// frame to the program. A compositor's frame always offers minimise, maximise and close and a
// window menu with them: xdg-shell has no way to ask for a title bar without boxes.
namespace wayland {

// True on Wayland when the compositor offers no frames of its own; false on X11 and offscreen,
// where the window manager frames windows or nothing does. Asked of the compositor once.
bool programDrawsFrames();

// True on Wayland, whatever the compositor offers: a frame with a title bar and no boxes is drawn
// by the program. False on X11, whose window managers are told "a title and no buttons", and
// offscreen.
bool programDrawsFramesWithoutBoxes();

// True where a window the program minimises cannot be brought back by the user: Weston's desktop
// shell (its shell global is listed to every program) has no task bar, and its window switcher
// (Super+Tab) passes over minimised windows. Elsewhere (and on X11) false.
bool minimizedWindowsOutOfReach();

} // namespace wayland
