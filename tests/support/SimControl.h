// What tests do to a running simulated broker besides serving it clients: put an
// instrument's book where a test wants it, and run something (a fork of a test's terminal)
// while the broker's thread waits. Through the broker's own seam (Broker::Run), in the
// test-support library: no shipped program carries any of it.
#pragma once

#include <functional>
#include <string>

#include "sim/Broker.h"
#include "sim/BrokerCore.h"

namespace Sim::Testing {

// Puts the instrument's book where a test wants it (prices clamped into the day's limits),
// publishes it and matches the resting orders against it; false for an unknown instrument.
bool SetQuote(BrokerCore& core, const std::string& instrument, double last, double bid, int bidVolume, double ask,
              int askVolume);
// The same on the broker's thread.
bool SetQuote(Broker& broker, const std::string& instrument, double last, double bid, int bidVolume, double ask,
              int askVolume);

// Runs `f` on the calling thread while the broker's thread waits between two of its
// handlers, holding no lock of the process: a process forked in `f` (a test's terminal)
// gets a heap no other thread was changing, also with an allocator that does not guard
// itself around a fork (a sanitizer's). Runs `f` at once when the broker does not run.
void WhileHeld(Broker& broker, const std::function<void()>& f);

}  // namespace Sim::Testing
