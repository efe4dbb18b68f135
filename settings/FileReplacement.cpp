// Replacing a file whole through a temporary file beside it, and the sync of the folder after.

#include "settings/FileReplacement.h"

#include "settings/ProcessIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

bool writeAll(int fd, std::string_view bytes);

} // namespace

bool replaceFile(const std::string &path, const std::function<std::string(std::string_view)> &edit)
{
    const std::optional<FileExamination> file = examineFile(path);
    if (!file)
        return false;
    if (const std::optional<TemporaryFile> staged = stage(*file, edit(file->oldBytes));
        !staged || !install(*file, staged->name))
        return false;
    syncFolder(*file);
    return true;
}

void syncCommittedReplacements()
{
    pendingFolder().sync();
}

std::optional<TemporaryFile> stage(const FileExamination &file, std::string_view newBytes)
{
    const int folder = file.folder.get();
    removeStaleTemporaries(folder, file.fileName);
    std::optional<TemporaryFile> out = createTemporary(folder, file.fileName, file.mode);
    if (!out)
        return std::nullopt;
    // Owner first: changing it clears set-user-ID bits that fchmod then restores. Only root may
    // give the file back to its owner; anyone else becomes its owner, as with any rewrite.
    const std::optional<struct stat> &old = file.oldStat;
    const bool chown = old && (old->st_uid != effectiveUser() || old->st_gid != effectiveGroup());
    // EPERM is the refusal every other writer meets; any other failure (an I/O error, a file
    // system gone read-only) fails the write, rather than hand the owner's file to root.
    const bool ownerKept
        = !chown || ::fchown(out->fd.get(), old->st_uid, old->st_gid) == 0 || errno == EPERM;
    // Created with the bits already, unless the umask or a change of owner took some.
    const bool modeSet = !chown && createdWith(file.mode);
    // A failed fsync is never tried again: the kernel may have dropped the pages it could not
    // write and marked them clean, so a second fsync would succeed on data that is not on the
    // disk. The write has failed; the temporary file goes, the old file stays.
    if (!ownerKept || (!modeSet && ::fchmod(out->fd.get(), file.mode) != 0)
        || !writeAll(out->fd.get(), newBytes) || ::fsync(out->fd.get()) != 0) {
        ::unlinkat(folder, out->name.c_str(), 0);
        return std::nullopt; // gone, and its name with it: no one may remove that name again
    }
    return out;
}

bool install(const FileExamination &file, const std::string &temporary)
{
    const int folder = file.folder.get();
    if (::renameat(folder, temporary.c_str(), folder, file.fileName.c_str()) == 0)
        return true;
    ::unlinkat(folder, temporary.c_str(), 0);
    return false;
}

void syncFolder(const FileExamination &file)
{
    (void)::fsync(file.folder.get());
    pendingFolder().synced(file.folder.get());
}

void PendingFolder::leave(int folder)
{
    sync();
    m_fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
}

void PendingFolder::sync()
{
    if (m_fd >= 0) {
        (void)::fsync(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }
}

void PendingFolder::synced(int folder)
{
    struct stat pending, done;
    if (m_fd >= 0 && ::fstat(m_fd, &pending) == 0 && ::fstat(folder, &done) == 0
        && pending.st_dev == done.st_dev && pending.st_ino == done.st_ino) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PendingFolder &pendingFolder()
{
    static PendingFolder pending;
    return pending;
}

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

} // namespace
} // namespace settings
