/*
 * Turns a colour text into a TColor by trying the colour names first and the integer forms second.
 * The integer parsers answer a malformed or too large number with an empty optional, and the
 * public function alone turns that into EConvertError.
 */
#include "settings/StringToColor.h"

#include "platform/core/AsciiNames.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextCodec.h"
#include "settings/ColorNames.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hex digits after "$", "0x", "0X", "x" or "X", for any 32-bit pattern. A sign before the prefix
// is not accepted: "-$FF" is not an integer.
std::optional<TColor> hexNumber(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so the 64-bit value cannot wrap however long the text is, and
        // leading zeros do no harm.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<TColor>(static_cast<std::uint32_t>(value));
}

// An optional sign and decimal digits, from -2147483648 to 2147483647.
std::optional<TColor> decimalNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<TColor>(negative ? -value : value);
}

std::optional<TColor> integer(std::string_view text)
{
    // Skips leading spaces only; a trailing one fails later as a non-digit. For a text of spaces
    // alone the search gives npos, which min turns into the full length, and the empty rest is
    // refused by decimalNumber.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    for (const std::string_view prefix : {"$", "0x", "0X", "x", "X"}) {
        if (text.starts_with(prefix))
            return hexNumber(text.substr(prefix.size()));
    }
    return decimalNumber(text);
}

} // namespace

TColor StringToColor(std::string_view text)
{
    for (const settings::ColorName &color : settings::colorNames()) {
        if (sameAsciiName(color.name, text))
            return color.value;
    }
    if (const std::optional<TColor> value = integer(text))
        return *value;
    throw EConvertError("'" + text::cp932ToUtf8(text) + "' は整数ではありません");
}
