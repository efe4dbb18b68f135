/*
 * Reads and writes single INI entries by joining IniText, which parses and rebuilds the text, to
 * the functions that load and replace whole files. A write hands over an edit callback, so the new
 * text is built from the bytes found at that moment. Both write paths ask IniText::refusal first,
 * as withEntry requires; WriteString throws at once, while a prepared write carries the refusal
 * until commit.
 */
#include "settings/IniFile.h"

#include "platform/core/Exceptions.h"
#include "settings/FileExamination.h"
#include "settings/FileReplacement.h"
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
    // The view points into `bytes`, not into the temporary IniText, so it stays valid until the
    // copy below.
    const std::optional<std::string_view> value = settings::IniText(*bytes).find(section, key);
    // An entry that is present but empty, such as "k=", gives an empty string, not `def`.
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

TIniFile::PreparedWrite TIniFile::prepareWriteString(std::string_view section, std::string_view key,
                                                     std::string_view value)
{
    PreparedWrite prepared(m_path + " に書き込めません",
                           settings::IniText::refusal(section, key, value));
    if (!prepared.m_refusal) // a refused entry prepares nothing; commit reports it
        prepared.m_replacement.emplace(m_path,
                                       [section = std::string(section), key = std::string(key),
                                        value = std::string(value)](std::string_view old) {
                                           // Uses owned copies, since commit may run this edit
                                           // again after the caller's views are gone.
                                           return settings::IniText(old).withEntry(section, key,
                                                                                   value);
                                       });
    return prepared;
}

TIniFile::PreparedWrite::PreparedWrite(std::string failure, std::optional<std::string> refusal)
    : m_failure(std::move(failure))
    , m_refusal(std::move(refusal))
{
}

void TIniFile::PreparedWrite::commit()
{
    if (m_refusal)
        throw EIniFileException(m_failure + ": " + *m_refusal);
    // A failed preparation is not final: the replacement's commit then tries the whole write.
    if (!m_replacement || !m_replacement->commit())
        throw EIniFileException(m_failure);
}
