// Speed of the order-return path through the core singleton: an order return, the trade
// that fills it and the return that finishes it are applied (frozen money, trade
// commission, details, positions, account), each followed by the refresh publication to
// a view that collects what changed. The book holds 500 positions and 2,000 details
// besides; fills alternate between opening and closing one contract today.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "BenchInstruments.h"
#include "core/RecordLink.h"
#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

constexpr int kInstruments = 250;

// A view: keeps every refreshed record pointer it is sent.
class View : public Dispatcher::CDispatcherAgentWindow {
public:
    View() : CDispatcherAgentWindow("View") {
        const int refresh = static_cast<int>(0x80000000u);
        Collect<CVxStructAccount>("Account", refresh);
        Collect<CVxStructOrder>("Order", refresh);
        Collect<CVxStructTrade>("Trade", refresh);
        Collect<CVxStructPosition>("Position", refresh);
        Collect<CVxStructPositionDetail>("PositionDetail", refresh);
    }
    std::size_t received = 0;

private:
    template <class T>
    void Collect(const char* name, int number) {
        Subscribe<void(const std::set<const T*>&)>(CTopic(Item("GUI_REFRESHDATA", name, number)),
                                                    [this](const std::set<const T*>& records) {
                                                        received += records.size();
                                                    });
    }
};

struct Desk {
    CVxCore& core = CVxCore::CreateInstance(nullptr, std::string());
    View view;
    std::vector<CVxTypeInstrumentID> ids;
    unsigned nextOrder = 0x4001;
    int nextTrade = 1;

    Desk() {
        core.SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3));
        std::vector<CVxStructInstrument> instruments;
        std::vector<CVxStructMarginRate> margins;
        std::vector<CVxStructCommissionRate> commissions;
        for (int i = 0; i < kInstruments; ++i) {
            const CVxStructInstrument instrument = BenchInstrument(i);
            instruments.push_back(instrument);
            ids.push_back(instrument.InstrumentID);
            CVxStructMarginRate margin;
            margin.IsValid = 1;
            margin.InstrumentID = instrument.InstrumentID;
            margin.LongMarginRatioByMoney = margin.ShortMarginRatioByMoney = 0.1;
            margin.LongMarginRatioByVolume = margin.ShortMarginRatioByVolume = 0;
            margins.push_back(margin);
            CVxStructCommissionRate commission;
            commission.IsValid = 1;
            commission.InstrumentID = instrument.InstrumentID;
            commission.OpenRatioByMoney = commission.CloseRatioByMoney = commission.CloseTodayRatioByMoney = 0.0001;
            commission.OpenRatioByVolume = commission.CloseRatioByVolume = commission.CloseTodayRatioByVolume = 0;
            commissions.push_back(commission);
        }
        core.SetInstruments(instruments);
        std::vector<CVxStructQuote> quotes;
        std::vector<CVxStructPositionDetail> details;
        for (const CVxTypeInstrumentID& id : ids) {
            CVxStructQuote quote;
            quote.InstrumentID = id;
            quote.LastPrice.value = 3000;
            quote.PreSettlementPrice.value = 3000;
            quote.Volume.value = 1000;
            quotes.push_back(quote);
            for (int direction = 1; direction <= 2; ++direction) {
                for (int n = 0; n < 4; ++n) {
                    CVxStructPositionDetail detail;
                    detail.InstrumentID = id;
                    detail.Direction = direction;
                    detail.Volume.value = 1 + n;
                    detail.OpenVolume.value = 1 + n;
                    detail.OpenPrice.value = 2990 + n;
                    detail.OpenDateTime = CVxTypeDateTime("20240531", "09:30:00", 6);
                    detail.TradeID = "Y" + std::to_string(direction * 10 + n);
                    details.push_back(detail);
                }
            }
            // Quotes already flow for the held instruments.
            core.AddSubscribedInstrument(id);
        }
        core.ApplySnapshot(quotes, CVxStructAccount(), details);
        core.ApplyMarginRates(margins);
        core.ApplyCommissionRates(commissions);
        core.SetAllInited();
        Platform::PumpMessages();
    }
    ~Desk() {
        CVxCore::Shutdown();
        Platform::PumpMessages();
    }

    // One order on an instrument: accepted, filled, finished.
    void Fill(const CVxTypeInstrumentID& id, bool open) {
        CVxStructOrder order;
        order.UniqueID = nextOrder++;
        order.InstrumentID = id;
        order.Direction = open ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
        order.Offset = open ? CVxEnumOffsetFlag::Open : CVxEnumOffsetFlag::CloseToday;
        order.Price = CVxDescriptorPrice(CVxTypePrice(3001.0));
        order.Volume = CVxDescriptorVolume(CVxTypeVolume(1.0));
        order.OrderID = "S" + std::to_string(order.UniqueID.value);
        order.OrderStatus = CVxEnumOrderStatus::NoTrade;
        core.OnApiOrder(CTopic(Item("CThostApiGateway", "OnRtnOrder")), order);

        CVxStructTrade trade;
        trade.InstrumentID = id;
        trade.TradeID = std::to_string(nextTrade++);
        trade.Direction = order.Direction;
        trade.Offset = order.Offset;
        trade.OrderID = order.OrderID;
        trade.Price.value = 3001;
        trade.Volume.value = 1;
        trade.TradeDateTime = CVxTypeDateTime("20240603", "10:00:00", 6);
        core.OnApiTrade(CTopic(Item("CThostApiGateway", "OnRtnTrade")), trade);

        order.OrderStatus = CVxEnumOrderStatus::AllTraded;
        core.OnApiOrder(CTopic(Item("CThostApiGateway", "OnRtnOrder")), order);
    }
};

void BM_OrderReturnPath(benchmark::State& state) {
    Desk desk;
    std::size_t round = 0;
    for (auto _ : state) {
        const CVxTypeInstrumentID& id = desk.ids[(round / 2) % kInstruments];
        desk.Fill(id, round % 2 == 0);
        ++round;
        // The posted trade topics are delivered as the message loop would.
        if (round % 64 == 0) Platform::PumpMessages();
    }
    state.counters["refreshed"] = benchmark::Counter(static_cast<double>(desk.view.received) / state.iterations());
}
BENCHMARK(BM_OrderReturnPath)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace
