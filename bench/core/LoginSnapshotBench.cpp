// Speed of the log-in: what the data-centre nodes hand the core singleton, up to the
// refresh that fills the views. 20,000 instruments with their quotes; a start-of-day
// book of 5,000 details (a third of them on CZCE, some of those paired combination
// legs); 10,000 orders and 10,000 trades of the day's private flow, which arrive while
// the snapshot loads and are replayed on top of it; the broker's CZCE margin discount
// on and margins by last price. The rates are known beforehand, as the cache file gives
// them. Then, on the logged-in book, one tick of a held CZCE instrument through the core's
// whole quote path, and a batch of new margin rates for every instrument.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "BenchInstruments.h"
#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

constexpr int kInstruments = 20000;
constexpr int kDetails = 5000;
constexpr int kOrders = 10000;
constexpr int kTrades = 10000;
constexpr int kDetailsPerInstrument = 8;  // 4 long, 4 short

// A view: counts the records of every refresh it is sent.
class View : public Dispatcher::CDispatcherAgentWindow {
public:
    View() : CDispatcherAgentWindow("View") {
        Collect<CVxStructAccount>("Account");
        Collect<CVxStructOrder>("Order");
        Collect<CVxStructQuote, std::vector<const CVxStructQuote*>>("Quote");
        Collect<CVxStructTrade>("Trade");
        Collect<CVxStructPosition>("Position");
        Collect<CVxStructPositionDetail>("PositionDetail");
        Collect<CVxStructPositionCombine>("PositionCombine");
    }
    std::size_t received = 0;

private:
    template <class T, class Records = std::set<const T*>>
    void Collect(const char* name) {
        Subscribe<void(const Records&)>(CTopic(Item("GUI_REFRESHDATA", name, static_cast<int>(0x80000000u))),
                                        [this](const Records& records) { received += records.size(); });
    }
};

// One return of the day's private flow.
struct Return {
    CVxStructOrder order;
    CVxStructTrade trade;
    bool isTrade = false;
};

// What the gateway and the data-centre nodes hand the core at a log-in.
struct LoginRecords {
    std::vector<CVxStructInstrument> instruments;
    std::vector<CVxStructMarginRate> margins;
    std::vector<CVxStructCommissionRate> commissions;
    std::vector<CVxStructQuote> quotes;
    std::vector<CVxStructPositionDetail> details;
    std::vector<Return> flow;
    std::vector<CVxTypeInstrumentID> heldCZCE;
    std::vector<CVxTypeInstrumentID> heldOther;

    LoginRecords() {
        for (int i = 0; i < kInstruments; ++i) {
            const CVxStructInstrument instrument = BenchInstrument(i);
            instruments.push_back(instrument);
            (instrument.ExchangeID == CVxEnumExchangeType::CZCE ? heldCZCE : heldOther)
                .push_back(instrument.InstrumentID);
            AddRatesAndQuote(instrument.InstrumentID);
        }
        const int czceDetails = kDetails / 3;
        heldCZCE.resize((czceDetails + kDetailsPerInstrument - 1) / kDetailsPerInstrument);
        heldOther.resize((kDetails - czceDetails + kDetailsPerInstrument - 1) / kDetailsPerInstrument);
        AddDetails(heldCZCE, czceDetails);
        AddDetails(heldOther, kDetails - czceDetails);
        PairLegs();
        AddFlow();
    }

    void AddRatesAndQuote(const CVxTypeInstrumentID& id) {
        CVxStructMarginRate margin;
        margin.IsValid = 1;
        margin.InstrumentID = id;
        margin.LongMarginRatioByMoney = margin.ShortMarginRatioByMoney = 0.1;
        margin.LongMarginRatioByVolume = margin.ShortMarginRatioByVolume = 0;
        margins.push_back(margin);
        CVxStructCommissionRate commission;
        commission.IsValid = 1;
        commission.InstrumentID = id;
        commission.OpenRatioByMoney = commission.CloseRatioByMoney = commission.CloseTodayRatioByMoney = 0.0001;
        commission.OpenRatioByVolume = commission.CloseRatioByVolume = commission.CloseTodayRatioByVolume = 0;
        commissions.push_back(commission);
        CVxStructQuote quote;
        quote.InstrumentID = id;
        quote.LastPrice.value = 3000;
        quote.PreSettlementPrice.value = 3000;
        quote.Volume.value = 1000;
        quotes.push_back(quote);
    }

    // Held long and short, four details a side opened on earlier days.
    void AddDetails(const std::vector<CVxTypeInstrumentID>& held, int count) {
        for (int j = 0; j < count; ++j) {
            CVxStructPositionDetail detail;
            detail.InstrumentID = held[j / kDetailsPerInstrument];
            detail.Direction = 1 + (j / 4) % 2;
            const int n = j % 4;
            detail.Volume.value = 1 + n;
            detail.OpenVolume.value = 1 + n;
            detail.OpenPrice.value = 2990 + n;
            detail.OpenDateTime = CVxTypeDateTime(n % 2 ? "20240530" : "20240531", "09:30:00", 6);
            detail.TradeID = "Y" + std::to_string(details.size());
            details.push_back(detail);
        }
    }

    // Every fifth CZCE instrument's largest long detail and the next instrument's largest
    // short detail are the two legs of one combined position.
    void PairLegs() {
        const std::size_t czce = static_cast<std::size_t>(kDetails / 3);
        for (std::size_t group = 0; (group + 2) * kDetailsPerInstrument <= czce; group += 5) {
            CVxStructPositionDetail& leg1 = details[group * kDetailsPerInstrument + 3];
            CVxStructPositionDetail& leg2 = details[(group + 1) * kDetailsPerInstrument + 7];
            const std::string spread = "SPD " + leg1.InstrumentID.ToString() + "&" + leg2.InstrumentID.ToString();
            int legID = 0;
            for (CVxStructPositionDetail* leg : {&leg1, &leg2}) {
                leg->CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
                leg->CombTradeID = "C" + std::to_string(group);
                leg->CombInstrumentID = spread;
                leg->LegID = legID++;
            }
        }
    }

    // Orders on the held instruments, a third on CZCE: opens and closes of 2 contracts
    // in turn; every tenth is cancelled, the last few stay working, the others are
    // filled in one or two trades. Each order is reported working, then filled, then
    // finished.
    static bool Cancelled(int order) { return order % 10 == 9; }
    static bool Working(int order) { return kOrders - order <= 50; }

    void AddFlow() {
        int filled = 0;
        for (int u = 0; u < kOrders; ++u) filled += !Cancelled(u) && !Working(u);
        const int twoFills = kTrades - filled;
        int trades = 0;
        int filledSoFar = 0;
        for (int u = 0; u < kOrders; ++u) {
            const std::vector<CVxTypeInstrumentID>& held = u % 3 == 0 ? heldCZCE : heldOther;
            CVxStructOrder order;
            order.UniqueID = 0x4001 + u;
            order.InstrumentID = held[(u / 3) % held.size()];
            const bool open = (u / 2) % 2 == 0;
            order.Direction = (u / 4) % 2 == 0 ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
            if (!open) order.Direction = order.Direction.Opposite();
            order.Offset = open ? CVxEnumOffsetFlag::Open : CVxEnumOffsetFlag::Close;
            order.Price = CVxDescriptorPrice(CVxTypePrice(3001.0));
            order.Volume = CVxDescriptorVolume(CVxTypeVolume(2.0));
            order.OrderID = "S" + std::to_string(u);
            order.OrderStatus = CVxEnumOrderStatus::NoTrade;
            flow.push_back({order, CVxStructTrade(), false});
            if (Cancelled(u)) {
                order.OrderStatus = CVxEnumOrderStatus::Canceled;
                flow.push_back({order, CVxStructTrade(), false});
                continue;
            }
            if (Working(u)) continue;
            const int fills = filledSoFar++ < twoFills ? 2 : 1;
            for (int f = 0; f < fills; ++f) {
                CVxStructTrade trade;
                trade.InstrumentID = order.InstrumentID;
                trade.TradeID = "T" + std::to_string(++trades);
                trade.Direction = order.Direction;
                trade.Offset = order.Offset;
                trade.OrderID = order.OrderID;
                trade.Price.value = 3001;
                trade.Volume.value = 2.0 / fills;
                trade.TradeDateTime = CVxTypeDateTime("20240603", "09:00:00", 6);
                trade.TradeDateTime.time += trades;
                flow.push_back({CVxStructOrder(), trade, true});
            }
            order.OrderStatus = CVxEnumOrderStatus::AllTraded;
            flow.push_back({order, CVxStructTrade(), false});
        }
    }
};

const LoginRecords& Records() {
    static const LoginRecords records;
    return records;
}

// A core as the program has it before the log-in: the trading day, the broker's rules,
// the rates of the cache file.
CVxCore& FreshCore() {
    CVxCore& core = CVxCore::CreateInstance(nullptr, std::string());
    core.SetTradingDay(CVxTypeDateTime("20240603", "00:00:00", 3));
    core.SetDiscountCZCE(1);
    core.SetMarginAlgorithm(CVxEnumMarginAlgorithm::LastPrice);
    core.ApplyMarginRates(Records().margins);
    core.ApplyCommissionRates(Records().commissions);
    core.ClearChanged();
    return core;
}

void LogIn(CVxCore& core) {
    const LoginRecords& records = Records();
    core.SetInstruments(records.instruments);
    const CTopic orderTopic(Item("CThostApiGateway", "OnRtnOrder"));
    const CTopic tradeTopic(Item("CThostApiGateway", "OnRtnTrade"));
    for (const Return& update : records.flow) {
        if (update.isTrade) {
            core.OnApiTrade(tradeTopic, update.trade);
        } else {
            core.OnApiOrder(orderTopic, update.order);
        }
    }
    core.ApplySnapshot(records.quotes, CVxStructAccount(), records.details);
    core.SetAllInited();
}

void ShutDown() {
    CVxCore::Shutdown();
    Platform::PumpMessages();
}

void BM_LoginSnapshot(benchmark::State& state) {
    std::size_t details = 0, trades = 0, orders = 0, combines = 0, refreshed = 0;
    double discount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CVxCore& core = FreshCore();
        View view;
        state.ResumeTiming();
        LogIn(core);
        state.PauseTiming();
        details = core.Details().size();
        trades = core.Trades().size();
        orders = core.Orders().size();
        combines = core.Combines().size();
        discount = core.GetAccount().MarginAdjust.value;
        refreshed = view.received;
        ShutDown();
        state.ResumeTiming();
    }
    if (trades != kTrades || orders != kOrders || discount <= 0 || combines == 0) {
        state.SkipWithError("the log-in did not load the day");
    }
    state.counters["details"] = static_cast<double>(details);
    state.counters["trades"] = static_cast<double>(trades);
    state.counters["orders"] = static_cast<double>(orders);
    state.counters["discount"] = discount;
    state.counters["refreshed"] = static_cast<double>(refreshed);
}
BENCHMARK(BM_LoginSnapshot)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TickCZCEAfterLogin(benchmark::State& state) {
    CVxCore& core = FreshCore();
    View view;
    LogIn(core);
    CVxStructQuote quote = Records().quotes.front();
    quote.InstrumentID = Records().heldCZCE[1];
    const CTopic topic(Item("CThostApiGateway", "MdOnRtnDepthMarketData"));
    const double before = core.GetAccount().MarginAdjust.value;
    std::size_t ticks = 0;
    for (auto _ : state) {
        quote.LastPrice.value = quote.LastPrice.value == 3001 ? 3002 : 3001;
        quote.Volume.value += 1;
        core.OnApiQuote(topic, quote);
        if (++ticks % 64 == 0) Platform::PumpMessages();
    }
    const double after = core.GetAccount().MarginAdjust.value;
    if (after == before) state.SkipWithError("the tick did not move the discount");
    state.counters["discount"] = after;
    ShutDown();
}
BENCHMARK(BM_TickCZCEAfterLogin)->Unit(benchmark::kMicrosecond);

// Every instrument's margin rate changes: the details, positions and working orders of
// each are revalued.
void BM_MarginRatesAfterLogin(benchmark::State& state) {
    CVxCore& core = FreshCore();
    LogIn(core);
    std::vector<CVxStructMarginRate> rates = Records().margins;
    const double before = core.GetAccount().CurrMargin.value;
    for (auto _ : state) {
        for (CVxStructMarginRate& rate : rates) rate.LongMarginRatioByMoney = rate.LongMarginRatioByMoney.value + 0.001;
        core.ApplyMarginRates(rates);
    }
    if (core.GetAccount().CurrMargin.value == before) state.SkipWithError("the rates did not move the margin");
    state.counters["rates"] = static_cast<double>(rates.size());
    ShutDown();
}
BENCHMARK(BM_MarginRatesAfterLogin)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
