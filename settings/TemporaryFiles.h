#pragma once

// The temporary files beside a file being replaced: their names, their creation under a lock, and
// the removal of those a dead writer left.

#include "settings/FileDescriptor.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace settings {

// A fresh temporary file, open for writing and locked, and its name in its folder.
struct TemporaryFile
{
    FileDescriptor fd;
    std::string name;
};

// Whether a name is one of our temporary files for `fileName`: ".<fileName>." followed by six
// letters or digits. One is left behind only by a process that died while writing. It is
// harmless: a hidden name that no reader opens, holding a copy that never became the file. The
// next write to the same file removes it (a writer locks its own until the rename, so a live
// writer's file is never taken).
bool isTemporaryName(std::string_view candidate, std::string_view fileName);

// Creates and locks a fresh temporary file beside the settings file, with the permission bits
// `mode` as far as the umask lets them through. Empty on failure.
std::optional<TemporaryFile> createTemporary(int folder, const std::string &fileName, mode_t mode);

// Removes the temporary files for `fileName` in `folder` that no live writer holds. The folder
// is listed through its own descriptor, from the start (the descriptor's position matters to
// nothing else).
void removeStaleTemporaries(int folder, const std::string &fileName);

} // namespace settings
