// A session opens and the whole market ticks at once: 20,000 ticks, one for every
// instrument, called back on a market-data API thread through the real path (records
// across to the GUI thread, the gateway, the trading core logged in with 20,000
// instruments, quotes and three positions) to the shipped quote table (main group,
// off-screen). One iteration is one burst, done when the core holds every tick and the
// table shows the burst's prices; its time is the GUI thread's CPU time for it.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "BenchPanes.h"
#include "ShippedProgram.h"
#include "TestSupport.h"
#include "../api/BenchMdFeed.h"
#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "platform/ui/WindowImpl.h"
#include "views/ViewQuoteList.h"

using namespace VxDataType;

namespace {

constexpr int kInstruments = 20000;

const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX"};

// The main group's instruments first, then others up to 20,000.
std::vector<std::string> MarketIds(const std::vector<CVxTypeInstrumentID>& group) {
    std::vector<std::string> ids;
    for (const CVxTypeInstrumentID& id : group) ids.push_back(id.ToString());
    for (int i = 0; static_cast<int>(ids.size()) < kInstruments; ++i) ids.push_back("x" + std::to_string(100000 + i));
    return ids;
}

// One burst of the given day volume: the ticks called back on an API thread, handled and
// shown. Returns the burst's last price, 0 when the core did not get every tick.
double RunBurst(const std::vector<std::string>& ids, TradeApi::CThostFtdcMdSpi* spi, CVxCore& core,
                const CVxTypeInstrumentID& lastId, int volume) {
    const double price = 3000 + volume % 21 - 10;
    std::thread api([&ids, spi, volume, price] {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            TradeApi::CThostFtdcDepthMarketDataField f = BenchTick(ids[i], kExchanges[i % 4], price, volume);
            spi->OnRtnDepthMarketData(&f);
        }
    });
    const bool applied = Platform::Testing::PumpUntil(
        [&] {
            const CVxStructQuote* q = core.GetQuote(lastId);
            return q && q->Volume.value == volume;
        },
        60000);
    api.join();
    Platform::Testing::Pump();  // the refresh and the table's painting
    return applied ? price : 0.0;
}

void BM_WholeMarketBurst(benchmark::State& state) {
    PrepareShippedProgram();
    CConfig& config = CConfig::GetInstance();
    auto group = config.m_CustomInstruments.find(config.m_CurrentCustomGroup);
    if (group == config.m_CustomInstruments.end()) {
        state.SkipWithError("no current group");
        return;
    }
    const std::vector<std::string> ids = MarketIds(group->second.Instruments);
    BenchMdFactory factory;
    CVxCore& core = CVxCore::CreateInstance(&factory, std::string());
    core.GetGateway()->CreateMdApi(false);
    LogInBenchCore(core, std::vector<CVxTypeInstrumentID>(ids.begin(), ids.end()));
    TradeApi::CThostFtdcMdSpi* spi = factory.md->Spi();

    CBenchHost host;
    host.Create(0, Platform::RECT{0, 0, 1600, 1000}, "bench");
    host.ShowWindow(Platform::SW_SHOW);
    {
        CViewQuoteList quotes;
        quotes.Create(host.m_hWnd);
        quotes.SetWindowPos(0, 0, 0, 960, 380, Platform::SWP_NOZORDER);
        Platform::ShowWindow(quotes.m_hWnd, Platform::SW_SHOW);
        quotes.BroadcastApplySettings(nullptr);
        Platform::Testing::Pump();
        CVxListCtrlQuote& list = quotes.List();
        const int lastColumn = list.FindColumnByTitle("最新价");
        const CVxTypeInstrumentID lastId(ids.back());
        int volume = 1000;
        auto burst = [&] { return RunBurst(ids, spi, core, lastId, ++volume); };
        burst();  // the first paint of the burst's values loads the fonts
        bool shown = true;
        for (auto _ : state) {
            const double start = ThreadSeconds();
            const double price = burst();
            state.SetIterationTime(ThreadSeconds() - start);
            const std::string text = lastColumn >= 0 ? list.GetItemText(0, list.GetColumnIndex(lastColumn)) : "";
            shown = shown && price != 0 && !text.empty() && std::stod(text) == price;
        }
        if (!shown || list.GetCount() != static_cast<int>(group->second.Instruments.size()))
            state.SkipWithError("the quote table does not show the burst");
        state.counters["ticks"] = kInstruments;
        quotes.DestroyWindow();
    }
    host.DestroyWindow();
    CVxCore::Shutdown();
    Platform::Testing::Pump();
}

}  // namespace

BENCHMARK(BM_WholeMarketBurst)->Unit(benchmark::kMillisecond)->UseManualTime();
