// Keeps what a process holds in memory (passwords typed into it) out of core dumps and away
// from other processes of the same user: no core dump of it is ever written, whatever the
// system's core pattern, and it cannot be traced.
#pragma once

namespace Platform {

// False when the system refused (the process goes on as it was).
bool ForbidCoreDumps();

}  // namespace Platform
