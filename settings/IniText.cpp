#include "settings/IniText.h"

#include "platform/core/AsciiNames.h"

#include <algorithm>

namespace settings {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool holdsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Where the line that starts at `begin` ends: at its CR or LF. Scans in windows, two memchr
// calls each, to stay linear whichever line end the file uses (a byte-by-byte find_first_of is
// several times slower).
std::size_t lineEnd(std::string_view bytes, std::size_t begin)
{
    constexpr std::size_t window = 256;
    for (std::size_t pos = begin; pos < bytes.size(); pos += window) {
        const std::string_view part = bytes.substr(pos, window);
        const std::size_t end = std::min(part.find('\n'), part.find('\r'));
        if (end != std::string_view::npos)
            return pos + end;
    }
    return bytes.size();
}

} // namespace

std::string_view IniText::trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view IniText::readValue(std::string_view raw)
{
    std::string_view value = trimmed(raw);
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"')
        && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // The reader's buffer holds 2047 bytes and the terminating zero. A NUL inside stays: reading
    // is byte-exact, and a word field's text ends at it where the user sees the word.
    return value.substr(0, std::min(value.size(), maxValueBytes));
}

IniText::IniText(std::string_view bytes)
    : m_bytes(bytes)
{
}

IniText::Line IniText::lineAt(std::size_t begin) const
{
    Line line;
    line.begin = begin;
    line.end = lineEnd(m_bytes, begin);
    line.next = line.end;
    if (line.next < m_bytes.size()) {
        const bool crlf = m_bytes[line.next] == '\r' && line.next + 1 < m_bytes.size()
            && m_bytes[line.next + 1] == '\n';
        line.next += crlf ? 2 : 1;
    }

    const std::string_view text = m_bytes.substr(line.begin, line.end - line.begin);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first != std::string_view::npos && text[first] == '[') {
        line.kind = Kind::Header;
        const std::string_view rest = text.substr(first + 1);
        line.name = trimmed(rest.substr(0, rest.find(']')));
    } else if (first != std::string_view::npos && text[first] == ';') {
        line.kind = Kind::Comment;
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = Kind::Entry;
        line.name = trimmed(text.substr(0, equals));
        line.valueBegin = line.begin + equals + 1;
    }
    return line;
}

IniText::Location IniText::locate(std::string_view section, std::string_view key) const
{
    section = trimmed(section);
    key = trimmed(key);
    Location where;
    for (std::size_t pos = 0; pos < m_bytes.size();) {
        const Line line = lineAt(pos);
        pos = line.next;
        if (!where.header) {
            // Only the first header of a section counts; later ones are passed over.
            if (line.kind == Kind::Header && sameAsciiName(line.name, section)) {
                where.header = line;
                where.last = line;
            }
        } else if (line.kind == Kind::Header) {
            break;
        } else if (line.kind == Kind::Entry) {
            where.last = line;
            if (sameAsciiName(line.name, key)) {
                where.entry = line;
                break;
            }
        }
    }
    return where;
}

std::optional<std::string_view> IniText::find(std::string_view section, std::string_view key) const
{
    const Location where = locate(section, key);
    if (!where.entry)
        return std::nullopt;
    const Line &line = *where.entry;
    return readValue(m_bytes.substr(line.valueBegin, line.end - line.valueBegin));
}

std::string IniText::withEntry(std::string_view section, std::string_view key,
                               std::string_view value) const
{
    section = trimmed(section);
    key = trimmed(key);
    std::string result;
    result.reserve(m_bytes.size() + section.size() + key.size() + value.size() + 8);

    const Location where = locate(section, key);
    if (where.entry) {
        // Keep the line up to its first "=" and its own line end; only the value changes. A
        // last line without a line end is written as every written line is, with CR LF.
        result.append(m_bytes.substr(0, where.entry->valueBegin));
        result.append(value);
        if (where.entry->end == where.entry->next)
            result.append("\r\n");
        result.append(m_bytes.substr(where.entry->end));
        return result;
    }

    // A new key goes straight after the section's last entry, so that blank lines and comments
    // closing the section stay between it and the next header. A new section goes at the end.
    const std::size_t at = where.header ? where.last.next : m_bytes.size();
    result.append(m_bytes.substr(0, at));
    const bool lineEndMissing = at > 0 && m_bytes[at - 1] != '\n' && m_bytes[at - 1] != '\r';
    if (lineEndMissing)
        result.append("\r\n");
    if (!where.header)
        result.append("[").append(section).append("]\r\n");
    result.append(key).append("=").append(value).append("\r\n");
    result.append(m_bytes.substr(at));
    return result;
}

std::optional<std::string> IniText::refusal(std::string_view section, std::string_view key,
                                            std::string_view value)
{
    if (holdsLineBreakOrNul(section))
        return "セクション名に改行 (CR, LF) または NUL が含まれています";
    if (holdsLineBreakOrNul(key))
        return "キー名に改行 (CR, LF) または NUL が含まれています";
    if (holdsLineBreakOrNul(value))
        return "値に改行 (CR, LF) または NUL が含まれています";
    // A "]" would end the header's name early.
    if (section.find(']') != std::string_view::npos)
        return "セクション名に「]」が含まれています";
    // The entry's key ends at its first "=".
    if (key.find('=') != std::string_view::npos)
        return "キー名に「=」が含まれています";
    // The line would read as a header or a comment.
    const std::string_view name = trimmed(key);
    if (!name.empty() && (name.front() == '[' || name.front() == ';'))
        return "キー名が「[」または「;」で始まっています";
    return std::nullopt;
}

} // namespace settings
