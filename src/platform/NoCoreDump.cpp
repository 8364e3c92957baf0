// No core dump of the process: the soft and hard core size limits are zero, and the
// process is not dumpable. The zero limit alone does not stop a dump handed to a pipe
// (a system's core collector such as systemd-coredump takes those whatever the limit);
// a process that is not dumpable is dumped by nobody, and other processes of its user
// can neither attach to it nor read its memory through /proc.
#include "platform/NoCoreDump.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace Platform {

bool ForbidCoreDumps() {
    rlimit none{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

}  // namespace Platform
