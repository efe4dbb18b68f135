#include "ui/Unit3.h"

#include "platform/core/TextCodec.h"
#include "settings/IniFile.h"
#include "settings/SettingsEntries.h"
#include "settings/SettingsPath.h"
#include "settings/StringToColor.h"

TForm3 *Form3 = nullptr;

using namespace settings; // the entries' names

namespace {

// Everything of this window the user reads, and the faces of its layout, in code page 932.
struct Texts
{
    std::string caption = text::cp932("サブリミナル実行中");
    std::string wordFace = text::cp932("HG行書体");
    std::string statusLineFace = text::cp932("ＭＳ Ｐ明朝");
};

const Texts &texts()
{
    static const Texts shared;
    return shared;
}

} // namespace

TForm3::TForm3(QWidget *parent)
    : TForm(parent, FormFrame::WithoutBoxes) // nothing closes, minimises or maximises it
    , Label1(new TLabel(this, "Label1"))
{
    setObjectName("Form3");
    SetCaption(texts().caption);
    moveFrameTo(479, 124);
    setOuterSize(443, 86);
    setOuterConstraints(443, 86, 990, 0);
    SetBorderIcons({false, false, false}); // no system menu: nothing closes it from its frame
    SetColor(clWhite);

    // The display font: the words are drawn in it and in its colour.
    Font()->SetName(texts().wordFace);
    Font()->SetHeight(-21);
    Font()->SetBold(true);
    Font()->SetCharset(SHIFTJIS_CHARSET);
    Font()->SetColor(clWindowText);

    Label1->SetParentFont(false);
    TFont *statusFont = Label1->Font();
    statusFont->SetName(texts().statusLineFace);
    statusFont->SetHeight(-29);
    statusFont->SetBold(true);
    statusFont->SetCharset(SHIFTJIS_CHARSET);
    statusFont->SetColor(clWindowText);
    Label1->move(16, 24);

    OnCreate = [this] { FormCreate(); };
}

void TForm3::FormCreate()
{
    TIniFile ini(settings::settingsFilePath());
    const std::string background = ini.ReadString(backgroundColorSection, colorKey, entryDefault);
    const std::string words = ini.ReadString(wordColorSection, colorKey, entryDefault);
    const std::string statusLine = ini.ReadString(statusLineColorSection, colorKey, entryDefault);
    // Through Form3, which already names this window while it is being created.
    Form3->SetColor(StringToColor(background));
    Form3->Font()->SetColor(StringToColor(words));
    Form3->Label1->Font()->SetColor(StringToColor(statusLine));
}

TRect TForm3::clientRect() const
{
    return ClientRect();
}

void TForm3::drawText(std::string_view text, const TRect &rect)
{
    const std::string terminated(text);
    TRect into = rect;
    DrawTextA(Canvas()->Handle(), terminated.c_str(), -1, &into, DT_WORDBREAK);
}

std::uint32_t TForm3::refreshIntervalMs() const
{
    return screenRefreshIntervalMs();
}

bool TForm3::waitForShownFrame()
{
    return TForm::waitForShownFrame();
}

void TForm3::setStatusLine(const std::string &text)
{
    Label1->SetCaption(text);
}

void TForm3::setDisplayFontSize(int points)
{
    Font()->SetSize(points);
}
