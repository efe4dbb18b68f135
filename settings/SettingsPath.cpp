/*
 * Gives the settings file's path under one of two folders: an override kept for tests, looked at
 * on every call, or the running executable's folder, resolved once and then reused.
 */
#include "settings/SettingsPath.h"

#include <climits>
#include <unistd.h>

namespace settings {
namespace {

std::string &testFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

std::string executableFolder()
{
    if (!testFolder().empty())
        return testFolder();
    // Learned once: every tick asks for it.
    static const std::string folder = [] {
        char buffer[PATH_MAX];
        // readlink writes no terminating null, so the text ends at the returned length:
        // "/opt/app/prog" gives 13 and is cut to "/opt/app/".
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length <= 0)
            return std::string("./");
        std::string path(buffer, static_cast<std::size_t>(length));
        // Cut after the last separator; the separator stays.
        return path.substr(0, path.rfind('/') + 1);
    }();
    return folder;
}

std::string settingsFilePath()
{
    return executableFolder() + "s/ss.dat";
}

void setExecutableFolderForTests(std::string folderWithTrailingSlash)
{
    if (!folderWithTrailingSlash.empty() && folderWithTrailingSlash.back() != '/')
        folderWithTrailingSlash += '/';
    testFolder() = std::move(folderWithTrailingSlash);
}

} // namespace settings
