/*
 * Chooses between a new DrawnFrame and null from the caller's need and the compositor's answers.
 */
#include "platform/frame/WindowFrame.h"

#include "platform/frame/DrawnFrame.h"
#include "platform/frame/WaylandDecorations.h"

namespace frame {

WindowFrame *frameFor(QWidget &window, FormFrame need)
{
    // AlwaysDrawn short-circuits, so the compositor is not asked.
    const bool drawn = need == FormFrame::AlwaysDrawn || wayland::programDrawsFrames()
        || (need == FormFrame::WithoutBoxes && wayland::programDrawsFramesWithoutBoxes());
    return drawn ? new DrawnFrame(window) : nullptr;
}

} // namespace frame
