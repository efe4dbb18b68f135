// Start-up as the entry point runs it: which windows exist and show, and start-up's errors.
#include "StartedProgram.h"

#include "ModalCloser.h"

#include <functional>
#include <stdexcept>

namespace {

// Starts the whole program in each test and then looks at the global form pointers, Application
// and the settings folder. A test that expects an error box, or wants to prove there is none,
// creates its ModalCloser before start(), because the box would come up during that call and is
// read from closer.boxes afterwards. The last test hands its own start-up functions to
// Application.runEntryPoint, to see what happens to an exception that nothing else catches.
class StartupTest : public StartedProgram
{
};

TEST_F(StartupTest, OnlyTheMainWindowIsOnScreenAndNothingRuns)
{
    start();
    // Stops the test here if a window is missing, since the lines below dereference all three
    // pointers.
    ASSERT_TRUE(Form1 && Form2 && Form3);
    EXPECT_EQ(Application.MainForm(), Form1);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_TRUE(Form1->concentrationChecked());
    EXPECT_FALSE(Form1->Timer1->isRunning() || Form1->Timer2->isRunning());
    EXPECT_FALSE(folder.exists("s/ss.dat")); // start-up writes nothing
}

TEST_F(StartupTest, WithNoSettingsFileTheWordsAreZeroAndTheDisplayWindowIsBlack)
{
    ModalCloser closer;
    start();
    EXPECT_EQ(Form2->Edit2->Text(), "0");
    EXPECT_EQ(Form2->Edit3->Text(), "0");
    EXPECT_EQ(Form2->Edit4->Text(), "0");
    EXPECT_EQ(Form3->Color(), 0);
    EXPECT_EQ(Form3->Font()->Color(), 0);
    EXPECT_EQ(Form3->Label1->Font()->Color(), 0);
    EXPECT_TRUE(closer.boxes.empty());
}

TEST_F(StartupTest, ABadColorGivesOneErrorBoxAndStartUpGoesOn)
{
    ModalCloser closer;
    // The background's 255 converts first and is applied, then 'blau' fails and ends FormCreate's
    // conversions.
    start("[iroH]\r\n1=255\r\n[iroM]\r\n1=blau\r\n[iroJ]\r\n1=65280\r\n");
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, qt("ミルフェザ"));
    EXPECT_EQ(closer.boxes[0].text, qt("'blau' は整数ではありません."));
    ASSERT_NE(Form3, nullptr);
    EXPECT_EQ(Form3->Color(), 255); // set before the bad one
    EXPECT_EQ(Application.MainForm(), Form1);
    EXPECT_TRUE(Form1->isVisible());
}

// A window whose construction fails.
class Unbuildable : public TForm
{
public:
    Unbuildable() { throw Exception("ウィンドウを作成できません"); }
};

TEST_F(StartupTest, TheEntryPointsLastHandlerShowsWhatEscapesStartUpAndEndsWithZero)
{
    // CreateForm gets this by reference in the third case. The constructor throws, so it must
    // still be null after the loop.
    Unbuildable *unbuilt = nullptr;
    const struct
    {
        const char *name;
        std::function<void()> startUp;
        QString shown;
    } cases[] = {
        {"an error of the program's family, with its full stop",
         [] { throw EIniFileException("/x/s/ss.dat に書き込めません"); },
         qt("/x/s/ss.dat に書き込めません.")},
        {"any other error, with no text", [] { throw std::runtime_error("not shown"); }, ""},
        {"a window that cannot be created",
         [&] {
             // The three regular windows are built first, so the failure comes with windows
             // already there to be destroyed.
             start();
             Application.CreateForm(unbuilt);
         },
         qt("ウィンドウを作成できません.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ModalCloser closer;
        // The first two cases never call start(), so the title expected on the box is set here.
        Application.SetTitle(text::cp932("ミルフェザ"));
        EXPECT_EQ(Application.runEntryPoint(c.startUp), 0);
        ASSERT_EQ(closer.boxes.size(), 1u);
        EXPECT_EQ(closer.boxes[0].title, qt("ミルフェザ"));
        EXPECT_EQ(closer.boxes[0].text, c.shown);
        EXPECT_EQ(Application.MainForm(), nullptr); // the windows are gone with the program
    }
    EXPECT_EQ(unbuilt, nullptr);
}

} // namespace
