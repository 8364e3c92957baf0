// Memory given back on a thread kept by size for that thread's next requests: a burst
// of thousands of published values waiting in a queue takes its memory from here
// instead of taking and giving it back from the allocator each time. Blocks up to
// 1 KB, in sizes rounded up to 32 bytes, about 128 KB of each size per thread. Blocks
// that flow from one thread to another (values made on one thread and released on the
// one they were posted to) come back to the first through a process-wide depot, a tray
// of them at a time, as much again of each size; larger or further blocks go to the
// allocator.
#pragma once

#include <cstddef>

namespace Platform {

namespace detail {

constexpr std::size_t kBlockGrain = 32;
constexpr std::size_t kLargestKeptBlock = 1024;

struct Shelf {
    void** blocks;         // null until the first block is kept, and once the thread ends
    std::size_t count;
    std::size_t capacity;  // of `blocks`; 0 while it is null
};

struct Shelves {
    Shelf shelf[kLargestKeptBlock / kBlockGrain];
    bool closed;
};

extern thread_local Shelves t_shelves;

// The shelf of blocks of `size` bytes, or null for sizes that are not kept.
inline Shelf* ShelfFor(std::size_t size) {
    return size - 1 < kLargestKeptBlock ? &t_shelves.shelf[(size - 1) / kBlockGrain] : nullptr;
}

// What TakeBlock and GiveBlock do when the shelf cannot serve.
void* TakeNewBlock(std::size_t size);
void GiveBlockAway(void* block, std::size_t size) noexcept;

}  // namespace detail

// A block of at least `size` bytes; give it back with the same size. The usual case, a
// shelf that has a block or room for one, is served inline: a block is taken and given
// back for every message posted.
inline void* TakeBlock(std::size_t size) {
    detail::Shelf* shelf = detail::ShelfFor(size);
    if (shelf && shelf->count > 0) return shelf->blocks[--shelf->count];
    return detail::TakeNewBlock(size);
}

inline void GiveBlock(void* block, std::size_t size) noexcept {
    detail::Shelf* shelf = detail::ShelfFor(size);
    if (block && shelf && shelf->count < shelf->capacity) {
        shelf->blocks[shelf->count++] = block;
        return;
    }
    detail::GiveBlockAway(block, size);
}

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
