#include "platform/application/Application.h"
#include "platform/application/ErrorBox.h"
#include "platform/core/TextCodec.h"
#include "platform/drawing/InvalidateRect.h"
#include "platform/forms/HandlerDispatch.h"

#include "ModalCloser.h"

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

namespace {

// A window whose construction and OnCreate the tests steer.
struct ProbeForm : TForm
{
    static inline ProbeForm **reference = nullptr;
    static inline ProbeForm *seenWhileConstructing = nullptr;
    static inline ProbeForm *seenInOnCreate = nullptr;
    static inline bool failConstruction = false;
    static inline bool failOnCreate = false;
    static inline int onCreateRuns = 0;
    static inline bool afterOnCreateError = false;

    ProbeForm()
    {
        seenWhileConstructing = *reference;
        if (failConstruction)
            throw EConvertError("construction failed");
        OnCreate = [] {
            ++onCreateRuns;
            seenInOnCreate = *reference;
            if (failOnCreate)
                throw EConvertError("'x' は整数ではありません");
            afterOnCreateError = true;
        };
    }
};

ProbeForm *ProbeA = nullptr;
ProbeForm *ProbeB = nullptr;
ProbeForm *ProbeC = nullptr;

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application.Initialize();
        Application.SetTitle(text::cp932("ミルフェザ"));
        ProbeForm::failConstruction = false;
        ProbeForm::failOnCreate = false;
        ProbeForm::onCreateRuns = 0;
        ProbeForm::afterOnCreateError = false;
    }
    void TearDown() override
    {
        Application.destroyForms();
        ProbeA = ProbeB = ProbeC = nullptr;
    }
    void create(ProbeForm *&reference)
    {
        ProbeForm::reference = &reference;
        Application.CreateForm(reference);
    }
};

TEST_F(ApplicationTest,
       CreateFormPublishesTheReferenceBeforeConstructionAndMakesTheFirstTheMainForm)
{
    create(ProbeA);
    EXPECT_EQ(ProbeForm::seenWhileConstructing, ProbeA);
    EXPECT_EQ(ProbeForm::seenInOnCreate, ProbeA);
    create(ProbeB);
    EXPECT_EQ(ProbeForm::seenWhileConstructing, ProbeB);
    EXPECT_EQ(Application.MainForm(), ProbeA);
    EXPECT_TRUE(ProbeA->hasTaskbarEntry()); // the program's one
    EXPECT_FALSE(ProbeB->hasTaskbarEntry());
    EXPECT_FALSE(ProbeA->isVisible()); // Run shows it, not CreateForm
}

// Qt would end its loop by itself, with 0, when the last window on the screen closes: here the
// error box, shown while no window of the program is (a colour dialog without an owner likewise).
// The program ends when its main form closes, and then only.
TEST_F(ApplicationTest, OnlyTheMainFormsCloseEndsTheEventLoop)
{
    create(ProbeA);
    ModalCloser closer;
    bool wentOn = false;
    QTimer::singleShot(
        0, [] { Application.ShowException(EConvertError("'x' は整数ではありません")); });
    QTimer::singleShot(300, [&] {
        wentOn = true;
        ProbeA->Close();
    });
    QTimer guard; // a guard, not a measure
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(closer.boxes.size(), 1u);
    EXPECT_TRUE(wentOn);
}

TEST_F(ApplicationTest, AnErrorInOnCreateIsShownOnceAndTheWindowIsKept)
{
    ModalCloser closer;
    ProbeForm::failOnCreate = true;
    create(ProbeA);
    ASSERT_NE(ProbeA, nullptr);
    EXPECT_EQ(ProbeForm::onCreateRuns, 1);
    EXPECT_FALSE(ProbeForm::afterOnCreateError);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].text, QString::fromUtf8("'x' は整数ではありません."));
    EXPECT_EQ(Application.MainForm(), ProbeA);
}

TEST_F(ApplicationTest, AFailedConstructionResetsTheReferenceAndPassesTheErrorOn)
{
    ProbeForm::failConstruction = true;
    EXPECT_THROW(create(ProbeA), EConvertError);
    EXPECT_EQ(ProbeA, nullptr);
    EXPECT_EQ(Application.MainForm(), nullptr);
    // The next window created becomes the main form.
    ProbeForm::failConstruction = false;
    create(ProbeB);
    EXPECT_EQ(Application.MainForm(), ProbeB);
}

TEST_F(ApplicationTest, TheErrorBoxIsCriticalWithOneOkButtonAndTheTitleAsCaption)
{
    ModalCloser closer;
    Application.ShowException(EIniFileException("/tmp/x/s/ss.dat に書き込めません"));
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, QString::fromUtf8("ミルフェザ"));
    EXPECT_EQ(closer.boxes[0].text, QString::fromUtf8("/tmp/x/s/ss.dat に書き込めません."));
    EXPECT_EQ(closer.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(closer.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST_F(ApplicationTest, AFullStopIsAppendedAfterAnyLastByteAboveIt)
{
    const struct
    {
        const char *message;
        const char *shown;
    } cases[] = {
        {"", ""}, // empty: nothing appended
        {"abc", "abc."}, // a letter is above "."
        {"done.", "done."}, // no second full stop
        {"a-", "a-"}, // "-" (0x2D) is below "."
        {"a,", "a,"}, // "," (0x2C) too
        {"x/", "x/."}, // "/" (0x2F) is above
        {"a 1", "a 1."}, // digits are above
        {"ません", "ません."}, // a multi-byte character always is
        {"。", "。."}, // even a Japanese full stop
    };
    for (const auto &c : cases)
        EXPECT_EQ(ErrorBox::text(c.message), QString::fromUtf8(c.shown)) << c.message;
}

TEST_F(ApplicationTest, AnErrorRaisedWhileABoxIsOpenIsNotStacked)
{
    ModalCloser closer;
    int raisedWhileOpen = 0;
    closer.whileBoxOpen = [&](QMessageBox &) {
        // As the next tick of a timer whose writes keep failing would.
        ++raisedWhileOpen;
        Application.ShowException(EIniFileException("again"));
    };
    Application.ShowException(EIniFileException("first"));
    EXPECT_EQ(raisedWhileOpen, 1);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].text, QStringLiteral("first."));
    EXPECT_EQ(closer.boxes[0].boxesOnScreen, 1);
    // Once it is closed, the next error gets its box.
    Application.ShowException(EIniFileException("later"));
    ASSERT_EQ(closer.boxes.size(), 2u);
    EXPECT_EQ(closer.boxes[1].text, QStringLiteral("later."));
}

TEST_F(ApplicationTest, AnErrorBoxTakenOffTheScreenComesBackWhenTheUserTurnsToTheProgram)
{
    create(ProbeA);
    ProbeA->Show();
    ModalCloser closer;
    bool cameBack = false;
    closer.whileBoxOpen = [&](QMessageBox &box) {
        // A window manager minimises the box; the user then activates the main window, which
        // the box blocks. Without the box back, nothing of the program would answer.
        box.setWindowState(Qt::WindowMinimized);
        ProbeA->activateWindow();
        cameBack = QTest::qWaitFor([&] { return !box.isMinimized() && box.isVisible(); }, 2000);
    };
    Application.ShowException(EIniFileException("/tmp/x/s/ss.dat に書き込めません"));
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_TRUE(cameBack);
}

TEST_F(ApplicationTest, DispatchShowsErrorsOfTheFamilyWithTheirTextAndOthersWithNone)
{
    ModalCloser closer;
    bool after = false;
    dispatchHandler([] { throw EOutOfResources("タイマーを取得できません"); });
    dispatchHandler([] { throw std::runtime_error("not ours"); });
    dispatchHandler([] { throw 42; });
    after = true;
    EXPECT_TRUE(after);
    ASSERT_EQ(closer.boxes.size(), 3u);
    EXPECT_EQ(closer.boxes[0].text, QString::fromUtf8("タイマーを取得できません."));
    EXPECT_EQ(closer.boxes[1].text, QString());
    EXPECT_EQ(closer.boxes[2].text, QString());
}

TEST_F(ApplicationTest, MinimizeMinimisesTheMainFormAndTakesTheOthersOffTheScreen)
{
    create(ProbeA);
    create(ProbeB);
    ProbeA->Show();
    ProbeB->Show();
    Application.Minimize();
    EXPECT_TRUE(ProbeA->isMinimized());
    EXPECT_FALSE(ProbeB->isVisible());

    // Shown again, the other window comes back while the main form stays minimised, and a
    // second Minimize leaves it alone: the application is minimised already.
    ProbeB->Show();
    Application.Minimize();
    EXPECT_TRUE(ProbeB->isVisible());
    EXPECT_FALSE(ProbeB->isMinimized());
    EXPECT_TRUE(ProbeA->isMinimized());
}

TEST_F(ApplicationTest, RestoringTheMainFormBringsBackWhatMinimizeHid)
{
    create(ProbeA);
    create(ProbeB);
    create(ProbeC);
    ProbeA->Show();
    ProbeB->Show();
    ProbeC->Show();
    Application.Minimize();
    ASSERT_FALSE(ProbeB->isVisible());
    ASSERT_FALSE(ProbeC->isVisible());
    ProbeC->Show(); // as Slow shows the display window over the minimised program
    ProbeC->Close(); // and a display mode hides it again before the user restores

    ProbeA->showNormal(); // the user brings the program back from the taskbar
    EXPECT_FALSE(ProbeA->isMinimized());
    EXPECT_TRUE(ProbeB->isVisible());
    EXPECT_FALSE(ProbeC->isVisible()); // the program's own Close stands

    // Only a restore after Minimize brings anything back.
    ProbeB->Close();
    ProbeA->showMinimized();
    ProbeA->showNormal();
    EXPECT_FALSE(ProbeB->isVisible());
}

// As the platform reports a state that the window manager gave a window (its minimise box, the
// taskbar, a key of the window manager): the window takes the state, then the event comes.
void reportState(TForm *form, Qt::WindowStates state)
{
    QWindow *window = form->windowHandle();
    QWindowStateChangeEvent change(window->windowStates());
    window->setWindowStates(state);
    QCoreApplication::sendEvent(window, &change);
}

TEST_F(ApplicationTest, TheMainFormMinimisedFromOutsideMinimisesTheProgram)
{
    create(ProbeA);
    create(ProbeB);
    create(ProbeC);
    ProbeA->Show();
    ProbeB->Show();
    reportState(ProbeA, Qt::WindowMinimized);
    EXPECT_TRUE(ProbeA->isMinimized());
    EXPECT_FALSE(ProbeB->isVisible()); // left the screen with it
    ProbeC->Show(); // shown while the program is minimised, as Slow does: it stays
    EXPECT_TRUE(ProbeC->isVisible());
    Application.Minimize(); // minimised already: nothing
    EXPECT_TRUE(ProbeC->isVisible());

    reportState(ProbeA, Qt::WindowNoState); // back from the taskbar
    EXPECT_TRUE(ProbeB->isVisible());
    EXPECT_TRUE(ProbeC->isVisible());

    // Minimize, and the state change it brings, hide each window once; all come back.
    Application.Minimize();
    EXPECT_FALSE(ProbeB->isVisible() || ProbeC->isVisible());
    reportState(ProbeA, Qt::WindowMinimized); // the window manager confirms
    reportState(ProbeA, Qt::WindowNoState);
    EXPECT_TRUE(ProbeB->isVisible() && ProbeC->isVisible());
}

TEST_F(ApplicationTest, InvalidateRectWithNoWindowRepaintsEveryWindowOfTheProgram)
{
    create(ProbeA);
    create(ProbeB);
    ProbeA->Show();
    ProbeB->Show();
    QApplication::processEvents();
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } countA, countB;
    ProbeA->installEventFilter(&countA);
    ProbeB->installEventFilter(&countB);
    InvalidateRect(nullptr, nullptr, false);
    QApplication::processEvents();
    EXPECT_GE(countA.paints, 1);
    EXPECT_GE(countB.paints, 1);
}

} // namespace
