/*
 * Runs a table of captions through parseMnemonics and checks both parts of each result, the text
 * left to show and the positions to underline. Positions count in the shown text: "R&&D &x" gives
 * 4, the x of "R&D x".
 */
#include "platform/text/Mnemonics.h"

#include <gtest/gtest.h>

namespace {

struct MnemonicCase
{
    QString caption;
    QString shown;
    QList<int> underlined;
};

const MnemonicCase cases[] = {
    {"", "", {}},           {"a", "a", {}},      {"&a", "a", {0}},
    {"a&&b", "a&b", {}},    {"&&&a", "&a", {1}}, {"R&&D &x", "R&D x", {4}},
    {"a&", "a", {}}, // a final "&" marks nothing and is not shown
    {"&", "", {}},          {"&&&", "&", {}},    {"&\r", "\r", {0}},
    {"&a&b", "ab", {0, 1}},
};

TEST(Mnemonics, TakeTheMarksOutAndUnderlineTheCharacterAfterEach)
{
    for (const MnemonicCase &c : cases) {
        const Mnemonics parsed = parseMnemonics(c.caption);
        EXPECT_EQ(parsed.text, c.shown) << c.caption.toStdString();
        EXPECT_EQ(parsed.underlined, c.underlined) << c.caption.toStdString();
    }
}

} // namespace
