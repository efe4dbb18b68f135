#pragma once

#include <algorithm>
#include <string_view>

// Names compared as the classic calls compare them: ASCII letters without regard to case, every
// other byte (code page 932 included) as it is.
inline char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool sameAsciiName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldAscii(x) == foldAscii(y);
           });
}
