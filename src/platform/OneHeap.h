// One heap for every thread of the process. The API threads make the records of a log-in
// and of every tick; the GUI thread frees them. With a heap per thread (the C library's
// default) that memory goes back to the heap of the thread that made it, where the GUI
// thread never takes it again, and a later log-in on new threads takes new memory beside
// it. With one heap whatever thread allocates next reuses it.
#pragma once

namespace Platform {

// Call first in main, before any thread starts: threads that already have a heap keep
// it. Where the C library has no such setting nothing happens.
void UseOneHeap();

}  // namespace Platform
