// The temporary files beside a file being replaced: their names, their creation under a lock, and
// the removal of those a dead writer left.

#include "settings/TemporaryFiles.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace settings {
namespace {

constexpr std::size_t suffixLength = 6;

std::string temporaryName(const std::string &fileName);
void removeIfStale(int folder, const char *name);

} // namespace

bool isTemporaryName(std::string_view candidate, std::string_view fileName)
{
    const std::size_t prefix = fileName.size() + 2;
    if (candidate.size() != prefix + suffixLength || candidate[0] != '.'
        || candidate.substr(1, fileName.size()) != fileName || candidate[prefix - 1] != '.')
        return false;
    for (const char c : candidate.substr(prefix)) {
        const bool alnum
            = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

std::optional<TemporaryFile> createTemporary(int folder, const std::string &fileName, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryName(fileName);
        const int fd = openAt(folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return std::nullopt;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat st;
        // Another writer's clean-up may have taken the file before we held the lock.
        if (locked == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return TemporaryFile {FileDescriptor(fd), std::move(name)};
        // Ours and never locked: it goes now rather than at the next write's clean-up.
        if (locked != 0)
            ::unlinkat(folder, name.c_str(), 0);
        ::close(fd);
    }
    return std::nullopt;
}

void removeStaleTemporaries(int folder, const std::string &fileName)
{
    if (::lseek(folder, 0, SEEK_SET) != 0)
        return;
    alignas(dirent64) char listing[16384];
    for (;;) {
        const ssize_t got = ::getdents64(folder, listing, sizeof listing);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(listing + at);
            at += entry->d_reclen;
            if (isTemporaryName(entry->d_name, fileName))
                removeIfStale(folder, entry->d_name);
        }
    }
}

namespace {

std::string temporaryName(const std::string &fileName)
{
    static constexpr std::string_view alphabet
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator {std::random_device {}()};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string name = "." + fileName + ".";
    for (std::size_t i = 0; i < suffixLength; ++i)
        name += alphabet[pick(generator)];
    return name;
}

// A writer holds an exclusive lock on its temporary file until the rename, and the kernel drops
// the lock when the writer dies; so a temporary file that can be locked belongs to no one.
void removeIfStale(int folder, const char *name)
{
    FileDescriptor stale(openAt(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (stale.get() < 0 || ::flock(stale.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat opened, named;
    if (::fstat(stale.get(), &opened) == 0 && S_ISREG(opened.st_mode)
        && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
        ::unlinkat(folder, name, 0);
    }
}

} // namespace
} // namespace settings
