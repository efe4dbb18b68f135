#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// The bytes of a regular file (symbolic links followed), or empty when it is missing, is not a
// regular file or cannot be read.
std::optional<std::string> readRegularFile(const std::string &path);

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

// The same replacement in two steps, for a caller that knows the new bytes before it may show
// them: construction does everything that waits for the disk (the new bytes reach it in a
// temporary file beside the file) and changes nothing that anyone sees; commit() then only
// renames. If the file changed meanwhile, or could not be prepared, commit() makes the whole
// replacement there and then from the file as it is, with the same rules and refusals as
// replaceFile. The folder of a committed rename reaches the disk at the next preparation or
// write in it, or at syncCommittedReplacements(): a crash before then leaves the old file or the
// new one, whole. A replacement never committed leaves no trace.
class PreparedReplacement
{
public:
    PreparedReplacement(std::string path, std::function<std::string(std::string_view)> edit);
    ~PreparedReplacement();
    PreparedReplacement(PreparedReplacement &&) noexcept;
    PreparedReplacement &operator=(PreparedReplacement &&) = delete;

    // False when the write is refused; the file then stays as it was. Call it once.
    bool commit();

private:
    struct Staged;
    std::string m_path;
    std::function<std::string(std::string_view)> m_edit;
    std::unique_ptr<Staged> m_staged;
};

// Makes the folder of the last committed rename reach the disk now, if it has not yet. The entry
// point calls it on the program's way out.
void syncCommittedReplacements();

// Whether a name is one of our temporary files for `fileName`: ".<fileName>." followed by six
// letters or digits. One is left behind only by a process that died while writing. It is
// harmless: a hidden name that no reader opens, holding a copy that never became the file. The
// next write to the same file removes it (a writer locks its own until the rename, so a live
// writer's file is never taken).
bool isTemporaryName(std::string_view candidate, std::string_view fileName);

} // namespace settings
