#pragma once

#include <QMargins>
#include <QSize>
#include <optional>
#include <utility>

// What a window laid out by its outer size does when the window manager reports its frame: a
// function of what it knew before and what the window manager has just done, with no window
// behind it, so that every way a window manager can behave is checked without one.

// The outer size limits the layout gives, frame and caption bar included (0: no maximum).
struct OuterLimits
{
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

// The client's minimum and maximum size inside a frame of these margins.
std::pair<QSize, QSize> clientLimits(const OuterLimits &outer, const QMargins &frame);

// What the fitting has learnt of the frame so far.
struct FrameKnowledge
{
    QMargins frame; // the frame the client limits were last fitted to
    bool framed = false; // a frame has been seen, and the client fitted into the outer size
    QMargins normalFrame; // the first frame, which a window shown normal gets
    QSize normalSize; // the client's last size in it, neither maximised nor minimised
};

// What the window manager has done, as the window sees it now.
struct FrameReport
{
    QMargins frame;
    QSize clientSize;
    bool shownNormal = true; // neither maximised, full screen nor minimised
    bool settled = false; // the moment given to the window manager's own sizing has passed
};

struct FrameFitStep
{
    // Wait a moment for the window manager's size before fitting limits it does not fit yet.
    bool waitForSettling = false;
    std::optional<std::pair<QSize, QSize>> clientLimits; // minimum, maximum, to apply first
    std::optional<QSize> resizeTo; // the client's new size, where it is
    FrameKnowledge next;
};

FrameFitStep fitFrame(const FrameKnowledge &known, const OuterLimits &outer,
                      const FrameReport &now);
