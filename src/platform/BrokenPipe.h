// A write to a socket or pipe whose reader is gone fails with EPIPE instead of ending the
// process: SIGPIPE is caught by a handler that does nothing. Caught, not ignored: an
// ignored signal stays ignored in every program the process starts (a sound player, the
// browser), and those expect the default, which a caught signal gets back at exec.
#pragma once

namespace Platform {

// Called once at the start of each program, before any thread starts.
void SurviveBrokenPipes();

}  // namespace Platform
