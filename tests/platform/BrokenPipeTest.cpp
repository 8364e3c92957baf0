// A write whose reader is gone fails with EPIPE and the process goes on; a program the
// process starts gets the default SIGPIPE back (a shell that signals itself ends by it).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/BrokenPipe.h"

extern char** environ;

TEST(BrokenPipe, AWriteToAGoneReaderFailsAndAStartedProgramHasTheDefaultBack) {
    Platform::SurviveBrokenPipes();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    errno = 0;
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);

    char sh[] = "sh", c[] = "-c", script[] = "kill -PIPE $$; exit 0";
    char* argv[] = {sh, c, script, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "the started program kept SIGPIPE ignored: " << status;
}
