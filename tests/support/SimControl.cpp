// A test's controls of a running simulated broker.
#include "SimControl.h"

#include <algorithm>
#include <future>
#include <thread>

namespace Sim {

// Declared with the market, kept here: only tests put a book where they want it.
void Market::Set(int index, double last, double bid, int bidVolume, double ask, int askVolume, TimeMs time) {
    changed_ = true;
    const Instrument& in = universe_.At(index);
    Quote& q = quotes_[static_cast<std::size_t>(index)];
    auto clamp = [&](double p) { return std::min(std::max(RoundToTick(p, in.tick), q.lower), q.upper); };
    q.last = clamp(last);
    q.bid = clamp(bid);
    q.ask = clamp(ask);
    q.bidVolume = std::max(0, bidVolume);
    q.askVolume = std::max(0, askVolume);
    if (q.open == 0) q.open = q.high = q.low = q.last;
    q.high = std::max(q.high, q.last);
    q.low = std::min(q.low, q.last);
    q.time = time;
}

}  // namespace Sim

namespace Sim::Testing {

bool SetQuote(BrokerCore& core, const std::string& instrument, double last, double bid, int bidVolume, double ask,
              int askVolume) {
    const Instrument* in = core.GetUniverse().Find(instrument);
    if (!in) return false;
    core.CatchUp(in->index);
    core.GetMarket().Set(in->index, last, bid, bidVolume, ask, askVolume, core.Now());
    core.QuoteMoved(in->index);
    return true;
}

bool SetQuote(Broker& broker, const std::string& instrument, double last, double bid, int bidVolume, double ask,
              int askVolume) {
    bool ok = false;
    broker.Run([&](BrokerCore& core) { ok = SetQuote(core, instrument, last, bid, bidVolume, ask, askVolume); });
    return ok;
}

void WhileHeld(Broker& broker, const std::function<void()>& f) {
    if (!broker.Running()) {
        f();
        return;
    }
    // The broker's thread waits in a work of its own, which a thread of ours hands it (and
    // then waits for); everything either thread touches is made before f runs.
    std::promise<void> held, released;
    std::future<void> heldFuture = held.get_future();
    std::shared_future<void> releasedFuture = released.get_future().share();
    std::thread hand([&] {
        broker.Run([&](BrokerCore&) {
            held.set_value();
            releasedFuture.wait();
        });
    });
    heldFuture.wait();
    f();
    released.set_value();
    hand.join();
}

}  // namespace Sim::Testing
