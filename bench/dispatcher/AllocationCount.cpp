// The program's operator new, counting its calls while CountAllocations runs; the
// library's operator delete frees what it gave. Kept apart from the benchmarks, so that
// no call site of new sees how it is made.
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_calls{0};

}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_calls.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

long CountAllocations(const std::function<void()>& work) {
    g_calls = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_calls.load();
}
