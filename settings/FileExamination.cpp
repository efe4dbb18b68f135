// Reading a file, and examining the file a replacement is about to replace.

#include "settings/FileExamination.h"

#include "settings/ProcessIdentity.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace settings {
namespace {

constexpr int maxLinkHops = 40;

std::string folderOf(const std::string &path);
std::string nameOf(const std::string &path);
std::optional<std::string> finalTarget(std::string path);
bool readAll(int fd, const struct stat &st, std::string &bytes);
bool hasNoWriteBit(const struct stat &st);

} // namespace

// A file that cannot be opened or read whole (an I/O error of the disk included) reads as a
// missing one: every reader then gets its default, as for any file it cannot read, and never a
// value cut from the part read before the error. Reading never fails, and the next read tries
// again.
std::optional<std::string> readRegularFile(const std::string &path)
{
    FileDescriptor fd(openAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    std::string bytes;
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !readAll(fd.get(), st, bytes))
        return std::nullopt;
    return bytes;
}

std::optional<FileExamination> examineFile(const std::string &path)
{
    const std::optional<std::string> target = finalTarget(path);
    if (!target)
        return std::nullopt;
    FileExamination found;
    found.fileName = nameOf(*target);
    found.folder = FileDescriptor(
        openAt(AT_FDCWD, folderOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int folder = found.folder.get();
    struct stat folderStat;
    if (folder < 0 || ::fstat(folder, &folderStat) != 0 || hasNoWriteBit(folderStat)
        || ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return std::nullopt;

    found.mode = 0666 & ~currentUmask();
    // The edit is made on the whole old file or not at all: a failed read refuses the write (the
    // file stays as it was and the caller reports it), as a file built from a partial read
    // would lose the rest of the entries.
    FileDescriptor old(
        openAt(folder, found.fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (old.get() < 0 && errno != ENOENT)
        return std::nullopt;
    if (old.get() >= 0) {
        struct stat st;
        if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode) || hasNoWriteBit(st)
            || ::faccessat(folder, found.fileName.c_str(), W_OK, AT_EACCESS) != 0
            || !readAll(old.get(), st, found.oldBytes))
            return std::nullopt;
        found.oldStat = st;
        found.mode = st.st_mode & 07777;
    }
    return found;
}

bool sameFile(const FileExamination &a, const FileExamination &b)
{
    const auto identity = [](const FileExamination &i) {
        const struct stat *st = i.oldStat ? &*i.oldStat : nullptr;
        return std::tuple(st != nullptr, st ? st->st_dev : 0, st ? st->st_ino : 0,
                          st ? st->st_uid : 0, st ? st->st_gid : 0, i.mode);
    };
    struct stat folderA, folderB;
    return identity(a) == identity(b) && a.oldBytes == b.oldBytes && a.fileName == b.fileName
        && ::fstat(a.folder.get(), &folderA) == 0 && ::fstat(b.folder.get(), &folderB) == 0
        && folderA.st_dev == folderB.st_dev && folderA.st_ino == folderB.st_ino;
}

namespace {

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links in the last component, so that the link stays and its target is
// replaced. Empty when a link cannot be read, the chain is too long, or it ends nowhere: a link
// to a missing file could point anywhere, and following it would create a file out there.
std::optional<std::string> finalTarget(std::string path)
{
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return errno == ENOENT && hop == 0 ? std::optional(path) : std::nullopt;
        if (!S_ISLNK(st.st_mode))
            return path;
        std::array<char, 4096> buffer;
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length <= 0 || static_cast<std::size_t>(length) == buffer.size())
            return std::nullopt;
        std::string target(buffer.data(), static_cast<std::size_t>(length));
        if (target.front() != '/')
            target.insert(0, folderOf(path) + '/');
        path = std::move(target);
    }
    return std::nullopt;
}

// `st` is the open file's status, taken by the caller. False on any failure to read, whatever was
// read by then: no caller may use part of a file, neither as a value nor as the base of an edit.
bool readAll(int fd, const struct stat &st, std::string &bytes)
{
    if (!S_ISREG(st.st_mode))
        return false;
    // Read straight into the text; one byte more than the size shows the end in one call (a
    // regular file gives less than asked only at its end), and a file that grows meanwhile is
    // read on until its end.
    std::size_t used = 0;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const std::size_t asked = bytes.size() - used;
        const ssize_t got = ::read(fd, bytes.data() + used, asked);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        used += static_cast<std::size_t>(got);
        if (got == 0 || static_cast<std::size_t>(got) < asked) {
            bytes.resize(used);
            return true;
        }
    }
}

bool hasNoWriteBit(const struct stat &st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace
} // namespace settings
