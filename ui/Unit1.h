#pragma once

#include "engine/DisplayWindow.h"
#include "platform/forms/Button.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/RadioButton.h"
#include "platform/forms/Timer.h"

// The main window and main form: the display mode (radio buttons), the speed (the two timers,
// started by Slow and Fast), Settings and Quit. It keeps no data beyond its controls' states.
class TForm1 : public TForm, public DisplayModeButtons
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    TRadioButton *RadioButton1;
    TRadioButton *RadioButton2;
    TButton *Button1;
    TButton *Button2;
    TButton *Button3;
    TButton *Button4;
    TTimer *Timer1;
    TTimer *Timer2;
    TRadioButton *RadioButton3;
    TLabel *Label1;

    void Button4Click();
    void Button3Click();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();
    void FormClose(TCloseAction &action);
    void Timer2Timer();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();

    // The display mode, as every tick reads it.
    bool clockChecked() const override { return RadioButton1->Checked(); }
    bool uptimeChecked() const override { return RadioButton2->Checked(); }
    bool concentrationChecked() const override { return RadioButton3->Checked(); }
};

extern TForm1 *Form1;
