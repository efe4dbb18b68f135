/*
 * Checks that two radio buttons on one form exclude each other, that OnClick runs for the button
 * that becomes checked and not for the one that loses its check, and that the Tab stop moves along
 * with the check.
 */
#include "platform/forms/RadioButton.h"
#include "platform/forms/Form.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(RadioButtonTest, OnClickRunsOnlyWhenAButtonTurnsCheckedAndOneIsCheckedPerParent)
{
    TForm form;
    TRadioButton first(&form, "RadioButton1");
    TRadioButton second(&form, "RadioButton2");
    int firstClicks = 0;
    int secondClicks = 0;
    first.OnClick = [&] { ++firstClicks; };
    second.OnClick = [&] { ++secondClicks; };
    first.SetCaption("one");
    second.SetCaption("two");
    first.SetBounds(0, 0, 80, 17);
    second.SetBounds(0, 20, 80, 17);
    form.show();

    // Checking from code runs the handler just as a click does: secondClicks is 1 before any mouse
    // event.
    second.SetChecked(true);
    EXPECT_EQ(secondClicks, 1);
    QTest::mouseClick(&first, Qt::LeftButton);
    EXPECT_TRUE(first.Checked());
    EXPECT_FALSE(second.Checked());
    EXPECT_EQ(firstClicks, 1);
    // The checked one again: nothing.
    QTest::mouseClick(&first, Qt::LeftButton);
    first.SetChecked(true);
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 1);
}

TEST(RadioButtonTest, OnlyTheCheckedButtonIsATabStop)
{
    TForm form;
    TRadioButton first(&form, "RadioButton1");
    TRadioButton second(&form, "RadioButton2");
    second.SetChecked(true);
    EXPECT_FALSE(first.focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(second.focusPolicy() & Qt::TabFocus);
    first.SetChecked(true);
    EXPECT_TRUE(first.focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(second.focusPolicy() & Qt::TabFocus);
    // The unchecked button leaves the Tab order but can still take the focus from a click.
    EXPECT_TRUE(second.focusPolicy() & Qt::ClickFocus);
}

} // namespace
