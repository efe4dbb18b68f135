// The code page 932 conversion at the edges where Qt shows or takes text: for every byte string
// that decodes, decoding and encoding again gives the same bytes, apart from the characters the
// code page holds under two codes, which come back under the one code the table encodes them as.
// A string that does not decode still converts, one U+FFFD per byte that does not.
#include "FuzzCheck.h"
#include "platform/core/TextCodec.h"

#include <cstdint>
#include <map>
#include <string>

namespace {

// Double-byte codes whose character encodes under another code (NEC-selected IBM extensions,
// row 13 duplicates of symbols): found once by asking the table, then held to the rows where the
// code page is known to repeat characters.
const std::map<std::string, std::string> &duplicates()
{
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> found;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const std::string code {static_cast<char>(lead), static_cast<char>(trail)};
                if (!text::decodesCleanly(code))
                    continue;
                const auto back = text::utf8ToCp932(text::cp932ToUtf8(code));
                check(back.has_value(), "a decoded character encodes");
                if (*back != code) {
                    const bool knownRow = lead == 0x81 || lead == 0x87 || lead == 0xED
                        || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
                    check(knownRow, "only the rows that repeat characters change code");
                    found.emplace(code, *back);
                }
            }
        }
        return found;
    }();
    return table;
}

// The bytes with every duplicate code replaced by the code its character encodes as.
std::string canonical(const std::string &bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        const std::size_t width = doubleByte && i + 1 < bytes.size() ? 2 : 1;
        const std::string code = bytes.substr(i, width);
        const auto duplicate = duplicates().find(code);
        out += duplicate == duplicates().end() ? code : duplicate->second;
        i += width;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    (void)duplicates();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::string utf8 = text::cp932ToUtf8(bytes);
    if (!text::decodesCleanly(bytes)) {
        // Each byte that does not decode shows as U+FFFD, which no code of the page stands for.
        check(utf8.find("\xEF\xBF\xBD") != std::string::npos, "undecodable bytes show as U+FFFD");
        return 0;
    }
    const auto back = text::utf8ToCp932(utf8);
    check(back.has_value(), "decoded text encodes again");
    check(*back == canonical(bytes), "decoding then encoding gives the same bytes");
    check(text::cp932ToUtf8(*back) == utf8, "the bytes encoded again show the same text");
    return 0;
}
