#pragma once

// An owned file descriptor that closes itself, and the open that goes with it.

#include <sys/types.h>

namespace settings {

// Closes a descriptor on every path out of a scope. The result of close is not looked at: on
// Linux the descriptor is gone whatever it returns, so a close is never repeated; the files read
// have nothing to lose, and the temporary file is closed only after its fsync succeeded (which
// is the check of its data that counts) and its rename decided the outcome.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept;
    // Closes the descriptor held before.
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_fd; }
    // Gives the descriptor up without closing it.
    int release();

private:
    int m_fd = -1;
};

// An open that a signal interrupted is made again (slow file systems and FIFOs can be
// interrupted); any other failure is the caller's.
int openAt(int folder, const char *path, int flags, mode_t mode = 0);

} // namespace settings
