#include "platform/forms/FrameFitDecision.h"

#include <QWidget>
#include <algorithm>

std::pair<QSize, QSize> clientLimits(const OuterLimits &outer, const QMargins &frame)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    return {
        QSize(std::max(0, outer.minWidth - frameWidth), std::max(0, outer.minHeight - frameHeight)),
        QSize(outer.maxWidth > 0 ? outer.maxWidth - frameWidth : QWIDGETSIZE_MAX,
              outer.maxHeight > 0 ? outer.maxHeight - frameHeight : QWIDGETSIZE_MAX)};
}

// The frame is what lies around the client; with no window manager the two are the same and the
// client keeps the whole outer size. The client limits follow every change of the frame, a
// maximised window's included, back and forth. The client itself shrinks once, when the first
// frame appears: until then it held the whole outer size. Later changes of the frame come with
// the window manager's own sizing (a maximise, and the size from before it when it ends), which
// is left as it is.
FrameFitStep fitFrame(const FrameKnowledge &known, const OuterLimits &outer, const FrameReport &now)
{
    FrameFitStep step;
    step.next = known;
    if (now.frame == known.frame) {
        // The size in the first frame, while the window is in neither state: a window manager
        // reports the state, the frame and the size in an order of its own.
        if (known.framed && now.frame == known.normalFrame && now.shownNormal)
            step.next.normalSize = now.clientSize;
        return step;
    }
    // A window manager changes the frame and the size in steps (to maximise: the frame, then the
    // size; back: the frame, then the size from before). Limits for the new frame that the
    // present size does not fit would have the client resized against the window manager, and
    // the size it restores later would be that one. They wait for the window manager's size to
    // come; if none comes in a moment, they take effect all the same.
    const auto [low, high] = clientLimits(outer, now.frame);
    const bool fits = now.clientSize.expandedTo(low).boundedTo(high) == now.clientSize;
    if (known.framed && !fits && !now.settled) {
        step.waitForSettling = true;
        return step;
    }

    // Back in its normal frame (a maximise ended), the window manager gives the window its size
    // from before, held to the limits it still saw, those of the frame the window is leaving:
    // what they alone changed is undone.
    const auto [leftLow, leftHigh] = clientLimits(outer, known.frame);
    const bool heldByLeftLimits = known.normalSize.isValid() && now.frame == known.normalFrame
        && now.clientSize != known.normalSize
        && now.clientSize == known.normalSize.expandedTo(leftLow).boundedTo(leftHigh);

    step.clientLimits = {low, high};
    step.next.frame = now.frame;
    step.next.framed = true;
    if (!known.framed) {
        step.next.normalFrame = now.frame;
        const int grownWidth
            = now.frame.left() + now.frame.right() - known.frame.left() - known.frame.right();
        const int grownHeight
            = now.frame.top() + now.frame.bottom() - known.frame.top() - known.frame.bottom();
        step.resizeTo
            = QSize(now.clientSize.width() - grownWidth, now.clientSize.height() - grownHeight);
    } else if (heldByLeftLimits)
        step.resizeTo = known.normalSize;
    return step;
}
