#include "platform/forms/Form.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window the user has put somewhere through the window manager must come back as the same
// native window: closed by the program or from its frame, then shown again.
TEST(FormTest, AClosedFormComesBackAsTheSameNativeWindow)
{
    TForm main;
    main.setMainForm(true);
    TForm form;
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPlatformWindow *native = form.windowHandle()->handle();
    const WId id = form.winId();

    form.Close();
    EXPECT_FALSE(form.isVisible());
    form.Show();
    EXPECT_EQ(form.windowHandle()->handle(), native);
    EXPECT_EQ(form.winId(), id);

    form.windowHandle()->close(); // as the close box does
    EXPECT_FALSE(form.isVisible());
    form.Show();
    EXPECT_EQ(form.windowHandle()->handle(), native);
}

} // namespace
