// A process that forbade its core dumps has a core size limit of zero that it cannot raise
// again, and is not dumpable (so no core collector behind a pipe dumps it either); it
// still finds its own program file through /proc, as the program does to find its folder.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/NoCoreDump.h"

TEST(NoCoreDump, TheCoreLimitIsZeroAndStaysSo) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a child of its own: the test process keeps what it was.
        int failures = 0;
        failures += !Platform::ForbidCoreDumps();
        rlimit core{};
        failures += ::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0;
        rlimit raised{RLIM_INFINITY, RLIM_INFINITY};
        failures += ::geteuid() != 0 && ::setrlimit(RLIMIT_CORE, &raised) == 0;
        failures += ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0;
        char program[4096];
        failures += ::readlink("/proc/self/exe", program, sizeof program) <= 0;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
