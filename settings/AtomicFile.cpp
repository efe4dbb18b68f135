#include "settings/AtomicFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace settings {
namespace {

constexpr int maxLinkHops = 40;
constexpr std::size_t suffixLength = 6;

// Closes a descriptor on every path out of a scope. The result of close is not looked at: on
// Linux the descriptor is gone whatever it returns, so a close is never repeated; the files read
// have nothing to lose, and the temporary file is closed only after its fsync succeeded (which
// is the check of its data that counts) and its rename decided the outcome.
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

// An open that a signal interrupted is made again (slow file systems and FIFOs can be
// interrupted); any other failure is the caller's.
int openAt(int folder, const char *path, int flags, mode_t mode = 0)
{
    for (;;) {
        const int fd = ::openat(folder, path, flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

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
// The program never changes it, so it is read once.
mode_t readUmask()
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

mode_t currentUmask()
{
    static const mode_t mask = readUmask();
    return mask;
}

// The process's effective user and group, which it never changes either.
uid_t effectiveUser()
{
    static const uid_t user = ::geteuid();
    return user;
}

gid_t effectiveGroup()
{
    static const gid_t group = ::getegid();
    return group;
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
void removeIfStale(int folder, const char *name)
{
    Descriptor stale(openAt(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (stale.get() < 0 || ::flock(stale.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat opened, named;
    if (::fstat(stale.get(), &opened) == 0 && S_ISREG(opened.st_mode)
        && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
        ::unlinkat(folder, name, 0);
    }
}

// The folder is listed through its own descriptor, from the start (the descriptor's position
// matters to nothing else).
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

// Whether a file created with `mode` gets exactly that mode: the umask takes none of its bits,
// and it has no set-user-ID, set-group-ID or sticky bit.
bool createdWith(mode_t mode)
{
    return (mode & ~static_cast<mode_t>(0777)) == 0 && (mode & ~currentUmask()) == mode;
}

// Creates and locks a fresh temporary file beside the settings file, with the permission bits
// `mode` as far as the umask lets them through. -1 on failure.
int createTemporary(int folder, const std::string &fileName, mode_t mode, std::string &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(fileName);
        const int fd = openAt(folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat st;
        // Another writer's clean-up may have taken the file before we held the lock.
        if (locked == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        // Ours and never locked: it goes now rather than at the next write's clean-up.
        if (locked != 0)
            ::unlinkat(folder, name.c_str(), 0);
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

// A file that cannot be opened or read whole (an I/O error of the disk included) reads as a
// missing one: every reader then gets its default, as for any file it cannot read, and never a
// value cut from the part read before the error. Reading never fails, and the next read tries
// again.
std::optional<std::string> readRegularFile(const std::string &path)
{
    Descriptor fd(openAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    std::string bytes;
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !readAll(fd.get(), st, bytes))
        return std::nullopt;
    return bytes;
}

namespace {

// What a replacement needs to know of the file before it writes: where the bytes really go, the
// folder (open, checked writable), the bytes there now, and the permission bits to keep.
struct Inspection
{
    std::string fileName;
    std::unique_ptr<Descriptor> folder;
    std::string oldBytes;
    mode_t mode = 0;
    std::optional<struct stat> oldStat;
};

std::optional<Inspection> inspect(const std::string &path)
{
    const std::optional<std::string> target = finalTarget(path);
    if (!target)
        return std::nullopt;
    Inspection found;
    found.fileName = nameOf(*target);
    found.folder = std::make_unique<Descriptor>(
        openAt(AT_FDCWD, folderOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int folder = found.folder->get();
    struct stat folderStat;
    if (folder < 0 || ::fstat(folder, &folderStat) != 0 || hasNoWriteBit(folderStat)
        || ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return std::nullopt;

    found.mode = 0666 & ~currentUmask();
    // The edit is made on the whole old file or not at all: a failed read refuses the write (the
    // file stays as it was and the caller reports it), as a file built from a partial read
    // would lose the rest of the entries.
    Descriptor old(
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

// Whether two inspections found the same file: the same bytes in the same file, with the same
// owner and permission bits, in the same folder.
bool sameFile(const Inspection &a, const Inspection &b)
{
    const auto identity = [](const Inspection &i) {
        const struct stat *st = i.oldStat ? &*i.oldStat : nullptr;
        return std::tuple(st != nullptr, st ? st->st_dev : 0, st ? st->st_ino : 0,
                          st ? st->st_uid : 0, st ? st->st_gid : 0, i.mode);
    };
    struct stat folderA, folderB;
    return identity(a) == identity(b) && a.oldBytes == b.oldBytes && a.fileName == b.fileName
        && ::fstat(a.folder->get(), &folderA) == 0 && ::fstat(b.folder->get(), &folderB) == 0
        && folderA.st_dev == folderB.st_dev && folderA.st_ino == folderB.st_ino;
}

// Writes the new bytes to a fresh temporary file beside the file and waits until they are on the
// disk. The temporary file stays open and locked, so that no other writer's clean-up takes it.
std::unique_ptr<Descriptor> stage(const Inspection &file, std::string_view newBytes,
                                  std::string &temporary)
{
    const int folder = file.folder->get();
    removeStaleTemporaries(folder, file.fileName);
    auto out = std::make_unique<Descriptor>(
        createTemporary(folder, file.fileName, file.mode, temporary));
    if (out->get() < 0) {
        temporary.clear();
        return nullptr;
    }
    // Owner first: changing it clears set-user-ID bits that fchmod then restores. Only root may
    // give the file back to its owner; anyone else becomes its owner, as with any rewrite.
    const std::optional<struct stat> &old = file.oldStat;
    const bool chown = old && (old->st_uid != effectiveUser() || old->st_gid != effectiveGroup());
    // EPERM is the refusal every other writer meets; any other failure (an I/O error, a file
    // system gone read-only) fails the write, rather than hand the owner's file to root.
    const bool ownerKept
        = !chown || ::fchown(out->get(), old->st_uid, old->st_gid) == 0 || errno == EPERM;
    // Created with the bits already, unless the umask or a change of owner took some.
    const bool modeSet = !chown && createdWith(file.mode);
    // A failed fsync is never tried again: the kernel may have dropped the pages it could not
    // write and marked them clean, so a second fsync would succeed on data that is not on the
    // disk. The write has failed; the temporary file goes, the old file stays.
    if (!ownerKept || (!modeSet && ::fchmod(out->get(), file.mode) != 0)
        || !writeAll(out->get(), newBytes) || ::fsync(out->get()) != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        temporary.clear(); // gone: no one may remove that name again
        return nullptr;
    }
    return out;
}

// Puts the staged file in the file's place, in one step that every reader sees whole.
bool install(const Inspection &file, const std::string &temporary)
{
    const int folder = file.folder->get();
    if (::renameat(folder, temporary.c_str(), folder, file.fileName.c_str()) == 0)
        return true;
    ::unlinkat(folder, temporary.c_str(), 0);
    return false;
}

// The folder of a rename that has not reached the disk yet, if any.
class PendingFolder
{
public:
    PendingFolder() = default;
    PendingFolder(const PendingFolder &) = delete;
    PendingFolder &operator=(const PendingFolder &) = delete;

    void leave(int folder)
    {
        sync();
        m_fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    }
    void sync()
    {
        if (m_fd >= 0) {
            (void)::fsync(m_fd);
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // A sync of this folder done elsewhere covers it.
    void synced(int folder)
    {
        struct stat pending, done;
        if (m_fd >= 0 && ::fstat(m_fd, &pending) == 0 && ::fstat(folder, &done) == 0
            && pending.st_dev == done.st_dev && pending.st_ino == done.st_ino) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
};

// Nothing to do when the program ends: the entry point syncs it before it returns.
PendingFolder &pendingFolder()
{
    static PendingFolder pending;
    return pending;
}

// A rename reaches the disk with its folder. Failing here cannot be undone any more: the new file
// is in place and is what every reader sees, so the write is reported as done, as it is for every
// reader; telling the user it failed would be untrue the moment the next read sees the new value.
// Only a crash before the folder reaches the disk could bring the old file back, whole; the
// next write to the folder syncs it again.
void syncFolder(const Inspection &file)
{
    (void)::fsync(file.folder->get());
    pendingFolder().synced(file.folder->get());
}

} // namespace

void syncCommittedReplacements()
{
    pendingFolder().sync();
}

bool replaceFile(const std::string &path, const std::function<std::string(std::string_view)> &edit)
{
    const std::optional<Inspection> file = inspect(path);
    if (!file)
        return false;
    std::string temporary;
    if (!stage(*file, edit(file->oldBytes), temporary) || !install(*file, temporary))
        return false;
    syncFolder(*file);
    return true;
}

struct PreparedReplacement::Staged
{
    Inspection file;
    std::string temporary; // empty once it is put in place (or was never made)
    std::unique_ptr<Descriptor> out;

    ~Staged()
    {
        if (!temporary.empty())
            ::unlinkat(file.folder->get(), temporary.c_str(), 0);
    }
};

PreparedReplacement::PreparedReplacement(std::string path,
                                         std::function<std::string(std::string_view)> edit)
    : m_path(std::move(path))
    , m_edit(std::move(edit))
{
    std::optional<Inspection> file = inspect(m_path);
    if (!file)
        return; // refused now; commit tries again and reports it
    auto staged = std::make_unique<Staged>();
    staged->out = stage(*file, m_edit(file->oldBytes), staged->temporary);
    if (!staged->out)
        return;
    staged->file = std::move(*file);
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
    const std::optional<Inspection> now = inspect(m_path);
    if (!now)
        return false; // the staged file goes with `staged`
    if (staged && sameFile(staged->file, *now)) {
        const std::string temporary = std::exchange(staged->temporary, std::string());
        if (!install(staged->file, temporary))
            return false;
        // The folder's fsync would keep the caller waiting as long as the file's did: it is
        // left to the next prepared write's preparation, any other write to the folder, or the
        // program's way out (syncCommittedReplacements), whichever comes first. Until then a crash
        // leaves the old file or the new one, whole, as always.
        pendingFolder().leave(staged->file.folder->get());
        return true;
    }
    // Changed since it was prepared (by another program, or its permissions), or not prepared:
    // the whole write, now, on the file as it is.
    std::string temporary;
    if (!stage(*now, m_edit(now->oldBytes), temporary) || !install(*now, temporary))
        return false;
    syncFolder(*now);
    return true;
}

} // namespace settings
