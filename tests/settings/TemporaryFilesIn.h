#pragma once

#include "settings/TemporaryFiles.h"

#include <filesystem>
#include <string>

// How many temporary files of the settings writer lie in a folder.
inline int temporaryFilesIn(const std::string &folder, const std::string &fileName = "ss.dat")
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (settings::isTemporaryName(entry.path().filename().string(), fileName))
            ++count;
    }
    return count;
}
