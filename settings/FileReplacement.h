#pragma once

// Replacing a file whole through a temporary file beside it, and the sync of the folder after.

#include "settings/FileExamination.h"
#include "settings/TemporaryFiles.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// Replaces the file at `path` with edit(its current bytes) so that a crash, a kill or a full disk
// at any moment leaves either the old or the new file whole: the new bytes go to a temporary file
// in the same folder, reach the disk, and are renamed over the file. A missing file is created
// (edit sees the empty text); its folder is not. A symbolic link stays a link and its target gets
// the new bytes. Permission bits (and, where allowed, the owner) are kept.
//
// Refuses (returns false, touching nothing) when the folder is missing, when the file is not a
// regular file, when it is a symbolic link whose target is missing (nothing is created where a
// link points), and when the file or the folder has no write bit at all or is not writable for
// this process: a rename would otherwise replace a file that the user made read-only, and root
// passes every access check.
bool replaceFile(const std::string &path, const std::function<std::string(std::string_view)> &edit);

// Makes the folder of the last committed rename reach the disk now, if it has not yet. The entry
// point calls it on the program's way out.
void syncCommittedReplacements();

// The steps of a replacement, which PreparedReplacement takes apart in time.

// Writes the new bytes to a fresh temporary file beside the file and waits until they are on the
// disk. The temporary file stays open and locked, so that no other writer's clean-up takes it.
// Empty on failure, with no temporary file left.
std::optional<TemporaryFile> stage(const FileExamination &file, std::string_view newBytes);

// Puts the staged file in the file's place, in one step that every reader sees whole.
bool install(const FileExamination &file, const std::string &temporary);

// A rename reaches the disk with its folder. Failing here cannot be undone any more: the new file
// is in place and is what every reader sees, so the write is reported as done, as it is for every
// reader; telling the user it failed would be untrue the moment the next read sees the new value.
// Only a crash before the folder reaches the disk could bring the old file back, whole; the
// next write to the folder syncs it again.
void syncFolder(const FileExamination &file);

// The folder of a rename that has not reached the disk yet, if any.
class PendingFolder
{
public:
    PendingFolder() = default;
    PendingFolder(const PendingFolder &) = delete;
    PendingFolder &operator=(const PendingFolder &) = delete;

    void leave(int folder);
    void sync();
    // A sync of this folder done elsewhere covers it.
    void synced(int folder);

private:
    int m_fd = -1;
};

// Nothing to do when the program ends: the entry point syncs it before it returns.
PendingFolder &pendingFolder();

} // namespace settings
