// No core dump file: the soft and hard core size limits are zero. (The process stays
// dumpable: marking it not dumpable also takes its /proc entries from its own user, and
// two terminals on one desktop then lose the keyboard to each other.)
#include "platform/NoCoreDump.h"

#include <sys/resource.h>

namespace Platform {

bool ForbidCoreDumps() {
    rlimit none{0, 0};
    return ::setrlimit(RLIMIT_CORE, &none) == 0;
}

}  // namespace Platform
