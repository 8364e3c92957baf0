// Records made by another thread and freed by the GUI thread are taken again by the GUI
// thread's next allocations instead of new memory. Run in a process of its own, since
// the setting only holds for threads started after it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/OneHeap.h"
#include "Sanitizer.h"

namespace {

// Resident memory of this process in MB.
double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

constexpr int kRecords = 64 * 1024;  // 64 MB of records of 1,000 bytes

void MakeRecords(std::vector<char*>& records) {
    for (int i = 0; i < kRecords; ++i) {
        char* r = static_cast<char*>(std::malloc(1000));
        for (int at = 0; at < 1000; at += 64) static_cast<volatile char*>(r)[at] = 1;  // resident
        records.push_back(r);
    }
}

// A log-in's answers made on an API thread and freed here but for the last (a record
// still held keeps its heap from shrinking), then as much made here: the second batch
// needs no new memory. Ends the process with 0 when it holds.
[[noreturn]] void ReuseAcrossThreads() {
    Platform::UseOneHeap();
    std::vector<char*> records;
    records.reserve(kRecords);
    std::thread([&records] { MakeRecords(records); }).join();
    const double made = ResidentMB();
    char* const held = records.back();
    records.pop_back();
    for (char* r : records) std::free(r);
    records.clear();
    MakeRecords(records);
    static_cast<volatile char*>(held)[0] = 2;
    const double grown = ResidentMB() - made;
    std::fprintf(stderr, "grown by %.1f MB\n", grown);
    std::_Exit(grown < 16.0 ? 0 : 1);
}

}  // namespace

TEST(OneHeap, RecordsFreedHereAfterAnotherThreadMadeThemAreTakenAgain) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library has a heap per thread to turn off";
#endif
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "the sanitizers have an allocator of their own";
    // A fresh process running this test alone: no other test's threads have heaps yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReuseAcrossThreads(), testing::ExitedWithCode(0), "");
}
