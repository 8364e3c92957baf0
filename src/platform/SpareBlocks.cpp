// The per-thread shelves of spare blocks, and what is done when a shelf cannot serve. A
// shelf list needs no destruction, so a block given back while its thread ends (a queue
// emptied at its exit) still finds it; the closer, made with the first shelf, gives the
// kept blocks to the allocator then and sends later ones straight there.
#include "platform/SpareBlocks.h"

#include <cstdlib>
#include <new>

namespace Platform {
namespace detail {

thread_local Shelves t_shelves{};

namespace {

constexpr std::size_t kBytesKept = 128 * 1024;  // of each size

struct Closer {
    ~Closer() {
        for (Shelf& shelf : t_shelves.shelf) {
            while (shelf.count > 0) ::operator delete(shelf.blocks[--shelf.count]);
            std::free(shelf.blocks);
            shelf.blocks = nullptr;
            shelf.capacity = 0;
        }
        t_shelves.closed = true;
    }
};

// The size of the blocks a shelf keeps.
std::size_t BlockSize(const Shelf& shelf) {
    return static_cast<std::size_t>(&shelf - t_shelves.shelf + 1) * kBlockGrain;
}

}  // namespace

void* TakeNewBlock(std::size_t size) {
    Shelf* shelf = ShelfFor(size);
    return ::operator new(shelf ? BlockSize(*shelf) : size);
}

void GiveBlockAway(void* block, std::size_t size) noexcept {
    if (!block) return;
    Shelf* shelf = ShelfFor(size);
    if (!shelf || shelf->blocks || t_shelves.closed) {  // not kept, a full shelf, or the thread ends
        ::operator delete(block);
        return;
    }
    static thread_local Closer closer;
    (void)closer;
    const std::size_t capacity = kBytesKept / BlockSize(*shelf);
    shelf->blocks = static_cast<void**>(std::malloc(capacity * sizeof(void*)));
    if (!shelf->blocks) {
        ::operator delete(block);
        return;
    }
    shelf->capacity = capacity;
    shelf->blocks[shelf->count++] = block;
}

}  // namespace detail
}  // namespace Platform
