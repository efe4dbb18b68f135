#pragma once

#include "engine/DisplayWindow.h"

#include <string>
#include <vector>

// A display window that writes down every call, in order, as one line each, so that a test can
// compare a whole tick with the sequence it expects. Texts stay code page 932.
class RecordingDisplay : public DisplayWindow
{
public:
    // Mutable: clientRect is const in the interface, and recording it changes no window state.
    mutable std::vector<std::string> log;
    TRect rect {0, 0, 427, 47};

    TRect clientRect() const override
    {
        log.push_back("rect");
        return rect;
    }
    void drawText(std::string_view text, const TRect &into) override
    {
        log.push_back("draw " + std::string(text) + " @" + std::to_string(into.Width()) + "x"
                      + std::to_string(into.Height()));
    }
    std::uint32_t refreshIntervalMs() const override { return 17; }
    // As on X11 unless a test says the window system reports shown frames.
    bool showsFrames = false;
    bool waitForShownFrame() override
    {
        log.push_back("wait for shown frame");
        return showsFrames;
    }
    void setStatusLine(const std::string &text) override { log.push_back("label " + text); }
    void setDisplayFontSize(int points) override
    {
        log.push_back("size " + std::to_string(points));
    }
};

struct CheckedButtons : DisplayModeButtons
{
    bool clock = false;
    bool uptime = false;
    bool concentration = false;
    bool clockChecked() const override { return clock; }
    bool uptimeChecked() const override { return uptime; }
    bool concentrationChecked() const override { return concentration; }
};
