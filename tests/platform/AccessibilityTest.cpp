#include "platform/forms/Accessibility.h"
#include "platform/core/TextCodec.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"

#include <QAccessible>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(AccessibilityTest, AWindowIsAFrameNamedByItsCaptionWithItsShownControlsOnly)
{
    installAccessibility();
    TForm form;
    form.SetCaption(text::cp932("設定・・・ノルヴァン＋α0.8"));
    QLineEdit shown(&form);
    QLineEdit hidden(&form);
    hidden.setVisible(false);
    form.show();

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QString::fromUtf8("設定・・・ノルヴァン＋α0.8"));
    ASSERT_EQ(window->childCount(), 1);
    EXPECT_EQ(window->child(0)->object(), &shown);
    EXPECT_EQ(window->indexOfChild(QAccessible::queryAccessibleInterface(&shown)), 0);
    EXPECT_EQ(window->indexOfChild(QAccessible::queryAccessibleInterface(&hidden)), -1);
}

TEST(AccessibilityTest, ALabelIsNamedByTheTextItShows)
{
    installAccessibility();
    TForm form;
    TLabel label(&form, "Label1");
    label.SetCaption(text::cp932("ヒント"));
    label.SetHint(text::cp932("設定→表示文字設定を空にすれば単純な時間表示ソフトとして使えます。"));
    form.show();

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8("ヒント"));
    EXPECT_EQ(
        accessible->text(QAccessible::Description),
        QString::fromUtf8("設定→表示文字設定を空にすれば単純な時間表示ソフトとして使えます。"));

    // The offscreen platform has no accessibility bridge, so the change events are seen only by
    // the end-to-end test over AT-SPI; here the name follows the text.
    label.SetCaption(text::cp932("2026年1月2日 3時4分5秒"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8("2026年1月2日 3時4分5秒"));
    label.SetCaption("R&&D &x"); // drawn "R&D x", with x underlined
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("R&D x"));
    label.SetCaption("ab&"); // drawn "ab": a final "&" is not read either
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("ab"));
}

} // namespace
