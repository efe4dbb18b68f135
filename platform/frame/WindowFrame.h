#pragma once

#include <QMargins>
#include <qnamespace.h>

class QWidget;

// Who frames a form: the window system, or the form itself where the window system draws no
// frames (Wayland compositors without frames of their own). WithoutBoxes: a window whose frame
// has a title bar and no boxes at all; a Wayland compositor's frame cannot be asked for that, so
// the form draws it wherever the compositor lets a window draw its own frame (and tells the
// compositor so by asking for none of its frames); where the compositor draws its frame anyway
// (sway), that frame alone; on X11 the window manager draws it. Always: for tests.
enum class FormFrame { WhereNeeded, WithoutBoxes, AlwaysDrawn };

namespace frame {

// What a window knows of the frame the program draws around it: what it takes on each side,
// where the window's controls live, and that the frame, not Qt, offers the window's boxes.
class WindowFrame
{
public:
    virtual ~WindowFrame() = default;

    // The title bar on top, the edge on the other sides.
    virtual QMargins margins() const = 0;
    // A child of the window inset by the margins.
    virtual QWidget &clientArea() const = 0;
    // Takes the flags the window would give Qt and returns those Qt gets instead: the frame
    // offers the boxes they ask for, and Qt draws no frame of its own.
    virtual Qt::WindowFlags takeWindowFlags(Qt::WindowFlags asked) = 0;
};

// The frame the program draws around the window, made now and owned by the window; null where
// the window system frames it.
WindowFrame *frameFor(QWidget &window, FormFrame need);

} // namespace frame
