// Every benchmark program runs with the heap as the terminal sets it up first thing.
#include "platform/OneHeap.h"

namespace {

struct OneHeapSetup {
    OneHeapSetup() { Platform::UseOneHeap(); }
} const g_setup;

}  // namespace
