// The settings text in memory, as every read and write sees it: any file bytes, any entry.
// Reading never gives more than 2047 bytes; writing an entry the store accepts and reading it back
// gives the value written (less the blanks and quotes that reading drops); the write changes the
// bytes of one line at most, so every other line keeps its bytes, and every other entry reads as
// before. The on-disk fuzzer checks that a refused entry leaves the file as it was.
#include "FuzzCheck.h"
#include "IniOracle.h"
#include "settings/IniText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using settings::IniText;

namespace {

std::optional<std::string> read(const std::string &file, const std::string &section,
                                const std::string &key)
{
    const auto value = IniText(file).find(section, key);
    if (value)
        check(value->size() <= 2047, "a value holds at most 2047 bytes");
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The bytes that differ between the two texts, found from both ends, lie inside one line of the
// old text: no line end of it is removed or changed.
void checkOtherLinesKept(const std::string &before, const std::string &after)
{
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string_view changed
        = std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    check(changed.find_first_of("\r\n") == std::string_view::npos,
          "every other line keeps its bytes");
    check(after.size() >= before.size() - changed.size(), "nothing else is dropped");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const std::string section = data.ConsumeRandomLengthString(24);
    const std::string key = data.ConsumeRandomLengthString(24);
    const std::string value = data.ConsumeRandomLengthString(4096);
    const std::string file = data.ConsumeRemainingBytesAsString();

    std::vector<std::string> sections {section, "jun", "moji"};
    std::vector<std::string> keys {key, "1"};
    namesIn(file, sections, 8, keys, 8);
    std::vector<std::optional<std::string>> before;
    for (const std::string &s : sections) {
        for (const std::string &k : keys)
            before.push_back(read(file, s, k));
    }

    if (IniText::refusal(section, key, value))
        return 0; // the store writes nothing
    const std::string written = IniText(file).withEntry(section, key, value);
    check(read(written, section, key) == asRead(value), "the written value reads back");
    checkOtherLinesKept(file, written);

    std::size_t i = 0;
    for (const std::string &s : sections) {
        for (const std::string &k : keys) {
            const bool same = folded(s) == folded(section) && folded(k) == folded(key);
            if (!same)
                check(read(written, s, k) == before[i], "every other entry reads as before");
            ++i;
        }
    }
    return 0;
}
