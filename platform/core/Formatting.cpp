/*
 * Turns a broken-down date and time into text by a token pattern, and integers into decimal text.
 * The formatter makes one left-to-right pass over the pattern's bytes, trying quoted text first,
 * then double-byte characters, the year and the single-letter tokens.
 */
#include "platform/core/Formatting.h"

namespace {

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

std::string FormatDateTime(std::string_view pattern, const LocalDateTime &when)
{
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (c == '\'') {
            // A plain byte search is enough, since 0x27 cannot be a trail byte in code page 932.
            // With no closing quote, the rest of the pattern is copied.
            const std::size_t close = pattern.find('\'', i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (isLeadByte(c) && i + 1 < pattern.size()) {
            // A double-byte character: its trail byte may look like a token letter.
            out.append(pattern.substr(i, 2));
            i += 2;
        } else if (pattern.substr(i, 4) == "yyyy") {
            std::string year = std::to_string(when.year);
            // Year 987 gives "0987"; a five-digit year is kept whole.
            out += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
            i += 4;
        } else {
            switch (c) {
            case 'm':
                out += std::to_string(when.month);
                break;
            case 'd':
                out += std::to_string(when.day);
                break;
            case 'h':
                out += std::to_string(when.hour);
                break;
            case 'n':
                out += std::to_string(when.minute);
                break;
            case 's':
                out += std::to_string(when.second);
                break;
            default:
                // A lone y, or a lead byte that ends the pattern, also lands here.
                out += static_cast<char>(c);
            }
            ++i;
        }
    }
    return out;
}

std::string IntToStr(std::int32_t value)
{
    return std::to_string(value);
}
