// An owned file descriptor that closes itself, and the open that goes with it.

#include "settings/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace settings {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// release() leaves `other` at -1, so its destructor does not close the descriptor taken here.
FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept
    : m_fd(other.release())
{
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}

int openAt(int folder, const char *path, int flags, mode_t mode)
{
    for (;;) {
        const int fd = ::openat(folder, path, flags, mode);
        // errno counts only after a failure; a successful open may leave an old EINTR there.
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

} // namespace settings
