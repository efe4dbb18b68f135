// The settings window: its layout, the words it loads and stores, and the colour buttons.
#include "StartedProgram.h"

#include "ModalCloser.h"
#include "Typing.h"

#include "platform/core/Formatting.h"
#include "settings/StringToColor.h"

#include <QTest>

namespace {

// Drives the settings window by clicks and keystrokes, then checks the result in the settings file
// through read(section, key) and, for colours, on the display window Form3. A test calls start()
// before it touches a form; those that make the file read-only do so after that, so that only the
// later write fails. Error boxes and colour dialogs are answered and recorded by a ModalCloser
// that must exist before the click. The cycle position in [jun] is 2 here, so a completed save,
// which stores 3, can be told from one that stopped early.
const std::string words = "[moji]\r\n1=one\r\n2=two\r\n3=three\r\n[jun]\r\n1=2\r\n";

class Unit2Test : public StartedProgram
{
protected:
    // As the user empties a field: select all, then delete.
    static void erase(TEdit *edit)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    void click(const char *name)
    {
        // The click goes straight to the widget, so a test may use it without showing Form2 first,
        // as the cancelled colour test does.
        QTest::mouseClick(Form2->findChild<QWidget *>(name), Qt::LeftButton);
    }
};

TEST_F(Unit2Test, WindowHasItsLayout)
{
    start(words);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Form2->windowTitle(), qt("設定・・・ノルヴァン＋α0.8"));
    EXPECT_EQ(Form2->pos(), QPoint(748, 121));
    EXPECT_EQ(Form2->size(), QSize(292, 280));
    // Equal limits mean the user cannot resize the window.
    EXPECT_EQ(Form2->minimumSize(), Form2->maximumSize());
    EXPECT_TRUE(Form2->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Form2->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Form2->Font()->Name(), text::cp932("ＭＳ Ｐゴシック"));

    EXPECT_EQ(Form2->Label1->Caption(), text::cp932("★表示文字設定（文字を指定してください）"));
    EXPECT_EQ(Form2->Label1->pos(), QPoint(16, 16));
    EXPECT_EQ(Form2->Label2->Caption(), text::cp932("★カラー設定（色を指定してください）"));
    EXPECT_EQ(Form2->Label2->pos(), QPoint(16, 128));

    const struct
    {
        const char *name;
        const char *caption;
        QRect geometry;
    } buttons[] = {
        {"Button2", "設定完了", {176, 232, 89, 41}},
        {"Button1", "背景色選択", {192, 144, 81, 25}},
        {"Button3", "文字色（上）", {16, 144, 75, 25}},
        {"Button4", "文字色（下）", {104, 144, 73, 25}},
    };
    for (const auto &b : buttons) {
        auto *button = Form2->findChild<QPushButton *>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), qt(b.caption)) << b.name;
        EXPECT_EQ(button->geometry(), b.geometry) << b.name;
        EXPECT_EQ(button->font().pixelSize(), 12) << b.name;
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << b.name;
    }
    const struct
    {
        const char *name;
        QRect geometry;
    } fields[] = {
        {"Edit2", {16, 40, 233, 20}}, {"Edit3", {16, 64, 233, 20}}, {"Edit4", {16, 88, 233, 20}}};
    for (const auto &f : fields) {
        auto *edit = Form2->findChild<TEdit *>(f.name);
        ASSERT_NE(edit, nullptr) << f.name;
        EXPECT_EQ(edit->geometry(), f.geometry) << f.name;
        EXPECT_EQ(edit->MaxLength(), 35) << f.name;
        // Form2 is still hidden, so isVisible() would be false for every field; isVisibleTo tells
        // whether the field would show along with its window.
        EXPECT_TRUE(edit->isVisibleTo(Form2) && edit->isEnabled() && !edit->isReadOnly()) << f.name;
    }
    // Edit5 stays hidden even when the window shows. It only holds the blank word that the save
    // stores in slot 4.
    EXPECT_FALSE(Form2->Edit5->isVisibleTo(Form2));
    EXPECT_EQ(Form2->Edit5->geometry(), QRect(112, 240, 57, 20));
    std::string blanks; // 18 ideographic spaces
    // Each space is the two bytes 81 40, so the text is 36 bytes long, one more than the 35 that
    // the visible fields allow.
    for (int i = 0; i < 18; ++i)
        blanks += "\x81\x40";
    EXPECT_EQ(Form2->Edit5->Text(), blanks);
    EXPECT_EQ(Form2->Edit5->MaxLength(), 0);
    EXPECT_EQ(tabChain(Form2),
              QStringList({"Edit2", "Edit3", "Edit4", "Button2", "Button1", "Button3", "Button4"}));
}

TEST_F(Unit2Test, FormCreateFillsTheWordFieldsAndWithNoFileShowsZero)
{
    start(words);
    EXPECT_EQ(Form2->Edit2->Text(), "one");
    EXPECT_EQ(Form2->Edit3->Text(), "two");
    EXPECT_EQ(Form2->Edit4->Text(), "three");
    TearDown();
    // Writing the file first makes sure there is one to remove, so the second start surely finds
    // no ss.dat.
    folder.write("s/ss.dat", "");
    ::remove(folder.settingsFile().c_str());
    SetUp();
    start();
    EXPECT_EQ(Form2->Edit2->Text(), "0");
    EXPECT_EQ(Form2->Edit3->Text(), "0");
    EXPECT_EQ(Form2->Edit4->Text(), "0");
}

TEST_F(Unit2Test, SettingsDoneStoresInOrderRestartsTheCycleAndHides)
{
    start(); // no settings file yet: "設定完了" creates it
    Form2->Show();
    erase(Form2->Edit2);
    typeText(Form2->Edit2, qt("日本語の言葉"));
    erase(Form2->Edit3); // an emptied field stores an empty word
    click("Button2");
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(read("moji", "1"), text::cp932("日本語の言葉"));
    EXPECT_EQ(read("moji", "2"), "");
    // Edit4 was not touched, so it stores the "0" it showed for the missing word.
    EXPECT_EQ(read("moji", "3"), "0");
    EXPECT_EQ(read("moji", "4"), Form2->Edit5->Text());
    // Position 3 makes the next tick go on to word slot 1.
    EXPECT_EQ(read("jun", "1"), "3");
    const std::string file = folder.read("s/ss.dat");
    EXPECT_LT(file.find("[moji]"), file.find("[jun]"));
    // find returns the first hit, and [moji] comes first, so this "1=" belongs to the words and
    // not to [jun].
    EXPECT_LT(file.find("1="), file.find("2="));
    EXPECT_LT(file.find("3="), file.find("4="));
}

TEST_F(Unit2Test, TypingStopsAt35Bytes)
{
    start(words);
    Form2->Show();
    erase(Form2->Edit2);
    typeText(Form2->Edit2, QString(40, 'a'));
    erase(Form2->Edit3);
    // Twenty characters of two bytes make 40. Seventeen fill 34 bytes and an eighteenth would need
    // 36, so the last free byte stays unused and no character is split.
    typeText(Form2->Edit3, QString(20, QChar(0x3042)));
    click("Button2");
    EXPECT_EQ(read("moji", "1"), std::string(35, 'a'));
    EXPECT_EQ(read("moji", "2").size(), 34u); // 17 double-byte characters
}

TEST_F(Unit2Test, LongWordsAndUndecodableBytesAreStoredBackWholeAndAWordEndsAtANul)
{
    // These 25 double-byte characters take 50 bytes. The limit of 35 holds for typing, not for a
    // word loaded from the file.
    const std::string longWord = text::cp932("とても長い言葉はこの欄の三十五バイトを超えています");
    // 0x81 opens a double-byte character, but 0x20 cannot be its second byte. Such bytes come back
    // whole only if an unedited field returns what it was given instead of encoding its shown text
    // again.
    const std::string undecodable = "ok\xff\x81\x20x";
    // The explicit length of 5 is needed because construction from a plain literal would stop at
    // the NUL.
    const std::string withNul("ab\0cd", 5); // a file edited by hand
    ASSERT_GT(longWord.size(), 35u);
    start("[moji]\r\n1=" + longWord + "\r\n2=" + undecodable + "\r\n3=" + withNul + "\r\n");
    EXPECT_EQ(Form2->Edit2->Text(), longWord);
    EXPECT_EQ(Form2->Edit4->Text(), "ab"); // a field's text ends at its first NUL
    EXPECT_EQ(Form2->Edit4->text(), qt("ab")); // and the field shows that, nothing after it
    ModalCloser closer;
    click("Button2");
    EXPECT_TRUE(closer.boxes.empty());
    EXPECT_EQ(read("moji", "1"), longWord);
    EXPECT_EQ(read("moji", "2"), undecodable);
    EXPECT_EQ(read("moji", "3"), "ab");
    EXPECT_EQ(read("jun", "1"), "3");

    // Edited, the field hands back what it shows.
    TearDown();
    SetUp();
    start("[moji]\r\n3=" + withNul + "\r\n");
    Form2->Show();
    // Moves the caret to the end without selecting, so the X is added to "ab" and does not replace
    // it.
    Form2->Edit4->end(false);
    typeText(Form2->Edit4, "X");
    click("Button2");
    EXPECT_TRUE(closer.boxes.empty());
    EXPECT_EQ(read("moji", "3"), "abX");
}

TEST_F(Unit2Test, AFailedSettingsDoneShowsThePathAndKeepsTheWindowOpen)
{
    start(words);
    Form2->Show();
    // Has to follow start(), which needs to put the words into the file first.
    makeSettingsReadOnly();
    const std::string before = folder.read("s/ss.dat");
    ModalCloser closer;
    click("Button2");
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].title, qt("ミルフェザ"));
    EXPECT_TRUE(closer.boxes[0].text.contains(QString::fromStdString(folder.settingsFile())))
        << closer.boxes[0].text.toStdString();
    EXPECT_TRUE(closer.boxes[0].text.endsWith(qt("に書き込めません.")));
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(folder.read("s/ss.dat"), before);
}

TEST_F(Unit2Test, ASettingsDoneFailingAtItsSecondOrThirdWriteKeepsTheEarlierOnes)
{
    // A text the program sets may hold a line break, which the settings file refuses to store.
    const struct
    {
        const char *field;
        std::vector<std::string> stored; // word slots 1 to 3 afterwards
    } cases[] = {
        {"Edit3", {"new", "two", "three"}},
        {"Edit4", {"new", "new", "three"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        start(words);
        Form2->Show();
        // The field under test gets the line break and the others "new". With Edit3, slot 1
        // becomes "new", slot 2 is refused and keeps "two", and slot 3 is never tried and keeps
        // "three".
        for (TEdit *edit : {Form2->Edit2, Form2->Edit3, Form2->Edit4})
            edit->SetText(edit->objectName() == c.field ? "a\nb" : "new");
        ModalCloser closer;
        click("Button2");
        ASSERT_EQ(closer.boxes.size(), 1u);
        EXPECT_TRUE(closer.boxes[0].text.startsWith(QString::fromStdString(folder.settingsFile())
                                                    + qt(" に書き込めません")))
            << closer.boxes[0].text.toStdString();
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_EQ((std::vector {read("moji", "1"), read("moji", "2"), read("moji", "3")}),
                  c.stored);
        EXPECT_EQ(read("jun", "1"), "2"); // never reached
        // Removes this case's windows so that the next start() in the loop builds fresh ones.
        Application.destroyForms();
    }
}

TEST_F(Unit2Test, TheCloseBoxStoresNothingAndKeepsWhatWasTyped)
{
    start(words);
    Form2->Show();
    typeText(Form2->Edit2, "x");
    const std::string before = folder.read("s/ss.dat");
    Form2->close();
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(folder.read("s/ss.dat"), before);
    // Closing only hides the window; the same object lives on with its edited text.
    EXPECT_EQ(Form2->Edit2->Text(), "onex");
}

// Ties a colour button to the section it writes and to the place on Form3 where its colour ends
// up. That colour is read through a function because Form3 does not exist yet when the table is
// initialised.
struct ColorButton
{
    const char *button;
    const char *section;
    TColor (*applied)();
};

const ColorButton colorButtons[] = {
    {"Button1", "iroH", [] { return Form3->Color(); }},
    {"Button3", "iroM", [] { return Form3->Font()->Color(); }},
    {"Button4", "iroJ", [] { return Form3->Label1->Font()->Color(); }},
};

TEST_F(Unit2Test, ColorButtonsStoreTheChosenColorAndApplyIt)
{
    start(words);
    Form2->Show();
    ModalCloser closer;
    QColor preselected;
    int step = 0;
    for (const auto &b : colorButtons) {
        // Red is 10, 20 and 30 in turn, so a colour stored or applied for the wrong button would
        // show.
        const QColor chosen(10 * ++step, 0x20, 0xF0);
        closer.answerColorDialog = [&](QColorDialog &dialog) {
            // Read before the new colour is set, to catch what the dialog opened with.
            preselected = dialog.currentColor();
            dialog.setCurrentColor(chosen);
            dialog.accept();
        };
        click(b.button);
        // A TColor keeps red in its lowest byte: the first colour is 10 + 256 * 32 + 65536 * 240 =
        // 15736842.
        const TColor value = chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
        EXPECT_EQ(read(b.section, "1"), IntToStr(value)) << b.button;
        EXPECT_EQ(b.applied(), value) << b.button;
        if (step == 1)
            EXPECT_EQ(preselected, QColor(Qt::black));
        else // the colour last confirmed, whichever button it was for
            EXPECT_EQ(preselected, QColor(10 * (step - 1), 0x20, 0xF0)) << b.button;
    }
    EXPECT_TRUE(closer.boxes.empty());
}

TEST_F(Unit2Test, ACancelledColorStoresAndChangesNothing)
{
    start(words);
    ModalCloser closer; // cancels
    const std::string before = folder.read("s/ss.dat");
    for (const auto &b : colorButtons) {
        const TColor was = b.applied();
        click(b.button);
        EXPECT_EQ(b.applied(), was) << b.button;
    }
    // Proves that every click really opened a dialog; a dead button would leave the file and
    // colours unchanged too.
    EXPECT_EQ(closer.colorDialogs, 3);
    EXPECT_EQ(folder.read("s/ss.dat"), before);
}

TEST_F(Unit2Test, AFailedColorWriteAppliesNothing)
{
    start(words);
    makeSettingsReadOnly();
    ModalCloser closer;
    closer.answerColorDialog = [](QColorDialog &dialog) {
        dialog.setCurrentColor(QColor(0x11, 0x22, 0x33));
        dialog.accept();
    };
    for (const auto &b : colorButtons) {
        const TColor was = b.applied();
        click(b.button);
        // The write comes before the colour is applied, so a refused write leaves Form3 as it was.
        EXPECT_EQ(b.applied(), was) << b.button;
    }
    ASSERT_EQ(closer.boxes.size(), 3u);
    EXPECT_TRUE(closer.boxes[0].text.contains(QString::fromStdString(folder.settingsFile())));
    // The dialog keeps the confirmed colour for next time.
    EXPECT_EQ(Form2->ColorDialog1->Color(), 0x11 + 256 * 0x22 + 65536 * 0x33);
}

} // namespace
