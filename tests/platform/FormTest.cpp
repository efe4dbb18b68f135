#include "platform/forms/Form.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window the user has put somewhere through the window manager must come back as the same
// native window: closed by the program or from its frame, then shown again. Each close is told
// (the main form's ends the program).
TEST(FormTest, AClosedFormComesBackAsTheSameNativeWindow)
{
    TForm form;
    int closes = 0;
    QObject::connect(&form, &TForm::closed, [&] { closes += form.isVisible() ? 100 : 1; });
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPlatformWindow *native = form.windowHandle()->handle();
    const WId id = form.winId();

    form.Close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closes, 1);
    form.Show();
    EXPECT_EQ(form.windowHandle()->handle(), native);
    EXPECT_EQ(form.winId(), id);

    form.windowHandle()->close(); // as the close box does
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closes, 2);
    form.Show();
    EXPECT_EQ(form.windowHandle()->handle(), native);
}

} // namespace
