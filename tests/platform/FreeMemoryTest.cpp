// Memory freed below something still allocated goes back to the system when asked,
// though the heap cannot shrink past what is still held.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/FreeMemory.h"

namespace {

// Resident memory of this process in MB.
double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    return false;
}

}  // namespace

TEST(FreeMemory, FreedRecordsBelowOneStillHeldGoBackToTheSystem) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library gives its free memory back on request";
#endif
    if (UnderSanitizer()) GTEST_SKIP() << "the sanitizers keep freed memory of their own";
    std::vector<char*> records;
    records.reserve(64 * 1024);
    const double before = ResidentMB();
    // 64 MB of records, as a log-in's answers are received, all freed but for one
    // allocated last.
    for (int i = 0; i < 64 * 1024; ++i) {
        char* r = static_cast<char*>(std::malloc(1000));
        for (int at = 0; at < 1000; at += 64) static_cast<volatile char*>(r)[at] = 1;  // resident
        records.push_back(r);
    }
    for (std::size_t i = 0; i + 1 < records.size(); ++i) std::free(records[i]);
    ASSERT_GT(ResidentMB() - before, 40.0);
    Platform::ReleaseFreeMemory();
    EXPECT_LT(ResidentMB() - before, 16.0);
    std::free(records.back());
}
