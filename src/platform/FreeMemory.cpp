// Releasing the allocator's free memory.
#include "platform/FreeMemory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform {

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    // The freed records of the API threads stay in those threads' heaps otherwise, and a
    // later log-in on new threads takes new memory beside them.
    malloc_trim(0);
#endif
}

}  // namespace Platform
