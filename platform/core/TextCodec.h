#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text inside the program is code page 932 bytes, as in the settings file. These convert it to
// and from UTF-8 at the edges, with glibc iconv's "CP932" table (U+FF5E <-> 81 60, U+3000 <-> 81
// 40).
namespace text {

// Every byte sequence that does not decode becomes one U+FFFD per byte; nothing is dropped.
std::string cp932ToUtf8(std::string_view cp932);

// Empty when a character cannot be held in code page 932 (or the input is not valid UTF-8):
// such text is refused, never silently replaced.
std::optional<std::string> utf8ToCp932(std::string_view utf8);

// True when every byte of the text decodes.
bool decodesCleanly(std::string_view cp932);

// The program's own literals, written in UTF-8 in the sources; throws std::logic_error when a
// literal holds a character that code page 932 cannot, which is a programming error.
std::string cp932(std::string_view utf8Literal);

} // namespace text
