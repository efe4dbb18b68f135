#include "settings/IniText.h"

#include <algorithm>

namespace settings {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldAscii(x) == foldAscii(y);
           });
}

bool holdsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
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
    // The reader's buffer holds 2047 bytes and the terminating zero.
    return value.substr(0, std::min(value.size(), maxValueBytes));
}

IniText::IniText(std::string_view bytes)
    : m_bytes(bytes)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        Line line;
        line.begin = pos;
        const std::size_t lineEnd = bytes.find_first_of("\r\n", pos);
        line.end = lineEnd == std::string_view::npos ? bytes.size() : lineEnd;
        line.next = line.end;
        if (line.next < bytes.size()) {
            const bool crlf = bytes[line.next] == '\r' && line.next + 1 < bytes.size()
                && bytes[line.next + 1] == '\n';
            line.next += crlf ? 2 : 1;
        }
        pos = line.next;

        const std::string_view text = bytes.substr(line.begin, line.end - line.begin);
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
        m_lines.push_back(line);
    }
}

std::size_t IniText::findSection(std::string_view section) const
{
    section = trimmed(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Header && sameName(m_lines[i].name, section))
            return i;
    }
    return m_lines.size();
}

std::size_t IniText::sectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Header)
        ++i;
    return i;
}

std::size_t IniText::findKey(std::size_t header, std::size_t end, std::string_view key) const
{
    key = trimmed(key);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Entry && sameName(m_lines[i].name, key))
            return i;
    }
    return end;
}

std::optional<std::string_view> IniText::find(std::string_view section, std::string_view key) const
{
    const std::size_t header = findSection(section);
    if (header == m_lines.size())
        return std::nullopt;
    const std::size_t end = sectionEnd(header);
    const std::size_t entry = findKey(header, end, key);
    if (entry == end)
        return std::nullopt;
    const Line &line = m_lines[entry];
    return readValue(m_bytes.substr(line.valueBegin, line.end - line.valueBegin));
}

std::string IniText::withEntry(std::string_view section, std::string_view key,
                               std::string_view value) const
{
    section = trimmed(section);
    key = trimmed(key);
    std::string result;
    result.reserve(m_bytes.size() + section.size() + key.size() + value.size() + 8);

    const std::size_t header = findSection(section);
    if (header == m_lines.size()) {
        // A new section goes at the end of the file, after the last line's own end.
        result.append(m_bytes);
        if (!m_lines.empty() && m_lines.back().end == m_lines.back().next)
            result.append("\r\n");
        result.append("[").append(section).append("]\r\n");
        result.append(key).append("=").append(value).append("\r\n");
        return result;
    }

    const std::size_t end = sectionEnd(header);
    const std::size_t entry = findKey(header, end, key);
    if (entry != end) {
        // Keep the line up to its first "=" and its own line end; only the value changes.
        const Line &line = m_lines[entry];
        result.append(m_bytes.substr(0, line.valueBegin));
        result.append(value);
        result.append(m_bytes.substr(line.end));
        return result;
    }

    // A new key goes straight after the section's last entry, so that blank lines and comments
    // closing the section stay between it and the next header.
    std::size_t after = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Entry)
            after = i;
    }
    const Line &line = m_lines[after];
    result.append(m_bytes.substr(0, line.next));
    if (line.end == line.next)
        result.append("\r\n");
    result.append(key).append("=").append(value).append("\r\n");
    result.append(m_bytes.substr(line.next));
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
