/*
 * Checks what runs while sleepAnsweringScreenReader holds the thread: calls queued to a bridge
 * object are carried out within the pause, while a call queued to another object, or a handler set
 * off by the bridge's call, waits for the next processEvents. Each test first installs
 * accessibility and lets one queued call reach the bridge through the event loop, and only then
 * pauses.
 */
#include "platform/forms/ScreenReaderQuestions.h"
#include "platform/forms/Accessibility.h"
#include "platform/forms/Form.h"
#include "platform/forms/RadioButton.h"

#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

namespace {

// Stands for Qt's accessibility bridge: a virtual object on the bus, whose questions reach it as
// meta calls posted from the bus's thread.
class Bridge : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};

TEST(ScreenReaderQuestionsTest, APauseAnswersTheReaderAndRunsNothingElse)
{
    installAccessibility();
    Bridge bridge;
    QObject other;
    int answered = 0;
    int otherRan = 0;
    // The reader's first question goes through the event loop, as before any tick.
    const auto answer = [&answered] { ++answered; };
    QMetaObject::invokeMethod(&bridge, answer, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_EQ(answered, 1);

    QMetaObject::invokeMethod(&bridge, answer, Qt::QueuedConnection);
    const auto runOther = [&otherRan] { ++otherRan; };
    // Queued like the bridge's call, but to a plain QObject: the receiver is what tells the two
    // apart.
    QMetaObject::invokeMethod(&other, runOther, Qt::QueuedConnection);
    sleepAnsweringScreenReader(60);
    EXPECT_EQ(answered, 2) << "the reader's question waiting during the pause is answered in it";
    EXPECT_EQ(otherRan, 0) << "whatever else waits runs after the pause, from the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(otherRan, 1);
}

TEST(ScreenReaderQuestionsTest, ARadioButtonToggledByTheReaderDuringAPauseRunsItsHandlerAfterIt)
{
    installAccessibility();
    Bridge bridge;
    TForm form;
    TRadioButton radio(&form, "RadioButton1");
    int handled = 0;
    radio.OnClick = [&handled] { ++handled; };
    const auto nothing = [] {};
    // The call may be empty, since only its delivery to the bridge matters.
    QMetaObject::invokeMethod(&bridge, nothing, Qt::QueuedConnection);
    QCoreApplication::processEvents(); // the bridge is known

    // The lambda acts on the radio button but is posted to the bridge, so it counts as the
    // reader's question.
    const auto toggle = [&radio] { radio.toggle(); };
    QMetaObject::invokeMethod(&bridge, toggle, Qt::QueuedConnection);
    sleepAnsweringScreenReader(60);
    EXPECT_TRUE(radio.isChecked()) << "the reader's toggle is done in the answer";
    EXPECT_EQ(handled, 0) << "the program's handler does not run inside the tick";
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
}

} // namespace
