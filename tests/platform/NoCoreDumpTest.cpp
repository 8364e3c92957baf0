// A process that forbade its core dumps writes none and cannot be traced, yet still reads
// its own /proc entries (the program folder is found through /proc/self/exe).
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/NoCoreDump.h"

TEST(NoCoreDump, TheProcessIsNotDumpableHasNoCoreLimitAndStillReadsItsOwnProc) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a child of its own: the test process keeps what it was.
        int failures = 0;
        failures += !Platform::ForbidCoreDumps();
        failures += ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0;
        rlimit core{};
        failures += ::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0;
        char exe[4096];
        failures += ::readlink("/proc/self/exe", exe, sizeof exe) <= 0;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
