// Dispatcher hot paths: posted deliveries to one subscriber and to ten matching
// subscribers among a thousand subscriptions, and one synchronous send.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "dispatcher/DispatcherAgent.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

const CTopic kQuote = Dispatcher::set_of(Item("GUI_REFRESHDATA", "Quote"), Item("InstrumentID", "rb2501"));

}  // namespace

// Posts a batch of publications, then lets the message loop deliver them.
static void BM_PostToOneSubscriber(benchmark::State& state) {
    Dispatcher::CDispatcherAgentWindow sender("sender"), receiver("receiver");
    long delivered = 0;
    receiver.Subscribe<void(const double&)>(kQuote, [&](const double&) { ++delivered; });
    const int batch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) sender.Post(kQuote, CVxParam(1.5 * i));
        Platform::PumpMessages();
    }
    if (delivered != state.iterations() * batch) state.SkipWithError("deliveries lost");
    state.SetItemsProcessed(state.iterations() * batch);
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
