// Giving the memory the allocator keeps free back to the system, after a large piece of
// work whose records are gone (a log-in's answers of every instrument of the market).
#pragma once

namespace Platform {

// The free memory of every thread's heap goes back to the system, where the C library
// allows it; elsewhere nothing happens.
void ReleaseFreeMemory();

}  // namespace Platform
