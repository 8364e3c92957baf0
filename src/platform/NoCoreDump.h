// Keeps what a process holds in memory (passwords typed into it) out of core dump files:
// its core size limit is zero, and it cannot raise it again.
#pragma once

namespace Platform {

// False when the system refused (the process goes on as it was).
bool ForbidCoreDumps();

}  // namespace Platform
