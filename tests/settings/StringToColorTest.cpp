/*
 * Checks the conversion of settings text to a colour and back to decimal text. Two tables drive
 * the parser: one pairs inputs with the value expected, the other holds inputs that must raise
 * EConvertError, whose message is then compared word for word. The colour name table is read back
 * through the same parser, and so is the decimal text that IntToStr writes.
 */
#include "settings/StringToColor.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "settings/ColorNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

struct ColorCase
{
    std::string text;
    TColor expected;
};

// Hexadecimal text may use all 32 bits, and the result is the same bits read as signed, so
// $FFFFFFFF gives -1. Decimal text reaches the same values by sign: -2147483633 is -2147483648 +
// 15, which is 0x8000000F, the value of clBtnFace.
const ColorCase accepted[] = {
    {"16777215", 0xFFFFFF},
    {"255", 0x0000FF},
    {"0", 0},
    {"clRed", 0x0000FF},
    {"CLRED", 0x0000FF},
    {"clred", 0x0000FF},
    {"$FF0000", 0xFF0000},
    {"0xFF0000", 0xFF0000},
    {"0Xff0000", 0xFF0000},
    {"xff", 0xFF},
    {"Xff", 0xFF},
    {"$0000000000ff", 0xFF}, // leading zeros still fit in 32 bits
    {"clBtnFace", static_cast<TColor>(0x8000000F)},
    {"-2147483633", static_cast<TColor>(0x8000000F)},
    {"$8000000F", static_cast<TColor>(0x8000000F)},
    {"$FFFFFFFF", -1},
    {"2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"+17", 17},
    {"-0", 0},
    {"007", 7},
    {"   42", 42},
    {"  $10", 16},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clMenuBar", static_cast<TColor>(0x8000001E)},
    {"clHotLight", static_cast<TColor>(0x8000001A)},
    {"CL3DDKSHADOW", static_cast<TColor>(0x80000015)},
};

TEST(StringToColor, AcceptsNamesAndIntegers)
{
    for (const ColorCase &c : accepted)
        EXPECT_EQ(StringToColor(c.text), c.expected) << c.text;
}

// The decimal limits are tested one step outside the signed range: 2147483648 and -2147483649
// fail, while their neighbours in the accepted table pass.
const std::string rejected[] = {
    "red",
    "",
    " ",
    "12 ", // nothing may follow the digits
    "1 2",
    "\t5", // only spaces are skipped
    " clRed", // names are compared on the whole text
    "clRed ",
    "-",
    "+",
    "$",
    "0x",
    "x",
    "$FG",
    "-$FF", // a sign goes with decimal digits only
    "+0x10",
    "$100000000", // more than 32 bits
    "2147483648",
    "-2147483649",
    "99999999999999999999",
    "1e3",
    "12h",
    "\x82\x50", // full-width digit one is not a digit
};

TEST(StringToColor, RejectsEverythingElse)
{
    for (const std::string &text : rejected)
        EXPECT_THROW(StringToColor(text), EConvertError) << "'" << text << "'";
}

TEST(StringToColor, MessageQuotesTheTextInUnicode)
{
    // The third input is two raw bytes that the message must show as one character, so the text
    // has to be converted before it is quoted.
    const std::pair<std::string, std::string> cases[] = {
        {"red", "'red' は整数ではありません"},
        {"", "'' は整数ではありません"},
        {"\x90\xd4", "'赤' は整数ではありません"},
    };
    for (const auto &[text, message] : cases) {
        try {
            StringToColor(text);
            // Reached only when nothing was thrown; without it a wrongly accepted text would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << message;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

// The whole table: 52 names, each distinct and each read back to its own value; system colour 25
// has no name.
TEST(ColorNames, EveryNameReadsAsItsValue)
{
    const auto names = settings::colorNames();
    EXPECT_EQ(names.size(), 52u);
    std::set<TColor> values;
    std::set<std::string> lowered;
    for (const settings::ColorName &color : names) {
        EXPECT_EQ(StringToColor(color.name), color.value) << color.name;
        values.insert(color.value);
        std::string lower(color.name);
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Lookup ignores case, so two names differing only in case would be ambiguous; the set
        // would then be smaller than the table.
        lowered.insert(lower);
    }
    EXPECT_EQ(values.size(), names.size());
    EXPECT_EQ(lowered.size(), names.size());
    EXPECT_EQ(values.count(static_cast<TColor>(0x80000019)), 0u);
    for (int n = 0; n <= 30; ++n) {
        if (n != 25)
            EXPECT_EQ(values.count(static_cast<TColor>(0x80000000u + static_cast<unsigned>(n))), 1u)
                << n;
    }
}

TEST(IntToStr, WritesPlainDecimalText)
{
    const std::pair<std::int32_t, std::string> cases[] = {
        {0, "0"},
        {255, "255"},
        {16777215, "16777215"},
        {-1, "-1"},
        {INT32_MIN, "-2147483648"},
        {INT32_MAX, "2147483647"},
    };
    for (const auto &[value, textValue] : cases) {
        // The text must also survive the way back: -1 becomes "-1" and reads as -1 again.
        EXPECT_EQ(IntToStr(value), textValue);
        EXPECT_EQ(StringToColor(textValue), value);
    }
}

} // namespace
