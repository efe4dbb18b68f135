#include "ui/Unit1.h"

#include "engine/Tick.h"
#include "platform/application/Application.h"
#include "platform/core/TextCodec.h"
#include "platform/drawing/InvalidateRect.h"
#include "platform/forms/ScreenReaderQuestions.h"
#include "ui/PanelLayout.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

TForm1 *Form1 = nullptr;

namespace {

// Everything the main window shows, in code page 932.
struct Texts
{
    std::string caption = text::cp932("ノルヴァン+α");
    std::string label1 = text::cp932("ヒント");
    std::string label1Hint
        = text::cp932("設定→表示文字設定を空にすれば単純な時間表示ソフトとして使えます。");
    std::string radioButton1 = text::cp932("時計表示");
    std::string radioButton2 = text::cp932("PC起動時間");
    std::string radioButton3 = text::cp932("サブリミナル集中");
    std::string radioButton3Hint = text::cp932("サイズを調整して、ご使用ください");
    std::string button1 = text::cp932("スロー");
    std::string button2 = text::cp932("ファスト");
    std::string button2Hint = text::cp932("PCの性能に依存します");
    std::string button3 = text::cp932("終了");
    std::string button4 = text::cp932("設定");
};

// Built on first use, when Qt and the text conversion are ready: nothing of the window runs
// before the entry point.
const Texts &texts()
{
    static const Texts shared;
    return shared;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : TForm(parent)
{
    setObjectName("Form1");
    applyPanelLayout(*this, texts().caption, 199, 113, 321, 121);

    // Controls in the order of the layout; the font is set above, so each takes it.
    Label1 = new TLabel(this, "Label1");
    Label1->SetCaption(texts().label1);
    Label1->move(24, 99);
    Label1->SetHint(texts().label1Hint);

    RadioButton1 = new TRadioButton(this, "RadioButton1");
    RadioButton1->SetCaption(texts().radioButton1);
    RadioButton1->SetBounds(16, 40, 89, 17);

    RadioButton2 = new TRadioButton(this, "RadioButton2");
    RadioButton2->SetCaption(texts().radioButton2);
    RadioButton2->SetBounds(16, 64, 89, 17);

    Button1 = new TButton(this, "Button1");
    Button1->SetCaption(texts().button1);
    Button1->SetBounds(224, 8, 75, 25);

    Button2 = new TButton(this, "Button2");
    Button2->SetCaption(texts().button2);
    Button2->SetBounds(224, 48, 75, 25);
    Button2->SetHint(texts().button2Hint);

    Button3 = new TButton(this, "Button3");
    Button3->SetCaption(texts().button3);
    Button3->SetBounds(224, 88, 75, 25);

    Button4 = new TButton(this, "Button4");
    Button4->SetCaption(texts().button4);
    Button4->SetBounds(144, 40, 65, 41);

    RadioButton3 = new TRadioButton(this, "RadioButton3");
    RadioButton3->SetCaption(texts().radioButton3);
    RadioButton3->SetBounds(16, 16, 113, 17);
    RadioButton3->SetHint(texts().radioButton3Hint);
    RadioButton3->SetChecked(true);

    Timer1 = new TTimer(this, "Timer1");
    Timer1->SetEnabled(false); // the interval stays the timer's default, 1000 ms
    Timer2 = new TTimer(this, "Timer2");
    Timer2->SetEnabled(false);
    Timer2->SetInterval(600);

    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, RadioButton3);

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    RadioButton1->OnClick = [this] { RadioButton1Click(); };
    RadioButton2->OnClick = [this] { RadioButton2Click(); };
    RadioButton3->OnClick = [this] { RadioButton3Click(); };
    Timer1->SetOnTimer([this] { Timer1Timer(); });
    Timer2->SetOnTimer([this] { Timer2Timer(); });
    OnClose = [this](TCloseAction &action) { FormClose(action); };
}

// Settings: the settings window comes up in front, not modal.
void TForm1::Button4Click()
{
    Form2->Show();
}

// Quit.
void TForm1::Button3Click()
{
    InvalidateRect(nullptr, nullptr, false);
    Close();
}

// Slow.
void TForm1::Button1Click()
{
    Application.Minimize();
    Form3->Close();
    Form3->Show();
    Form3->SetBorderStyle(bsSizeable);
    Timer1->SetEnabled(true);
    Timer2->SetEnabled(false);
}

// Fast.
void TForm1::Button2Click()
{
    Application.Minimize();
    Form3->Close();
    Form3->Show();
    Form3->SetBorderStyle(bsSizeable);
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(true);
}

void TForm1::Timer1Timer()
{
    slowTick(*Form3, *this);
}

void TForm1::FormClose(TCloseAction &)
{
    InvalidateRect(nullptr, nullptr, false);
}

void TForm1::Timer2Timer()
{
    // The fast tick's blank second holds the thread: the screen reader is answered meanwhile.
    TickServices services;
    services.sleep = sleepAnsweringScreenReader;
    fastTick(*Form3, *this, services);
}

// A new display mode hides the display window; the next Slow or Fast brings it back.
void TForm1::RadioButton1Click()
{
    Form3->Close();
}

void TForm1::RadioButton2Click()
{
    Form3->Close();
}

void TForm1::RadioButton3Click()
{
    Form3->Close();
}
