#pragma once

#include "settings/PreparedReplacement.h"

#include <optional>
#include <string>
#include <string_view>

// One settings file, read and written one entry at a time with the rules of INI profile files.
// Construction only records the path; every call reads the file afresh and keeps nothing.
// Sections, keys and values are code page 932 bytes and are never converted.
class TIniFile
{
public:
    explicit TIniFile(std::string path);

    // The entry's value, or `def` when the file, the section or the key is missing.
    // Never fails.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // The entry is in the file when the call returns. Raises EIniFileException when the file
    // cannot be written, leaving it exactly as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // WriteString in two steps, for a caller that knows the value before it may store it:
    // Prepare does all that waits for the disk and changes nothing in the file; commit then
    // stores the entry at once, or raises what WriteString would raise at that moment. An entry
    // changed by someone else in between is written into the file as it is then.
    class PreparedWrite
    {
    public:
        void commit();

    private:
        friend class TIniFile;
        PreparedWrite(std::string failure, std::optional<std::string> refusal);
        std::string m_failure;
        std::optional<std::string> m_refusal;
        std::optional<settings::PreparedReplacement> m_replacement;
    };
    PreparedWrite prepareWriteString(std::string_view section, std::string_view key,
                                     std::string_view value);

    const std::string &FileName() const { return m_path; }

private:
    std::string m_path;
};
