#pragma once
// What the settings fuzzers know of the file without asking the store: reading's rules written out
// again, names compared as the store compares them, and the names a file may hold.
#include "settings/IniText.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reading's rules, written out again here rather than borrowed from the reader.
inline std::string asRead(std::string value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.front()))
        value.erase(0, 1);
    while (!value.empty() && blank(value.back()))
        value.pop_back();
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value.substr(0, std::min<std::size_t>(value.size(), 2047));
}

inline std::string folded(std::string_view name)
{
    std::string result(settings::IniText::trimmed(name));
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Names the file may hold, at most the given numbers of each: what stands after "[" up to "]",
// and before an "=".
inline void namesIn(const std::string &file, std::vector<std::string> &sections,
                    std::size_t maxSections, std::vector<std::string> &keys, std::size_t maxKeys)
{
    std::size_t pos = 0;
    while (pos < file.size() && sections.size() < maxSections && keys.size() < maxKeys) {
        std::size_t end = file.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = file.size();
        const std::string line = file.substr(pos, end - pos);
        if (const std::size_t open = line.find('['); open != std::string::npos)
            sections.push_back(line.substr(open + 1, line.find(']', open) - open - 1));
        else if (const std::size_t equals = line.find('='); equals != std::string::npos)
            keys.push_back(line.substr(0, equals));
        pos = end + 1;
    }
}
