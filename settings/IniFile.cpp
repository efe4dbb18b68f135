#include "settings/IniFile.h"

#include "platform/Exceptions.h"
#include "settings/AtomicFile.h"
#include "settings/IniText.h"

TIniFile::TIniFile(std::string path)
    : m_path(std::move(path))
{
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const
{
    const std::optional<std::string> bytes = settings::readRegularFile(m_path);
    if (!bytes)
        return std::string(def);
    const std::optional<std::string_view> value = settings::IniText(*bytes).find(section, key);
    return std::string(value.value_or(def));
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string failure = m_path + " に書き込めません";
    // Names and values that would change the file's structure are refused before anything is
    // touched: a line break would start a line of its own, and so on.
    if (const auto reason = settings::IniText::refusal(section, key, value))
        throw EIniFileException(failure + ": " + *reason);
    const bool written = settings::replaceFile(m_path, [&](std::string_view old) {
        return settings::IniText(old).withEntry(section, key, value);
    });
    if (!written)
        throw EIniFileException(failure);
}
