#pragma once

#include "platform/core/Rect.h"
#include "platform/core/SystemClock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What a tick needs of the display window. The display window implements it; tests use a fake
// that records every call.
class DisplayWindow
{
public:
    virtual ~DisplayWindow() = default;
    // The client rectangle: left 0, top 0, right the client width, bottom the client height.
    virtual TRect clientRect() const = 0;
    // Draws code page 932 text straight onto the window's surface into the rectangle, broken
    // between words, in the display font on an opaque background of the window's colour.
    virtual void drawText(std::string_view text, const TRect &rect) = 0;
    // How long a drawn word must stay on the surface to be shown at least once by the screen.
    virtual std::uint32_t refreshIntervalMs() const = 0;
    // Waits until the screen has shown the last drawing in one frame, where the window system
    // says when; at most a few refreshes, as a hidden or covered window may never be shown.
    // Returns false at once where the window system cannot say: the caller then holds the
    // drawing for refreshIntervalMs itself.
    virtual bool waitForShownFrame() = 0;
    // The status line (the label's caption), code page 932.
    virtual void setStatusLine(const std::string &text) = 0;
    // The display font's size in points; a change repaints the whole window.
    virtual void setDisplayFontSize(int points) = 0;
};

// The main window's three display-mode radio buttons, read in this order on every tick.
class DisplayModeButtons
{
public:
    virtual ~DisplayModeButtons() = default;
    virtual bool clockChecked() const = 0; // RadioButton1
    virtual bool uptimeChecked() const = 0; // RadioButton2
    virtual bool concentrationChecked() const = 0; // RadioButton3
};

// The clock, tick count and pause a tick uses; tests pass their own.
struct TickServices
{
    std::function<LocalDateTime()> now = Now;
    std::function<std::uint32_t()> tickCount = GetTickCount;
    std::function<void(std::uint32_t)> sleep = Sleep;
};
