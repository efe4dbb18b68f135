#include "settings/AtomicFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {
namespace {

constexpr int maxLinkHops = 40;
constexpr std::size_t suffixLength = 6;

// Closes a descriptor on every path out of a scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return std::nullopt;
}

bool readAll(int fd, std::string &bytes)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Read straight into the text; one byte more than the size shows the end in one call, and
    // a file that grows meanwhile is read on until its end.
    std::size_t used = 0;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0) {
            bytes.resize(used);
            return true;
        }
        used += static_cast<std::size_t>(got);
    }
}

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

bool hasNoWriteBit(const struct stat &st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The process's umask, read without changing it (umask() would, for a moment, for all threads).
mode_t currentUmask()
{
    mode_t mask = 022;
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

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
void removeStaleTemporaries(int folder, const std::string &fileName)
{
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR *listing = ::fdopendir(listFd);
    if (!listing) {
        ::close(listFd);
        return;
    }
    while (const dirent *entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, fileName))
            continue;
        Descriptor stale(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (stale.get() < 0 || ::flock(stale.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat opened, named;
        if (::fstat(stale.get(), &opened) == 0 && S_ISREG(opened.st_mode)
            && ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// Creates and locks a fresh temporary file beside the settings file. -1 on failure.
int createTemporary(int folder, const std::string &fileName, std::string &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(fileName);
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        struct stat st;
        // Another writer's clean-up may have taken the file before we held the lock.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    return -1;
}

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

std::optional<std::string> readRegularFile(const std::string &path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    std::string bytes;
    if (fd.get() < 0 || !readAll(fd.get(), bytes))
        return std::nullopt;
    return bytes;
}

bool replaceFile(const std::string &path, const std::function<std::string(std::string_view)> &edit)
{
    const std::optional<std::string> target = finalTarget(path);
    if (!target)
        return false;
    const std::string fileName = nameOf(*target);

    Descriptor folder(::open(folderOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderStat;
    if (folder.get() < 0 || ::fstat(folder.get(), &folderStat) != 0 || hasNoWriteBit(folderStat)
        || ::faccessat(folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;

    std::string oldBytes;
    mode_t mode = 0666 & ~currentUmask();
    std::optional<struct stat> oldStat;
    {
        Descriptor old(::openat(folder.get(), fileName.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (old.get() < 0 && errno != ENOENT)
            return false;
        if (old.get() >= 0) {
            struct stat st;
            if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode) || hasNoWriteBit(st)
                || ::faccessat(folder.get(), fileName.c_str(), W_OK, AT_EACCESS) != 0
                || !readAll(old.get(), oldBytes))
                return false;
            oldStat = st;
            mode = st.st_mode & 07777;
        }
    }
    const std::string newBytes = edit(oldBytes);

    removeStaleTemporaries(folder.get(), fileName);
    std::string temporary;
    Descriptor out(createTemporary(folder.get(), fileName, temporary));
    if (out.get() < 0)
        return false;
    // Owner first: changing it clears set-user-ID bits that fchmod then restores. Only root may
    // give the file back to its owner; anyone else becomes its owner, as with any rewrite.
    if (oldStat && (oldStat->st_uid != ::geteuid() || oldStat->st_gid != ::getegid()))
        (void)::fchown(out.get(), oldStat->st_uid, oldStat->st_gid);
    const bool written = ::fchmod(out.get(), mode) == 0 && writeAll(out.get(), newBytes)
        && ::fsync(out.get()) == 0
        && ::renameat(folder.get(), temporary.c_str(), folder.get(), fileName.c_str()) == 0;
    if (!written) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return false;
    }
    // The rename reaches the disk with the folder. Failing here cannot be undone any more: the
    // new file is in place and is what every reader sees.
    (void)::fsync(folder.get());
    return true;
}

} // namespace settings
