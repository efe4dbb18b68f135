// A label's size follows its text and face, whether they change while its window is shown or
// while it is hidden (a hidden label is measured when it is shown).
#include "platform/forms/Label.h"
#include "platform/core/TextCodec.h"
#include "platform/forms/Form.h"
#include "platform/text/TextToQString.h"

#include <QFontMetrics>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The expected size is worked out apart from the label, from its current font and caption, so
// calling it after a change gives the size the label must have reached by then.
QSize expectedSize(const TLabel &label)
{
    const QFontMetrics metrics(label.Font()->toQFont());
    const std::string caption = label.Caption();
    // An empty caption is measured as one space, so the label is expected to keep a space's width
    // and a full line's height, not shrink to nothing.
    const QString shown = caption.empty() ? QStringLiteral(" ") : text::toQString(caption);
    return {metrics.horizontalAdvance(shown), metrics.height()};
}

TEST(Label, TakesTheSizeOfItsTextInItsFaceShownOrHidden)
{
    const struct
    {
        const char *change;
        std::function<void(TForm &, TLabel &)> apply;
    } cases[] = {
        {"text", [](TForm &, TLabel &label) { label.SetCaption(text::cp932("時計表示の文字")); }},
        {"empty text", [](TForm &, TLabel &label) { label.SetCaption(""); }},
        {"own height", [](TForm &, TLabel &label) { label.Font()->SetHeight(-29); }},
        {"own face and style",
         [](TForm &, TLabel &label) {
             label.Font()->SetName("IPAPMincho");
             label.Font()->SetBold(true);
         }},
        {"the form's height with the parent font",
         [](TForm &form, TLabel &label) {
             // The order matters: the label follows its parent first, and the height then changes
             // on the form alone, so the new size must reach the label through its parent.
             label.SetParentFont(true);
             form.Font()->SetHeight(-40);
         }},
        {"auto size back on",
         [](TForm &, TLabel &label) {
             // The longer caption arrives while auto size is off, so in the shown run switching it
             // on again must itself bring the size up to date.
             label.SetAutoSize(false);
             label.SetCaption(text::cp932("長い長い長い文字"));
             label.SetAutoSize(true);
         }},
    };
    for (const bool shownWhileChanging : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.change) + (shownWhileChanging ? ", shown" : ", hidden"));
            TForm form;
            form.Font()->SetName("IPAPGothic");
            form.Font()->SetHeight(-12);
            form.resize(400, 200);
            auto *label = new TLabel(&form, "Label1");
            label->SetParentFont(false);
            label->SetCaption("abc");
            if (shownWhileChanging) {
                form.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            }
            c.apply(form, *label);
            // In the hidden runs this is the window's first show, which the size check depends on.
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            EXPECT_EQ(label->size(), expectedSize(*label));
            // A colour is not part of the face: the size stays.
            const QSize before = label->size();
            label->Font()->SetColor(0xFF);
            EXPECT_EQ(label->size(), before);
        }
    }
}

} // namespace
