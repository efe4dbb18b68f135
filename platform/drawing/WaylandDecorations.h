#pragma once

// Whether the window system draws our windows' frames. On Wayland a compositor draws them only
// through the xdg-decoration protocol (KDE, sway); others (GNOME's mutter, Weston) leave the
// frame to the program.
namespace wayland {

// True on Wayland when the compositor offers no frames of its own; false on X11 and offscreen,
// where the window manager frames windows or nothing does. Asked of the compositor once.
bool programDrawsFrames();

} // namespace wayland
