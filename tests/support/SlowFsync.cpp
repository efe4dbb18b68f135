// Preloaded (LD_PRELOAD) into a test program to give it a slow disk, as a hard disk, an SD card or
// a USB stick is: every fsync and fdatasync waits MIRUFEZA_FSYNC_DELAY_MS milliseconds (50 when
// unset) before it runs. A test asks mirufezaSlowFsyncCalls() whether it is in place; a benchmark
// changes the delay with mirufezaSetFsyncDelayMs().
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

std::atomic<long> calls {0};

std::atomic<long> &delayMs()
{
    static std::atomic<long> delay {[] {
        const char *set = std::getenv("MIRUFEZA_FSYNC_DELAY_MS");
        return set ? std::strtol(set, nullptr, 10) : 50L;
    }()};
    return delay;
}

void wait()
{
    ++calls;
    const long ms = delayMs();
    timespec left {ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

long mirufezaSlowFsyncCalls()
{
    return calls;
}

void mirufezaSetFsyncDelayMs(long ms)
{
    delayMs() = ms;
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    wait();
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    wait();
    return real(fd);
}
}
