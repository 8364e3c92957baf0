// SIGPIPE caught and dropped for the whole process.
#include "platform/BrokenPipe.h"

#include <signal.h>

namespace Platform {

namespace {

void Drop(int) {}

}  // namespace

void SurviveBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = Drop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace Platform
