#pragma once

// Whether the window system draws our windows' frames. On Wayland a compositor draws them only
// through the xdg-decoration protocol (KDE, sway); others (GNOME's mutter, Weston) leave the
// frame to the program. A compositor's frame always offers minimise, maximise and close and a
// window menu with them: xdg-shell has no way to ask for a title bar without boxes. So a window
// without boxes asks for a frame of its own, and the compositor answers: KWin lets the program
// draw it, sway draws its own frame whatever it is asked (sway's frames have no boxes).
namespace wayland {

// What the compositor does with a window's frame when the window asks to draw it itself.
enum class CompositorFrames {
    None, // it draws no frames: the program draws them (mutter, Weston), and on X11 and offscreen
    OnRequest, // it draws one unless the window asks to draw its own, which it then lets it (KWin)
    Always, // it draws its own even for a window that asks to draw it (sway)
};

// Asked of the compositor once, with a window that is never shown; None where not on Wayland.
CompositorFrames compositorFrames();

// True on Wayland when the compositor offers no frames of its own; false on X11 and offscreen,
// where the window manager frames windows or nothing does.
bool programDrawsFrames();

// True on Wayland unless the compositor draws its own frame even around a window that asks to
// draw it: there a frame with a title bar and no boxes is drawn by the program, and the
// compositor is told so. False on X11, whose window managers are told "a title and no buttons",
// and offscreen.
bool programDrawsFramesWithoutBoxes();

// True where a window the program minimises cannot be brought back by the user: Weston's desktop
// shell (its shell global is listed to every program) has no task bar, and its window switcher
// (Super+Tab) passes over minimised windows. Elsewhere (and on X11) false.
bool minimizedWindowsOutOfReach();

} // namespace wayland
