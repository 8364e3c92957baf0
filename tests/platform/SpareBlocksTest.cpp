// Spare blocks: what a thread gives back serves its next requests of the same size, and
// what a thread keeps goes back to the allocator when it ends (the sanitizer build
// reports a leak or a use after free otherwise).
#include "platform/SpareBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using Platform::GiveBlock;
using Platform::TakeBlock;

namespace {

// Gives its block back when its thread ends, after the thread's kept blocks are gone.
struct GivenAtExit {
    void* block = nullptr;
    ~GivenAtExit() { GiveBlock(block, 64); }
};

}  // namespace

TEST(SpareBlocks, AThreadsGivenBlocksServeItsNextRequestsOfTheirSize) {
    void* a = TakeBlock(100);
    std::memset(a, 1, 100);
    GiveBlock(a, 100);
    void* again = TakeBlock(120);  // rounded alike
    EXPECT_EQ(again, a);
    std::memset(again, 2, 120);
    void* large = TakeBlock(4000);  // beyond the kept sizes: the allocator's
    std::memset(large, 3, 4000);
    GiveBlock(large, 4000);

    std::thread([a] {
        static thread_local GivenAtExit atExit;
        atExit.block = TakeBlock(64);
        void* own = TakeBlock(100);
        EXPECT_NE(own, a) << "another thread's block";
        GiveBlock(own, 100);
        EXPECT_EQ(TakeBlock(100), own);
        GiveBlock(own, 100);  // kept until the thread ends
    }).join();
    GiveBlock(again, 120);
}
