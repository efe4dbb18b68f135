// Who this process creates files as: its umask, its effective user and group.

#include "settings/ProcessIdentity.h"

#include <cstdio>
#include <unistd.h>

namespace settings {
namespace {

mode_t readUmask();

} // namespace

mode_t currentUmask()
{
    static const mode_t mask = readUmask();
    return mask;
}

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

bool createdWith(mode_t mode)
{
    return (mode & ~static_cast<mode_t>(0777)) == 0 && (mode & ~currentUmask()) == mode;
}

namespace {

// The Umask line of /proc/self/status; 022 when it cannot be read.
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

} // namespace
} // namespace settings
