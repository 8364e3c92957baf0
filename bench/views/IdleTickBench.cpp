// The GUI thread's work for the ticks of a logged-in terminal left alone: the shipped
// settings, skin and main group (19 instruments), three open positions and their rates;
// the quote table, the quote tiles, the account banner and the positions pane laid out
// as the default layout shows them. One iteration is one round in which every
// instrument of the table ticks once, as the trading core takes quotes from the feed: a
// round's burst is refreshed once, to the quote table, the tiles, the banner and the
// positions pane, and the list draws the changed cells at once; the marks of the
// previous round's changes are cleared first, as the list's half-second timer would.
// Then what was invalidated is painted (Qt's off-screen platform). The quotes tick twice a second, so "core_pct_at_2Hz" = the GUI thread's CPU
// time per round x 2 / s, in per cent of one core. The 2000 variant shows 2,000 instruments in the
// quote table. Counters also give the rectangles invalidated per round (changed cells
// only) and the work is checked: the table, the tiles and the banner show the last
// round's values.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchPanes.h"
#include "ShippedProgram.h"
#include "TestSupport.h"
#include "core/VxCore.h"
#include "platform/ui/WindowImpl.h"
#include "settings/Config.h"
#include "views/ViewBanner.h"
#include "views/ViewPosition.h"
#include "views/ViewQuoteBlock.h"
#include "views/ViewQuoteList.h"

using namespace VxDataType;

namespace {

// The quote of an instrument in a round: the price walks a few ticks, the volume grows.
CVxStructQuote Tick(const CVxTypeInstrumentID& id, std::size_t index, long round) {
    CVxStructQuote quote;
    quote.InstrumentID = id;
    const double last = 3000 + static_cast<double>((static_cast<long>(index) * 7 + round) % 21) - 10;
    quote.LastPrice = CVxTypePrice(last);
    quote.PreSettlementPrice = CVxTypePrice(3000);
    quote.UpperLimitPrice = CVxTypePrice(3300);
    quote.LowerLimitPrice = CVxTypePrice(2700);
    quote.BidPrice1 = CVxTypePrice(last - 1);
    quote.AskPrice1 = CVxTypePrice(last + 1);
    quote.BidVolume1 = CVxTypeVolume(static_cast<double>(10 + round % 5));
    quote.AskVolume1 = CVxTypeVolume(static_cast<double>(12 + round % 3));
    quote.Volume = CVxTypeVolume(static_cast<double>(1000 + round));
    quote.Turnover = CVxTypeMoney(last * 10 * static_cast<double>(1000 + round));
    quote.OpenInterest = CVxTypeVolume(static_cast<double>(5000 + round % 7));
    quote.UpdateTime = CVxTypeDateTime(1717376400 + round / 2, static_cast<int>(round % 2) * 500);
    return quote;
}

void BM_IdleTerminalTicks(benchmark::State& state) {
    PrepareShippedProgram();
    CConfig& config = CConfig::GetInstance();
    std::vector<CVxTypeInstrumentID> ids;
    const int groupSize = static_cast<int>(state.range(0));
    if (groupSize > 0) {
        CVxStructCustomInstrument group;
        group.GroupName = "bench";
        for (int i = 0; i < groupSize; ++i) group.Instruments.push_back(CVxTypeInstrumentID("x" + std::to_string(10000 + i)));
        config.m_CustomInstruments.Set(group);
        config.m_CurrentCustomGroup = group.GroupName;
    } else {
        config.m_CurrentCustomGroup = "主力合约";
    }
    auto group = config.m_CustomInstruments.find(config.m_CurrentCustomGroup);
    if (group == config.m_CustomInstruments.end()) {
        state.SkipWithError("no such group");
        return;
    }
    ids = group->second.Instruments;
    LogInBenchCore(CVxCore::CreateInstance(nullptr, std::string()), ids);

    CBenchHost host;
    host.Create(0, Platform::RECT{0, 0, 1600, 1000}, "bench");
    host.ShowWindow(Platform::SW_SHOW);
    {
        CViewQuoteList quotes;
        CViewQuoteBlock tiles;
        CViewPosition positions;
        CViewBanner banner;
        quotes.Create(host.m_hWnd);
        tiles.Create(host.m_hWnd);
        positions.Create(host.m_hWnd);
        banner.Create(host.m_hWnd);
        quotes.SetWindowPos(0, 0, 0, 960, 380, Platform::SWP_NOZORDER);
        tiles.SetWindowPos(0, 980, 0, 600, 700, Platform::SWP_NOZORDER);
        positions.SetWindowPos(0, 0, 400, 960, 300, Platform::SWP_NOZORDER);
        banner.SetWindowPos(0, 0, 720, 1600, CViewBanner::kBannerHeight, Platform::SWP_NOZORDER);
        for (Platform::HWND pane : {quotes.m_hWnd, tiles.m_hWnd, positions.m_hWnd, banner.m_hWnd}) {
            Platform::ShowWindow(pane, Platform::SW_SHOW);
        }
        quotes.BroadcastApplySettings(nullptr);
        tiles.BroadcastApplySettings(nullptr);
        positions.BroadcastApplySettings(nullptr);
        banner.BroadcastApplySettings(nullptr);
        Platform::Testing::Pump();
        CVxListCtrlQuote& list = quotes.List();
        Platform::Testing::RecordInvalidations(list.m_hWnd);
        Platform::Testing::RecordInvalidations(banner.m_hWnd);
        CVxCore& core = CVxCore::GetInstance();
        const Dispatcher::CTopic feed(Dispatcher::Item("CThostApiGateway", "MdOnRtnDepthMarketData", 0));
        long round = 0;
        std::size_t listRects = 0, bannerRects = 0;
        const double startSeconds = ThreadSeconds();
        for (auto _ : state) {
            // The marks of the last round go, as the list's timer would clear them.
            list.ClearDueHighlights(std::chrono::steady_clock::now() + std::chrono::seconds(1));
            for (std::size_t i = 0; i < ids.size(); ++i) core.OnApiQuote(feed, Tick(ids[i], i, round));
            Platform::Testing::Pump();
            listRects += Platform::Testing::TakeInvalidatedRects(list.m_hWnd).size();
            bannerRects += Platform::Testing::TakeInvalidatedRects(banner.m_hWnd).size();
            ++round;
        }
        // The work was done: the table and the first tile show the last round's price, the
        // banner holds the core's account (its position profit moved with the prices), the
        // positions pane its three positions, and cells were invalidated.
        const CVxStructQuote last = Tick(ids.front(), 0, round - 1);
        const int lastColumn = list.FindColumnByTitle("最新价");
        const std::string shown = lastColumn >= 0 ? list.GetItemText(0, list.GetColumnIndex(lastColumn)) : std::string();
        const bool tableShowsPrice = !shown.empty() && std::stod(shown) == last.LastPrice.value &&
                                     !tiles.Tiles().empty() &&
                                     std::stod(tiles.Tiles().front()->GetItemText(1)) == last.LastPrice.value;
        const bool bannerHoldsAccount =
            banner.GetAccount().PositionProfit.value == core.GetAccount().PositionProfit.value &&
            banner.GetAccount().Balance.value == core.GetAccount().Balance.value;
        if (list.GetCount() != static_cast<int>(ids.size()) || !tableShowsPrice || !bannerHoldsAccount ||
            positions.PositionList().GetCount() != 3 || listRects == 0) {
            state.SkipWithError("the panes do not show the ticks");
        }
        const double seconds = ThreadSeconds() - startSeconds;
        state.counters["core_pct_at_2Hz"] = seconds / static_cast<double>(state.iterations()) * 2 * 100;
        state.counters["list_rects_per_round"] = static_cast<double>(listRects) / static_cast<double>(state.iterations());
        state.counters["banner_rects_per_round"] = static_cast<double>(bannerRects) / static_cast<double>(state.iterations());
        quotes.DestroyWindow();
        tiles.DestroyWindow();
        positions.DestroyWindow();
        banner.DestroyWindow();
    }
    host.DestroyWindow();
    CVxCore::Shutdown();
    Platform::Testing::Pump();
}

}  // namespace

// 0: the shipped main group; 2000: a quote table of 2,000 instruments.
BENCHMARK(BM_IdleTerminalTicks)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);
