// A test's controls of a running simulated broker.
#include "SimControl.h"

#include <future>
#include <thread>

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
