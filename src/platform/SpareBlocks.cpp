// The per-thread shelves of spare blocks. A shelf list needs no destruction, so a block
// given back while its thread ends (a queue emptied at its exit) still finds it; the
// closer, made with the first shelf, gives the kept blocks to the allocator then and
// sends later ones straight there.
#include "platform/SpareBlocks.h"

#include <cstdlib>
#include <new>

namespace Platform {
namespace {

constexpr std::size_t kGrain = 32;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kShelves = kLargest / kGrain;
constexpr std::size_t kBytesKept = 128 * 1024;  // of each size

struct Shelf {
    void** blocks;  // null until the first block is kept
    std::size_t count;
};

struct Shelves {
    Shelf shelf[kShelves];
    bool closed;
};

thread_local Shelves t_shelves{};

struct Closer {
    ~Closer() {
        for (Shelf& shelf : t_shelves.shelf) {
            while (shelf.count > 0) ::operator delete(shelf.blocks[--shelf.count]);
            std::free(shelf.blocks);
            shelf.blocks = nullptr;
        }
        t_shelves.closed = true;
    }
};

std::size_t ShelfOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }
std::size_t Capacity(std::size_t shelf) { return kBytesKept / ((shelf + 1) * kGrain); }

}  // namespace

void* TakeBlock(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t index = ShelfOf(size);
    Shelf& shelf = t_shelves.shelf[index];
    if (shelf.count > 0) return shelf.blocks[--shelf.count];
    return ::operator new((index + 1) * kGrain);
}

void GiveBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0 || size > kLargest || t_shelves.closed) {
        ::operator delete(block);
        return;
    }
    const std::size_t index = ShelfOf(size);
    Shelf& shelf = t_shelves.shelf[index];
    if (!shelf.blocks) {
        static thread_local Closer closer;
        (void)closer;
        shelf.blocks = static_cast<void**>(std::malloc(Capacity(index) * sizeof(void*)));
        if (!shelf.blocks) {
            ::operator delete(block);
            return;
        }
    }
    if (shelf.count == Capacity(index)) {
        ::operator delete(block);
        return;
    }
    shelf.blocks[shelf.count++] = block;
}

}  // namespace Platform
