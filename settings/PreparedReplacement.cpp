// A file replacement prepared ahead, so that showing it later takes only a rename.

#include "settings/PreparedReplacement.h"

#include "settings/FileExamination.h"
#include "settings/FileReplacement.h"
#include "settings/TemporaryFiles.h"

#include <optional>
#include <unistd.h>
#include <utility>

namespace settings {

struct PreparedReplacement::Staged
{
    FileExamination file;
    TemporaryFile temporary; // its name is empty once it is put in place (or was never made)

    ~Staged()
    {
        if (!temporary.name.empty())
            ::unlinkat(file.folder.get(), temporary.name.c_str(), 0);
    }
};

PreparedReplacement::PreparedReplacement(std::string path,
                                         std::function<std::string(std::string_view)> edit)
    : m_path(std::move(path))
    , m_edit(std::move(edit))
{
    std::optional<FileExamination> file = examineFile(m_path);
    if (!file)
        return; // refused now; commit tries again and reports it
    auto staged = std::make_unique<Staged>();
    std::optional<TemporaryFile> temporary = stage(*file, m_edit(file->oldBytes));
    if (!temporary)
        return;
    staged->file = std::move(*file);
    staged->temporary = std::move(*temporary);
    m_staged = std::move(staged);
    // The rename of the prepared write before, if its folder is still to reach the disk: it was
    // left for this moment (see commit).
    pendingFolder().sync();
}

PreparedReplacement::~PreparedReplacement() = default;

PreparedReplacement::PreparedReplacement(PreparedReplacement &&) noexcept = default;

bool PreparedReplacement::commit()
{
    std::unique_ptr<Staged> staged = std::move(m_staged);
    const std::optional<FileExamination> now = examineFile(m_path);
    if (!now)
        return false; // the staged file goes with `staged`
    if (staged && sameFile(staged->file, *now)) {
        const std::string temporary = std::exchange(staged->temporary.name, std::string());
        if (!install(staged->file, temporary))
            return false;
        // The folder's fsync would keep the caller waiting as long as the file's did: it is
        // left to the next prepared write's preparation, any other write to the folder, or the
        // program's way out (syncCommittedReplacements), whichever comes first. Until then a crash
        // leaves the old file or the new one, whole.
        pendingFolder().leave(staged->file.folder.get());
        return true;
    }
    // Changed since it was prepared (by another program, or its permissions), or not prepared:
    // the whole write, now, on the file as it is.
    if (const std::optional<TemporaryFile> restaged = stage(*now, m_edit(now->oldBytes));
        !restaged || !install(*now, restaged->name))
        return false;
    syncFolder(*now);
    return true;
}

} // namespace settings
