// Dispatcher hot paths: posted deliveries to one subscriber (beside the floor the
// machine allows: the same items through a bare ring and a call) and to ten matching
// subscribers among a thousand subscriptions, and one synchronous send.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dispatcher/DispatcherAgent.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

const CTopic kQuote = Dispatcher::set_of(Item("GUI_REFRESHDATA", "Quote"), Item("InstrumentID", "rb2501"));

// Items posted before the loop delivers them, in the post and in its floor.
constexpr int kBatch = 1000;

using Callback = boost::function<void(const double&)>;

// CPU seconds of the calling thread, the clock the benchmarks' rates are taken on.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The least a delivery to one subscriber on the posting thread can cost: each item goes
// into a ring of fixed size beside the callback it is for, then each is taken out and
// the callback called with it. No look-up, no sharing, no lock.
class BareRing {
public:
    explicit BareRing(const Callback& callback) : callback_(callback), slots_(kSlots) {}
    void Batch() {
        for (int i = 0; i < kBatch; ++i) slots_[tail_++ & (kSlots - 1)] = Slot{&callback_, 1.5 * i};
        while (head_ != tail_) {
            const Slot& slot = slots_[head_++ & (kSlots - 1)];
            (*slot.callback)(slot.value);
        }
        benchmark::ClobberMemory();
    }

private:
    static constexpr std::size_t kSlots = 1024;  // a power of two above the batch
    struct Slot {
        const Callback* callback;
        double value;
    };
    const Callback& callback_;
    std::vector<Slot> slots_;
    std::size_t head_ = 0, tail_ = 0;
};

// Items per CPU second of each run of the floor, for the ratio of the post beside it.
std::vector<double> g_floorRates;

double FloorRate() {
    if (g_floorRates.empty()) {  // the floor was filtered out: measure it here
        long delivered = 0;
        const Callback callback = [&](const double&) { ++delivered; };
        BareRing ring(callback);
        const int batches = 20000;
        const double start = ThreadSeconds();
        for (int b = 0; b < batches; ++b) ring.Batch();
        g_floorRates.push_back(static_cast<double>(delivered) / (ThreadSeconds() - start));
    }
    std::vector<double> rates = g_floorRates;
    std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
    return rates[rates.size() / 2];
}

}  // namespace

// The floor of BM_PostToOneSubscriber, run first: the same items and the same callback
// through a bare ring.
static void BM_BareRingToOneCallback(benchmark::State& state) {
    long delivered = 0;
    const Callback callback = [&](const double&) { ++delivered; };
    BareRing ring(callback);
    const double start = ThreadSeconds();
    for (auto _ : state) ring.Batch();
    const double seconds = ThreadSeconds() - start;
    if (delivered != state.iterations() * kBatch) state.SkipWithError("deliveries lost");
    g_floorRates.push_back(static_cast<double>(delivered) / seconds);
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_BareRingToOneCallback);

// Posts a batch of publications, then lets the message loop deliver them. of_floor is
// its rate over the median rate of the bare ring's runs in this program.
static void BM_PostToOneSubscriber(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow sender("sender"), receiver("receiver");
    long delivered = 0;
    receiver.Subscribe<void(const double&)>(kQuote, [&](const double&) { ++delivered; });
    const double start = ThreadSeconds();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) sender.Post(kQuote, CVxParam(1.5 * i));
        Platform::PumpMessages();
    }
    const double seconds = ThreadSeconds() - start;
    if (delivered != state.iterations() * kBatch) state.SkipWithError("deliveries lost");
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["of_floor"] = static_cast<double>(delivered) / seconds / FloorRate();
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_PostToOneSubscriber);

// 1,000 subscriptions spread over 100 agents, 10 of them matching the publication.
static void BM_PostToTenAmongThousand(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow sender("sender");
    std::vector<std::unique_ptr<Dispatcher::CDispatcherAgentWindow>> agents;
    long delivered = 0;
    for (int a = 0; a < 100; ++a)
        agents.push_back(std::make_unique<Dispatcher::CDispatcherAgentWindow>("agent" + std::to_string(a)));
    for (int s = 0; s < 1000; ++s) {
        auto& agent = *agents[s % 100];
        const CTopic topic = s % 100 == 0 ? kQuote
                                          : Dispatcher::set_of(Item("GUI_REFRESHDATA", "Quote"),
                                                               Item("InstrumentID", "x" + std::to_string(s)));
        agent.Subscribe<void(const double&)>(topic, [&](const double&) { ++delivered; });
    }
    const int batch = 100;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) sender.Post(kQuote, CVxParam(1.5 * i));
        Platform::PumpMessages();
    }
    if (delivered != state.iterations() * batch * 10) state.SkipWithError("deliveries lost");
    state.SetItemsProcessed(state.iterations() * batch * 10);
    state.SetLabel("items = deliveries");
}
BENCHMARK(BM_PostToTenAmongThousand);

// One send to one subscriber that writes its answer through a pointer.
static void BM_SendToOneSubscriber(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow asker("asker"), service("service");
    service.Subscribe<void(long*)>(CTopic(Item("SERVICE", "Count")), [](long* out) { *out = 1; });
    const CTopic topic(Item("SERVICE", "Count"));
    long answer = 0;
    for (auto _ : state) benchmark::DoNotOptimize(asker.Send(topic, CVxParam(&answer)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendToOneSubscriber);
