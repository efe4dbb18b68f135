#pragma once

// Reading a file, and examining the file a replacement is about to replace.

#include "settings/FileDescriptor.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace settings {

// The bytes of a regular file (symbolic links followed), or empty when it is missing, is not a
// regular file or cannot be read.
std::optional<std::string> readRegularFile(const std::string &path);

// What a replacement needs to know of the file before it writes: where the bytes really go, the
// folder (open, checked writable), the bytes there now, and the permission bits to keep.
struct FileExamination
{
    std::string fileName;
    FileDescriptor folder;
    std::string oldBytes;
    mode_t mode = 0;
    std::optional<struct stat> oldStat;
};

// Empty when the file must not be replaced (see replaceFile) or cannot be read whole.
std::optional<FileExamination> examineFile(const std::string &path);

// Whether two examinations found the same file: the same bytes in the same file, with the same
// owner and permission bits, in the same folder.
bool sameFile(const FileExamination &a, const FileExamination &b);

} // namespace settings
