#pragma once

#include "engine/DisplayWindow.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

// The display window: the words are drawn straight onto its surface by the ticks, and Label1
// carries the status line. Its colours come from the settings file when it is created.
class TForm3 : public TForm, public DisplayWindow
{
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    TLabel *Label1;

    // Applies the three stored colours: background, words, status line. A colour text that does
    // not convert stops it there with EConvertError; the colours set before it stay.
    void FormCreate();

    // What the ticks use.
    TRect clientRect() const override;
    void drawText(std::string_view text, const TRect &rect) override;
    std::uint32_t refreshIntervalMs() const override;
    bool waitForShownFrame() override;
    void setStatusLine(const std::string &text) override;
    void setDisplayFontSize(int points) override;
};

// The one display window, set by the application object before the window is constructed.
extern TForm3 *Form3;
