// Keeps what a process holds in memory (passwords typed into it) out of core dump files:
// its core size limit is zero, it cannot raise it again, and it is not dumpable at all
// (neither by a core collector behind a pipe nor read by other processes of its user).
#pragma once

namespace Platform {

// False when the system refused either (the process goes on as it was otherwise).
bool ForbidCoreDumps();

}  // namespace Platform
