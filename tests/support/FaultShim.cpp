// Preloaded (LD_PRELOAD) into the real program by scripts/faults to make one file system call on
// the settings folder fail, where strace cannot pick it out: the program's threads read and write
// sockets and other files all the time, so an occurrence of `read` or `close` counted over the
// whole process lands anywhere, and strace's path filter does not see the writer's temporary
// files. The shim counts only calls on MIRUFEZA_FAULT_DIR (the folder, or a file in it, or a
// descriptor opened so), and only after SIGUSR1 arms it, just before the operation under test.
// The MIRUFEZA_FAULT_WHEN-th counted call named MIRUFEZA_FAULT_CALL returns -1 with errno
// MIRUFEZA_FAULT_ERRNO instead of being made. Every counted call's name is appended to
// MIRUFEZA_FAULT_LOG, the injected one marked with a "!".
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int maxFd = 4096;
std::atomic<bool> tracked[maxFd];
std::atomic<bool> armed {false};
std::atomic<long> counted {0};
// Plain characters: the program's own (checked) copy of std::string would be the one that runs.
char folder[4096], call[64], logPath[4096];
std::size_t folderLength = 0;
int failErrno = 0;
long when = 0;

void arm(int)
{
    armed = true;
}

__attribute__((constructor)) void setUp()
{
    const auto copy = [](char *to, std::size_t size, const char *variable) {
        const char *value = std::getenv(variable);
        std::strncpy(to, value ? value : "", size - 1);
    };
    copy(folder, sizeof folder, "MIRUFEZA_FAULT_DIR");
    folderLength = std::strlen(folder);
    if (folderLength == 0)
        return;
    copy(call, sizeof call, "MIRUFEZA_FAULT_CALL");
    copy(logPath, sizeof logPath, "MIRUFEZA_FAULT_LOG");
    failErrno = std::atoi(std::getenv("MIRUFEZA_FAULT_ERRNO") ? std::getenv("MIRUFEZA_FAULT_ERRNO")
                                                              : "5");
    when = std::atol(std::getenv("MIRUFEZA_FAULT_WHEN") ? std::getenv("MIRUFEZA_FAULT_WHEN") : "0");
    std::signal(SIGUSR1, arm);
}

bool inFolder(int dirfd, const char *path)
{
    if (folderLength == 0 || !path)
        return false;
    if (path[0] != '/')
        return dirfd >= 0 && dirfd < maxFd && tracked[dirfd]; // relative to the folder itself
    return std::strncmp(path, folder, folderLength) == 0
        && (path[folderLength] == '\0' || path[folderLength] == '/');
}

bool onFolder(int fd)
{
    return fd >= 0 && fd < maxFd && tracked[fd];
}

void note(const char *name, bool failing)
{
    if (logPath[0] == '\0')
        return;
    const int out = static_cast<int>(
        ::syscall(SYS_openat, AT_FDCWD, logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (out < 0)
        return;
    char line[80];
    const int length = std::snprintf(line, sizeof line, "%s%s\n", name, failing ? "!" : "");
    (void)::syscall(SYS_write, out, line, static_cast<std::size_t>(length));
    (void)::syscall(SYS_close, out);
}

// Whether this call, one on the folder, is the one that fails.
bool fails(const char *name)
{
    if (!armed)
        return false;
    const bool failing = std::strcmp(call, name) == 0 && ++counted == when;
    note(name, failing);
    if (failing)
        errno = failErrno;
    return failing;
}

void track(int fd, bool on)
{
    if (fd >= 0 && fd < maxFd)
        tracked[fd] = on;
}

template<class F> F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int openat(int dirfd, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const bool ours = inFolder(dirfd, path);
    if (ours && fails("openat"))
        return -1;
    static auto real = next<int (*)(int, const char *, int, ...)>("openat");
    const int fd = real(dirfd, path, flags, mode);
    if (fd >= 0)
        track(fd, ours);
    return fd;
}

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return openat(AT_FDCWD, path, flags, mode);
}

// `ret` and `params` are a type and a parameter list: parentheses around them would not
// compile.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ON_FD(ret, name, params, args)                                                             \
    ret name params                                                                                \
    {                                                                                              \
        if (onFolder(fd) && fails(#name))                                                          \
            return -1;                                                                             \
        static auto real = next<ret(*) params>(#name);                                             \
        return real args;                                                                          \
    }
// NOLINTEND(bugprone-macro-parentheses)

ON_FD(ssize_t, read, (int fd, void *buffer, size_t size), (fd, buffer, size))
ON_FD(ssize_t, write, (int fd, const void *buffer, size_t size), (fd, buffer, size))
ON_FD(int, fsync, (int fd), (fd))
ON_FD(int, fstat, (int fd, struct stat *st), (fd, st))
ON_FD(int, flock, (int fd, int operation), (fd, operation))
ON_FD(int, fchmod, (int fd, mode_t mode), (fd, mode))
ON_FD(int, fchown, (int fd, uid_t user, gid_t group), (fd, user, group))
ON_FD(off_t, lseek, (int fd, off_t offset, int whence), (fd, offset, whence))
ON_FD(ssize_t, getdents64, (int fd, void *buffer, size_t size), (fd, buffer, size))

int close(int fd)
{
    const bool ours = onFolder(fd);
    track(fd, false);
    static auto real = next<int (*)(int)>("close");
    const int result = real(fd);
    // The descriptor is gone whatever close says, as on Linux.
    if (ours && fails("close"))
        return -1;
    return result;
}

int fcntl(int fd, int command, ...)
{
    va_list args;
    va_start(args, command);
    const long argument = va_arg(args, long);
    va_end(args);
    if (onFolder(fd) && fails("fcntl"))
        return -1;
    static auto real = next<int (*)(int, int, ...)>("fcntl");
    const int result = real(fd, command, argument);
    if ((command == F_DUPFD || command == F_DUPFD_CLOEXEC) && result >= 0)
        track(result, onFolder(fd));
    return result;
}

// NOLINTBEGIN(bugprone-macro-parentheses)
#define ON_PATH(ret, name, params, dirfd, path, args)                                              \
    ret name params                                                                                \
    {                                                                                              \
        if (inFolder(dirfd, path) && fails(#name))                                                 \
            return -1;                                                                             \
        static auto real = next<ret(*) params>(#name);                                             \
        return real args;                                                                          \
    }
// NOLINTEND(bugprone-macro-parentheses)

// fstat on glibc 2.33 and later may come as fstatat(fd, "", AT_EMPTY_PATH).
int fstatat(int dirfd, const char *path, struct stat *st, int flags)
{
    const bool ours = path[0] == '\0' ? onFolder(dirfd) : inFolder(dirfd, path);
    if (ours && fails("fstatat"))
        return -1;
    static auto real = next<int (*)(int, const char *, struct stat *, int)>("fstatat");
    return real(dirfd, path, st, flags);
}
ON_PATH(int, lstat, (const char *path, struct stat *st), AT_FDCWD, path, (path, st))
ON_PATH(int, faccessat, (int dirfd, const char *path, int mode, int flags), dirfd, path,
        (dirfd, path, mode, flags))
ON_PATH(int, renameat, (int from, const char *fromPath, int to, const char *toPath), to, toPath,
        (from, fromPath, to, toPath))
ON_PATH(int, unlinkat, (int dirfd, const char *path, int flags), dirfd, path, (dirfd, path, flags))
ON_PATH(ssize_t, readlink, (const char *path, char *buffer, size_t size), AT_FDCWD, path,
        (path, buffer, size))
}
