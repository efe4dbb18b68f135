#pragma once

#include <string>

namespace settings {

// The folder of the running executable, with its trailing "/", resolved from /proc/self/exe once,
// at the first call: neither the current directory nor argv[0] changes it.
std::string executableFolder();

// The settings file: "s/ss.dat" in the executable's folder. The folder "s" is never created here.
std::string settingsFilePath();

// In-process tests run the windows and ticks against a folder of their own, laid out like the
// program's (with "s/" inside). An empty text returns to the executable's folder.
void setExecutableFolderForTests(std::string folderWithTrailingSlash);

} // namespace settings
