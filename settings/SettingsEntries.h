#pragma once

// The entries of the settings file, each named once. docs/ARCHITECTURE.md lists who writes and who
// reads each. Every entry is read with entryDefault when the file, its section or its key is
// missing.

#include <string_view>

namespace settings {

inline constexpr std::string_view entryDefault = "0";

// The words: slots 1 to 3 are drawn in turn, the blank slot covers the last one before the next.
inline constexpr std::string_view wordsSection = "moji";
inline constexpr std::string_view firstWordKey = "1";
inline constexpr std::string_view secondWordKey = "2";
inline constexpr std::string_view thirdWordKey = "3";
inline constexpr std::string_view blankKey = "4";

// The cycle position: the key of the word slot drawn last ("3" before the first word).
inline constexpr std::string_view positionSection = "jun";
inline constexpr std::string_view positionKey = "1";

// The colours of the display window, each a colour text in its own section under one key.
inline constexpr std::string_view backgroundColorSection = "iroH";
inline constexpr std::string_view wordColorSection = "iroM";
inline constexpr std::string_view statusLineColorSection = "iroJ";
inline constexpr std::string_view colorKey = "1";

} // namespace settings
