// Memory given back on a thread kept by size for that thread's next requests: a burst
// of thousands of published values waiting in a queue takes its memory from here
// instead of taking and giving it back from the allocator each time. Blocks up to
// 1 KB, in sizes rounded up to 32 bytes, about 128 KB of each size per thread; larger
// or further blocks go to the allocator.
#pragma once

#include <cstddef>

namespace Platform {

// A block of at least `size` bytes; give it back with the same size.
void* TakeBlock(std::size_t size);
void GiveBlock(void* block, std::size_t size) noexcept;

// An allocator over TakeBlock and GiveBlock (for std::allocate_shared).
template <class T>
struct SpareAllocator {
    using value_type = T;
    SpareAllocator() = default;
    template <class U>
    SpareAllocator(const SpareAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeBlock(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { GiveBlock(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const SpareAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const SpareAllocator<U>&) const {
        return false;
    }
};

}  // namespace Platform
