/*
 * Checks the conversion between CP932 bytes and UTF-8 in both directions. A table of byte and text
 * pairs is decoded and then encoded again, so each row must survive the round trip unchanged. Two
 * further tests cover bytes that do not decode and characters that have no CP932 form.
 */
#include "platform/core/TextCodec.h"

#include <gtest/gtest.h>

using text::cp932ToUtf8;
using text::utf8ToCp932;

struct CodecCase
{
    const char *name;
    std::string cp932;
    std::string utf8;
};

class Cp932RoundTrip : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(Cp932RoundTrip, DecodesAndEncodesBackToTheSameBytes)
{
    const CodecCase &c = GetParam();
    EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
    // Ends the test on an empty optional, because the next line dereferences the result.
    ASSERT_TRUE(utf8ToCp932(c.utf8).has_value());
    EXPECT_EQ(*utf8ToCp932(c.utf8), c.cp932);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp932RoundTrip,
                         ::testing::Values(CodecCase {"ascii", "abc 123", "abc 123"},
                                           CodecCase {"ideographicSpace", "\x81\x40", "\u3000"},
                                           CodecCase {"fullwidthTilde", "\x81\x60", "\uFF5E"},
                                           CodecCase {"kana", "\x83\x7e\x83\x8b", "ミル"},
                                           CodecCase {"halfwidthKana", "\xb1", "\uFF71"},
                                           CodecCase {"alpha", "\x83\xbf", "α"},
                                           CodecCase {"yen sign byte stays backslash", "\\", "\\"}),
                         [](const auto &info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, so "yen sign byte stays backslash" becomes
                             // "yen_sign_byte_stays_backslash". Two rows must not end up with the
                             // same name.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The literal is split after \x0a because a hex escape swallows following hex digits, and b is
// one. The 0x0A itself is not lost with the bad lead byte: it comes out as the newline.
TEST(Cp932Decode, UndecodableBytesBecomeOneReplacementEach)
{
    // 0x81 followed by a byte that is no trail byte, and a lone lead byte at the end.
    EXPECT_EQ(cp932ToUtf8("a\x81\x0a"
                          "b\x81"),
              "a\uFFFD\nb\uFFFD");
    EXPECT_FALSE(text::decodesCleanly("a\x81"));
    EXPECT_TRUE(text::decodesCleanly("\x81\x40"));
}

TEST(Cp932Encode, RefusesCharactersItCannotHold)
{
    EXPECT_FALSE(utf8ToCp932("a😀b").has_value());
    EXPECT_FALSE(utf8ToCp932("\xff").has_value()); // not UTF-8 at all
    // Where utf8ToCp932 returns an empty optional, cp932 throws.
    EXPECT_THROW(text::cp932("한국어"), std::logic_error);
}
