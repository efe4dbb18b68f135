/*
 * Puts the system's wall clock, boot-time clock and interruptible sleep behind three independent
 * calls.
 */
#include "platform/core/SystemClock.h"

#include <cerrno>
#include <ctime>

LocalDateTime Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::uint32_t GetTickCount()
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Summed in 64 bits, so that only the final cast wraps.
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u
        + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms); // wraps like the 32-bit count it stands in for
}

void Sleep(std::uint32_t milliseconds)
{
    timespec left {static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
    // The error number is the return value, not errno; an interrupted call stores the unslept time
    // in left, so the retry waits just that.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {}
}
