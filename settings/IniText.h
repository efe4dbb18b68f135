#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// The lines of one settings file's bytes, classified with the rules of INI profile files. Holds
// views into the bytes it was given, which must outlive it.
//
// A line ends at CR LF, at a lone LF or at a lone CR; the last line may have no end at all.
// A line whose first byte other than space and tab is "[" is a header: its section's name runs to
// the first "]" (or to the line's end when there is none) and loses its spaces and tabs at both
// ends; whatever follows the "]" is ignored. A line whose first such byte is ";" is a comment.
// Any other line holding "=" is an entry: its key is what comes before the first "=", without
// spaces and tabs at its ends. Anything else is a line that carries nothing.
// Names are compared without regard to the case of ASCII letters, byte by byte.
class IniText
{
public:
    explicit IniText(std::string_view bytes);

    // The entry's value as read: spaces and tabs trimmed, one pair of matching quotes removed,
    // cut after 2047 bytes; any other byte, a NUL included, as it stands. Empty optional when the
    // section or the key is missing.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

    // The whole file after setting the entry, following the rules of WriteString. The names must
    // have passed `refusal` first.
    std::string withEntry(std::string_view section, std::string_view key,
                          std::string_view value) const;

    // Why writing this entry would change the file's structure, or empty when it would not.
    static std::optional<std::string> refusal(std::string_view section, std::string_view key,
                                              std::string_view value);

    // Value of an entry line as a reader sees it (the text after the first "=").
    static std::string_view readValue(std::string_view raw);

    // Names as the file compares them: spaces and tabs around them do not count.
    static std::string_view trimmed(std::string_view text);

    static constexpr std::size_t maxValueBytes = 2047;

private:
    enum class Kind { Other, Header, Comment, Entry };

    struct Line
    {
        std::size_t begin = 0; // first byte of the line
        std::size_t end = 0; // one past the line's last byte, before its line end
        std::size_t next = 0; // one past its line end
        Kind kind = Kind::Other;
        std::string_view name; // section of a header, key of an entry
        std::size_t valueBegin = 0; // an entry's first byte after its first "="
    };

    // Where an entry is, or would go. Lines are parsed as they are scanned and not kept: a file
    // is read for one entry and let go.
    struct Location
    {
        std::optional<Line> header; // the section's first header
        std::optional<Line> entry; // the key's first entry line in that section
        Line last; // the section's last entry line, or its header when it has none
    };

    Line lineAt(std::size_t begin) const;
    Location locate(std::string_view section, std::string_view key) const;

    std::string_view m_bytes;
};

} // namespace settings
