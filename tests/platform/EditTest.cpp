#include "platform/forms/Edit.h"
#include "platform/core/TextCodec.h"
#include "platform/forms/Form.h"

#include "Typing.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QToolTip>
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

class EditFixture : public ::testing::Test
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

class EditTest : public EditFixture, public ::testing::WithParamInterface<EditCase>
{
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
        EditCase {"PasteKeepsWhatCanBeStored", "ok", Input::Paste, QString::fromUtf8("ab한c"),
                  "okabc"},
        EditCase {"CommitKeepsWhatCanBeStored", "abc", Input::InputMethod,
                  QString::fromUtf8("ゔぁいおりん"), "abc" + text::cp932("ぁいおりん")},
        EditCase {"CharacterOutsideTheBasicPlaneIsLeftOutWhole", "", Input::InputMethod,
                  QString::fromUtf8("a𠮷b"), "ab"},
        EditCase {"WhatIsKeptIsStillCut", repeat(a, 30), Input::InputMethod,
                  QString::fromUtf8("ゔあいう"), repeat(a, 30) + text::cp932("あい")},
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

// What the user sees when characters are left out: a balloon by the field naming each once.
TEST_F(EditTest, TellsWhichCharactersWereLeftOut)
{
    QToolTip::hideText();
    edit.SetText("abc");
    give(Input::InputMethod, QString::fromUtf8("ゔぁゔ𠮷い"));
    EXPECT_EQ(edit.Text(), "abc" + text::cp932("ぁい"));
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("「ゔ」「𠮷」は使用できない文字です"));

    // Nothing else is told for what can be stored.
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    give(Input::InputMethod, QString::fromUtf8("う"));
    EXPECT_FALSE(QToolTip::isVisible());
}

// The input method's composition events as a context sends them: the composition shown, then
// what ends it.
void compose(QWidget *field, const QString &preedit)
{
    QInputMethodEvent event(preedit, {});
    QApplication::sendEvent(field, &event);
}

void commit(QWidget *field, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

TEST_F(EditTest, CancelledCompositionIsNeverCommittedLater)
{
    const QString kana = QString::fromUtf8("かんじ");
    edit.SetText("abc");
    edit.end(false);
    compose(&edit, kana);
    compose(&edit, QString()); // Escape: the field shows "abc" again
    // Some contexts commit the cancelled composition at the next focus move.
    commit(&edit, kana);
    EXPECT_EQ(edit.Text(), "abc");
    EXPECT_EQ(edit.text(), QString("abc"));

    // A composition typed again after it is committed as usual, even the same one.
    compose(&edit, kana);
    commit(&edit, kana);
    EXPECT_EQ(edit.Text(), "abc" + text::cp932("かんじ"));
}

// A click on the other field during a composition: the composition is committed where it was
// typed, by some contexts before the focus moves (Qt's ibus context, which then hands it over
// again to the field that has the focus now), by others just after (fcitx5's).
class CompositionAtFocusMove : public EditFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CompositionAtFocusMove, LandsOnlyInTheFieldWhereItWasTyped)
{
    const bool commitBeforeFocusMove = GetParam();
    TEdit other {&form, "Edit4"};
    other.SetText("ghi");
    other.show();
    const QString kana = QString::fromUtf8("かんじ");
    edit.SetText("abc");
    edit.end(false);
    compose(&edit, kana);
    if (commitBeforeFocusMove)
        commit(&edit, kana);
    other.setFocus();
    other.end(false);
    if (!commitBeforeFocusMove)
        commit(&edit, kana);
    commit(&other, kana);
    EXPECT_EQ(edit.Text(), "abc" + text::cp932("かんじ"));
    EXPECT_EQ(other.Text(), "ghi");

    // Text committed without a composition of its own still arrives (an ideographic space).
    commit(&other, QString::fromUtf8("　"));
    EXPECT_EQ(other.Text(), "ghi" + text::cp932("　"));
}

INSTANTIATE_TEST_SUITE_P(Contexts, CompositionAtFocusMove, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "CommitBeforeFocusMove" : "CommitAfterFocusMove");
});

} // namespace
