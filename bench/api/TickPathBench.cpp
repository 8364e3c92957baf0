// The market-data path through the gateway: ticks called back on an API thread become
// records, cross to the GUI thread, are converted to quotes and handed to the core,
// which republishes each one to a subscriber (as the trading core does).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BenchCore.h"
#include "BenchMdFeed.h"
#include "api/ApiGateway.h"
#include "platform/MessageCore.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using namespace VxDataType;

namespace {

TradeApi::CThostFtdcDepthMarketDataField Tick(int i) {
    return BenchTick(i % 2 ? "rb2405" : "IF2401", i % 2 ? "SHFE" : "CFFEX", 3800 + i % 10, i);
}

}  // namespace

// A batch of ticks called back on an API thread while the GUI thread pumps until the
// subscriber has received every one: items = ticks delivered to the subscriber.
static void BM_TickToSubscriber(benchmark::State& state) {
    BenchMdFactory factory;
    BenchCore core;
    CThostApiGateway gateway(&core, &factory);
    gateway.CreateMdApi(false);
    Dispatcher::CDispatcherAgentWindow subscriber("QuoteView");
    long delivered = 0;
    subscriber.Subscribe<void(const CVxStructQuote&)>(CTopic(Item("CThostApiGateway", "MdOnRtnDepthMarketData")),
                                                      [&](const CVxStructQuote&) { ++delivered; });
    TradeApi::CThostFtdcMdSpi* spi = factory.md->Spi();
    const int batch = static_cast<int>(state.range(0));
    long expected = 0;
    for (auto _ : state) {
        expected += batch;
        std::thread api([spi, batch] {
            for (int i = 0; i < batch; ++i) {
                TradeApi::CThostFtdcDepthMarketDataField f = Tick(i);
                spi->OnRtnDepthMarketData(&f);
            }
        });
        Platform::PumpUntil([&] { return delivered >= expected; }, std::chrono::seconds(60));
        api.join();
    }
    if (delivered != expected) state.SkipWithError("ticks lost");
    state.SetItemsProcessed(expected);
    state.SetLabel("items = ticks delivered");
}
BENCHMARK(BM_TickToSubscriber)->Arg(1000)->Arg(20000)->UseRealTime();

// The GUI-thread part alone: records already queued, handled and republished.
static void BM_QueuedTickHandling(benchmark::State& state) {
    BenchMdFactory factory;
    BenchCore core;
    CThostApiGateway gateway(&core, &factory);
    gateway.CreateMdApi(false);
    Dispatcher::CDispatcherAgentWindow subscriber("QuoteView");
    long delivered = 0;
    subscriber.Subscribe<void(const CVxStructQuote&)>(CTopic(Item("CThostApiGateway", "MdOnRtnDepthMarketData")),
                                                      [&](const CVxStructQuote&) { ++delivered; });
    TradeApi::CThostFtdcMdSpi* spi = factory.md->Spi();
    const int batch = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < batch; ++i) {
            TradeApi::CThostFtdcDepthMarketDataField f = Tick(i);
            spi->OnRtnDepthMarketData(&f);
        }
        state.ResumeTiming();
        Platform::PumpMessages();
    }
    if (delivered != state.iterations() * batch) state.SkipWithError("ticks lost");
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetLabel("items = ticks delivered");
}
BENCHMARK(BM_QueuedTickHandling);
