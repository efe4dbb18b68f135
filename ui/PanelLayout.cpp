/*
 * Gives a form its shared frame, colour and font, then its place and client size; TForm1 and
 * TForm2 call it before they create their controls.
 */
#include "ui/PanelLayout.h"

#include "platform/core/TextCodec.h"
#include "platform/forms/Form.h"

void applyPanelLayout(TForm &form, const std::string &caption, int left, int top, int clientWidth,
                      int clientHeight)
{
    static const std::string face = text::cp932("ＭＳ Ｐゴシック");
    form.SetCaption(caption);
    form.SetBorderStyle(bsSingle);
    form.SetBorderIcons({.SystemMenu = true, .Minimize = true, .Maximize = false});
    form.SetColor(clBtnFace);
    form.Font()->SetName(face);
    // Negative, so 12 px measures the characters without their internal leading.
    form.Font()->SetHeight(-12);
    form.Font()->SetCharset(SHIFTJIS_CHARSET);
    form.moveFrameTo(left, top);
    form.setClientSize(clientWidth, clientHeight);
}
