// Spare blocks: what a thread gives back serves its next requests of the same size,
// blocks that one thread takes and another gives back come round to the first, and what
// a thread keeps goes back to the allocator when it ends (the sanitizer build reports a
// leak or a use after free otherwise).
#include "platform/SpareBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <set>
#include <thread>
#include <vector>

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

// Values made on one thread and released on another: the releasing thread keeps what its
// shelf holds and passes the rest on, and a thread that only takes gets those blocks back
// instead of new memory from the allocator. (The releasing thread lives on meanwhile, so
// none of the blocks went back to the allocator, which could hand them out again.)
TEST(SpareBlocks, BlocksGivenBackOnAnotherThreadServeAThreadThatOnlyTakes) {
    // Half again what a shelf keeps of that size: a few trays' worth are passed on.
    constexpr std::size_t kSize = 256, kBlocks = 768;
    std::vector<void*> taken;
    std::thread([&] {
        for (std::size_t i = 0; i < kBlocks; ++i) taken.push_back(TakeBlock(kSize));
    }).join();
    const std::set<void*> given(taken.begin(), taken.end());
    std::promise<void> passedOn, done;
    std::thread giver([&] {
        for (void* block : taken) GiveBlock(block, kSize);
        passedOn.set_value();
        done.get_future().wait();
    });
    passedOn.get_future().wait();
    std::thread([&] {
        std::vector<void*> again;
        for (int i = 0; i < 64; ++i) again.push_back(TakeBlock(kSize));
        for (void* block : again) {
            EXPECT_TRUE(given.count(block)) << "a block from the allocator";
            std::memset(block, 4, kSize);
        }
        for (void* block : again) GiveBlock(block, kSize);
    }).join();
    done.set_value();
    giver.join();
}
