#pragma once

// Who this process creates files as: its umask, its effective user and group.

#include <sys/types.h>

namespace settings {

// The process's umask, read without changing it (umask() would, for a moment, for all threads).
// The program never changes it, so it is read once.
mode_t currentUmask();

// The process's effective user and group, which it never changes either.
uid_t effectiveUser();
gid_t effectiveGroup();

// Whether a file created with `mode` gets exactly that mode: the umask takes none of its bits,
// and it has no set-user-ID, set-group-ID or sticky bit.
bool createdWith(mode_t mode);

} // namespace settings
