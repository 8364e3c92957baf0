// No core dump: the process is not dumpable (this also keeps debuggers of the same user
// out; the process still reads its own /proc/self), and its core size limit is zero.
#include "platform/NoCoreDump.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace Platform {

bool ForbidCoreDumps() {
    rlimit none{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && limited;
}

}  // namespace Platform
