#include "platform/forms/Edit.h"
#include "platform/core/TextCodec.h"
#include "platform/forms/Form.h"

#include "Typing.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

enum class Input { Type, Paste, InputMethod };

struct EditCase
{
    const char *name;
    std::string startBytes; // set by the program
    Input how;
    QString input; // what the user types, pastes or commits, at the end of the text
    std::string expectedBytes;
};

std::string repeat(const std::string &piece, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += piece;
    return all;
}

class EditTest : public ::testing::TestWithParam<EditCase>
{
protected:
    TForm form;
    TEdit edit {&form, "Edit2"};

    void SetUp() override
    {
        edit.SetMaxLength(35);
        form.show();
        edit.setFocus();
    }

    void give(Input how, const QString &input)
    {
        edit.end(false);
        switch (how) {
        case Input::Type:
            typeText(&edit, input);
            break;
        case Input::Paste:
            QGuiApplication::clipboard()->setText(input);
            edit.paste();
            break;
        case Input::InputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(input);
            QApplication::sendEvent(&edit, &commit);
            break;
        }
        }
    }
};

TEST_P(EditTest, LimitsWhatTheUserEntersToCodePage932Bytes)
{
    const EditCase &c = GetParam();
    edit.SetText(c.startBytes);
    give(c.how, c.input);
    EXPECT_EQ(edit.Text(), c.expectedBytes);
    // What the field shows is what it hands back.
    EXPECT_EQ(edit.text().toStdString(), text::cp932ToUtf8(c.expectedBytes));
}

const std::string a = "a";
const std::string hiraganaA = text::cp932("あ");

INSTANTIATE_TEST_SUITE_P(
    Cases, EditTest,
    ::testing::Values(
        EditCase {"SingleByteStopsAt35", "", Input::Type, QString(40, 'a'), repeat(a, 35)},
        EditCase {"DoubleByteStopsAt17", "", Input::Type, QString(20, QChar(0x3042)),
                  repeat(hiraganaA, 17)},
        EditCase {"OneByteFitsAfter17DoubleByte", repeat(hiraganaA, 17), Input::Type, "bc",
                  repeat(hiraganaA, 17) + "b"},
        EditCase {"DoubleByteDoesNotFitInOneByte", repeat(a, 34), Input::Type,
                  QString(QChar(0x3042)), repeat(a, 34)},
        EditCase {"PasteIsCutToTheRoom", repeat(a, 30), Input::Paste, QString::fromUtf8("ああああ"),
                  repeat(a, 30) + repeat(hiraganaA, 2)},
        EditCase {"PasteStopsAtALineBreak", "x", Input::Paste, "ab\r\ncd", "xab"},
        EditCase {"PasteOfOnlyALineBreakAddsNothing", "x", Input::Paste, "\nab", "x"},
        EditCase {"InputMethodCommitIsCut", "", Input::InputMethod, QString(20, QChar(0x3042)),
                  repeat(hiraganaA, 17)},
        EditCase {"CharacterOutsideCodePage932IsRefused", "ok", Input::Type,
                  QString::fromUtf8("한"), "ok"},
        EditCase {"PasteHoldingOneIsRefusedWhole", "ok", Input::Paste, QString::fromUtf8("ab한"),
                  "ok"},
        EditCase {"ProgramTextOverTheLimitTakesNoMore", repeat(a, 40), Input::Type, "b",
                  repeat(a, 40)},
        EditCase {"WaveDashAndIdeographicSpaceUseMicrosoftsTable", "", Input::Type,
                  QString::fromUtf8("～　"), "\x81\x60\x81\x40"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditTest, TextTheProgramSetsIsNeverCutAndCanBeShortenedByTheUser)
{
    const std::string word = repeat(hiraganaA, 30); // 60 bytes
    edit.SetText(word);
    EXPECT_EQ(edit.Text(), word);
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), repeat(hiraganaA, 29));
}

TEST_F(EditTest, BytesThatDoNotDecodeSurviveUntilTheUserEdits)
{
    const std::string bytes = std::string("ok\xff") + hiraganaA + "\x81\x20";
    ASSERT_FALSE(text::decodesCleanly(bytes));
    edit.SetText(bytes);
    EXPECT_EQ(edit.Text(), bytes);
    // Focus and cursor moves are not edits.
    edit.home(false);
    edit.end(false);
    EXPECT_EQ(edit.Text(), bytes);
    // An edit: what cannot be told apart any more goes.
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.Text(), std::string("ok") + hiraganaA + " x");
}

TEST_F(EditTest, NoLimitWhenMaxLengthIsZero)
{
    edit.SetMaxLength(0);
    QTest::keyClicks(&edit, QString(50, 'z'));
    EXPECT_EQ(edit.Text(), repeat("z", 50));
}

} // namespace
