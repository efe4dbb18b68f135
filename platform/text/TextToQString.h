#pragma once

#include <QString>

#include <string_view>

namespace text {

// Code page 932 text as Qt shows it: each byte sequence that does not decode becomes one U+FFFD
// per byte, as cp932ToUtf8 does.
QString toQString(std::string_view cp932);

} // namespace text
