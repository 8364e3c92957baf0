// The per-thread shelves of spare blocks, the depot between them, and what is done when
// a shelf cannot serve. A shelf list needs no destruction, so a block given back while
// its thread ends (a queue emptied at its exit) still finds it; the closer, made with
// the first shelf, gives the kept blocks to the allocator then and sends later ones
// straight there.
#include "platform/SpareBlocks.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Platform {
namespace detail {

thread_local Shelves t_shelves{};

namespace {

constexpr std::size_t kShelves = kLargestKeptBlock / kBlockGrain;
constexpr std::size_t kBytesKept = 128 * 1024;  // of each size, on each shelf and in the depot
// Blocks passed between a shelf and the depot at once: a thread that only takes, or only
// gives back, visits the depot once for that many blocks.
constexpr std::size_t kTrayBlocks = 64;

struct Tray {
    Tray* next;
    void* blocks[kTrayBlocks];
};

// The full trays of one size that some thread gave and none has taken yet, and the
// empty trays for the next to give. Trays are kept for the life of the process.
struct Depot {
    std::mutex lock;
    Tray* full = nullptr;
    Tray* empty = nullptr;
    std::size_t fullCount = 0;
};

Depot* const g_depots = new Depot[kShelves];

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

std::size_t IndexOf(const Shelf& shelf) { return static_cast<std::size_t>(&shelf - t_shelves.shelf); }

// The size of the blocks a shelf keeps.
std::size_t BlockSize(const Shelf& shelf) { return (IndexOf(shelf) + 1) * kBlockGrain; }

// Gives the shelf its list when it has none; false when it cannot have one (the thread
// ends, or no memory).
bool Open(Shelf& shelf) {
    if (shelf.blocks) return true;
    if (t_shelves.closed) return false;
    static thread_local Closer closer;
    (void)closer;
    const std::size_t capacity = kBytesKept / BlockSize(shelf);
    shelf.blocks = static_cast<void**>(std::malloc(capacity * sizeof(void*)));
    if (!shelf.blocks) return false;
    shelf.capacity = capacity;
    return true;
}

// Fills an empty shelf with a tray from the depot; false when the depot has none.
bool Refill(Shelf& shelf) {
    if (!Open(shelf)) return false;
    Depot& depot = g_depots[IndexOf(shelf)];
    std::lock_guard<std::mutex> lock(depot.lock);
    Tray* tray = depot.full;
    if (!tray) return false;
    depot.full = tray->next;
    --depot.fullCount;
    std::memcpy(shelf.blocks, tray->blocks, sizeof tray->blocks);
    shelf.count = kTrayBlocks;
    tray->next = depot.empty;
    depot.empty = tray;
    return true;
}

// Moves a tray of blocks from a full shelf to the depot; false when the depot holds as
// much of that size as it keeps.
bool PassOn(Shelf& shelf) {
    Depot& depot = g_depots[IndexOf(shelf)];
    const std::size_t keptTrays = kBytesKept / (BlockSize(shelf) * kTrayBlocks);
    std::lock_guard<std::mutex> lock(depot.lock);
    if (depot.fullCount >= keptTrays) return false;
    Tray* tray = depot.empty;
    if (tray) {
        depot.empty = tray->next;
    } else {
        tray = static_cast<Tray*>(std::malloc(sizeof(Tray)));
        if (!tray) return false;
    }
    shelf.count -= kTrayBlocks;
    std::memcpy(tray->blocks, shelf.blocks + shelf.count, sizeof tray->blocks);
    tray->next = depot.full;
    depot.full = tray;
    ++depot.fullCount;
    return true;
}

}  // namespace

void* TakeNewBlock(std::size_t size) {
    Shelf* shelf = ShelfFor(size);
    if (!shelf) return ::operator new(size);
    if (Refill(*shelf)) return shelf->blocks[--shelf->count];
    return ::operator new(BlockSize(*shelf));
}

void GiveBlockAway(void* block, std::size_t size) noexcept {
    if (!block) return;
    Shelf* shelf = ShelfFor(size);
    // Not kept, or the thread ends.
    if (!shelf || !Open(*shelf)) {
        ::operator delete(block);
        return;
    }
    // A full shelf passes a tray on, or the block goes when the depot is full too.
    if (shelf->count == shelf->capacity && !PassOn(*shelf)) {
        ::operator delete(block);
        return;
    }
    shelf->blocks[shelf->count++] = block;
}

}  // namespace detail
}  // namespace Platform
