/*
 * Builds the settings window and moves its values between the controls, the settings file and the
 * display window. The constructor lays out the controls and wires the events; FormCreate then
 * fills the three word fields from the file. Words go back to the file together, in Button2Click,
 * while a colour is stored and applied as soon as it is chosen, through storeChosenColor. The
 * colour handlers reach the display window through the global Form3, which must be set before a
 * colour is chosen.
 */
#include "ui/Unit2.h"

#include "platform/core/Formatting.h"
#include "platform/core/TextCodec.h"
#include "platform/drawing/InvalidateRect.h"
#include "platform/forms/Accessibility.h"
#include "settings/IniFile.h"
#include "settings/SettingsEntries.h"
#include "settings/SettingsPath.h"
#include "settings/StringToColor.h"
#include "ui/PanelLayout.h"
#include "ui/Unit3.h"

// Stays null until set from outside the class; TForm1::Button4Click calls Show through it without
// a check, so it must be set before that click.
TForm2 *Form2 = nullptr;

using namespace settings; // the entries' names

namespace {

// Everything the settings window shows, in code page 932.
struct Texts
{
    std::string caption = text::cp932("設定・・・ノルヴァン＋α0.8");
    std::string label1 = text::cp932("★表示文字設定（文字を指定してください）");
    std::string label2 = text::cp932("★カラー設定（色を指定してください）");
    std::string button2 = text::cp932("設定完了");
    std::string edit5 = text::cp932("　　　　　　　　　　　　　　　　　　"); // 18 x U+3000
    std::string button1 = text::cp932("背景色選択");
    std::string button3 = text::cp932("文字色（上）");
    std::string button4 = text::cp932("文字色（下）");
    // What a screen reader calls the word fields; on screen only the heading above names them.
    std::string edit2Name = text::cp932("表示文字 1");
    std::string edit3Name = text::cp932("表示文字 2");
    std::string edit4Name = text::cp932("表示文字 3");
};

// Built on first use, when Qt and the text conversion are ready: nothing of the window runs
// before the entry point.
const Texts &texts()
{
    static const Texts shared;
    return shared;
}

constexpr int wordMaxLength = 35; // bytes: 35 single-byte or 17 double-byte characters

} // namespace

TForm2::TForm2(QWidget *parent)
    : TForm(parent)
{
    setObjectName("Form2");
    applyPanelLayout(*this, texts().caption, 748, 121, 292, 280);

    Label1 = new TLabel(this, "Label1");
    Label1->SetCaption(texts().label1);
    Label1->move(16, 16);

    Label2 = new TLabel(this, "Label2");
    Label2->SetCaption(texts().label2);
    Label2->move(16, 128);

    Edit2 = new TEdit(this, "Edit2");
    Edit2->SetBounds(16, 40, 233, 20);
    Edit2->SetMaxLength(wordMaxLength);
    Edit2->setAccessibleName(accessibleCaption(texts().edit2Name));

    Edit3 = new TEdit(this, "Edit3");
    Edit3->SetBounds(16, 64, 233, 20);
    Edit3->SetMaxLength(wordMaxLength);
    Edit3->setAccessibleName(accessibleCaption(texts().edit3Name));

    Edit4 = new TEdit(this, "Edit4");
    Edit4->SetBounds(16, 88, 233, 20);
    Edit4->SetMaxLength(wordMaxLength);
    Edit4->setAccessibleName(accessibleCaption(texts().edit4Name));

    Button2 = new TButton(this, "Button2");
    Button2->SetCaption(texts().button2);
    Button2->SetBounds(176, 232, 89, 41);

    // Hidden carrier of the blank text that Button2Click stores under blankKey. Its 18 double-byte
    // spaces take 36 bytes, one more than wordMaxLength, so it gets no length limit.
    Edit5 = new TEdit(this, "Edit5");
    Edit5->SetBounds(112, 240, 57, 20);
    Edit5->SetText(texts().edit5);
    Edit5->setVisible(false);

    // One dialog serves all three colour buttons; nothing here loads a stored colour into it.
    ColorDialog1 = new TColorDialog(this, "ColorDialog1");

    Button1 = new TButton(this, "Button1");
    Button1->SetCaption(texts().button1);
    Button1->SetBounds(192, 144, 81, 25);

    Button3 = new TButton(this, "Button3");
    Button3->SetCaption(texts().button3);
    Button3->SetBounds(16, 144, 75, 25);

    Button4 = new TButton(this, "Button4");
    Button4->SetCaption(texts().button4);
    Button4->SetBounds(104, 144, 73, 25);

    // Follows the order of creation, not the places on screen: Button2, at the bottom, comes
    // before the colour buttons above it. The hidden Edit5 is left out.
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Button2);
    setTabOrder(Button2, Button1);
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, Button4);

    Button2->OnClick = [this] { Button2Click(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    OnCreate = [this] { FormCreate(); };
}

void TForm2::FormCreate()
{
    const TIniFile ini(settings::settingsFilePath());
    // A word missing from the file shows as entryDefault.
    Edit2->SetText(ini.ReadString(wordsSection, firstWordKey, entryDefault));
    Edit3->SetText(ini.ReadString(wordsSection, secondWordKey, entryDefault));
    Edit4->SetText(ini.ReadString(wordsSection, thirdWordKey, entryDefault));
}

// "設定完了": a failed write stops here, leaving the earlier writes and the window open.
void TForm2::Button2Click()
{
    TIniFile ini(settings::settingsFilePath());
    // All three words are written on each click, changed or not, so an emptied field replaces the
    // word stored before.
    ini.WriteString(wordsSection, firstWordKey, Edit2->Text());
    ini.WriteString(wordsSection, secondWordKey, Edit3->Text());
    ini.WriteString(wordsSection, thirdWordKey, Edit4->Text());
    ini.WriteString(wordsSection, blankKey, Edit5->Text());
    ini.WriteString(positionSection, positionKey, IntToStr(3)); // the next tick draws word slot 1
    InvalidateRect(nullptr, nullptr, false);
    Close();
}

// The section decides which colour entry is written, and apply puts the same colour on the display
// window. The colour is stored as a decimal number: pure red, 0x0000FF, becomes "255", which
// TForm3::FormCreate converts back at the next start.
void TForm2::storeChosenColor(std::string_view section, const std::function<void(TColor)> &apply)
{
    // On cancel, neither the file nor the display window changes.
    if (!ColorDialog1->Execute())
        return;
    TIniFile ini(settings::settingsFilePath());
    // Stored before it is applied, so a write that throws leaves the display window in its old
    // colour.
    ini.WriteString(section, colorKey, IntToStr(ColorDialog1->Color()));
    apply(ColorDialog1->Color());
}

// "背景色選択": the display window's background.
void TForm2::Button1Click()
{
    storeChosenColor(backgroundColorSection, [](TColor color) { Form3->SetColor(color); });
}

// "文字色（上）": the words drawn on the display window.
void TForm2::Button3Click()
{
    storeChosenColor(wordColorSection, [](TColor color) { Form3->Font()->SetColor(color); });
}

// "文字色（下）": the status line.
void TForm2::Button4Click()
{
    // Label1 has a font of its own, cut off from the form's by SetParentFont(false) in TForm3, so
    // this colour and the words' colour change independently.
    storeChosenColor(statusLineColorSection,
                     [](TColor color) { Form3->Label1->Font()->SetColor(color); });
}
