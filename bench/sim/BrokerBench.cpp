// The simulated broker through the real client library over loopback: logging in and
// receiving the whole instrument list of a 20,000-instrument universe, and market data
// delivered to one client.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "sim/Broker.h"
#include "sim/SimLog.h"
#include "tradeapi/ClientOptions.h"
#include "tradeapi/TradeApi.h"

using namespace TradeApi;

namespace {

// Counts what arrives and lets the benchmark wait for a number of it.
class Counter {
public:
    void Add(std::atomic<long>& n, long by = 1) {
        n += by;
        std::lock_guard<std::mutex> lock(m_);
        cv_.notify_all();
    }
    bool Wait(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(60), done);
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
};

class Trader : public CThostFtdcTraderSpi {
public:
    Counter counter;
    std::atomic<long> connected{0}, logins{0}, confirmations{0}, instruments{0}, lists{0};

    void OnFrontConnected() override { counter.Add(connected); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override {
        counter.Add(logins);
    }
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField*, int, bool) override {
        counter.Add(confirmations);
    }
    void OnRspQryInstrument(CThostFtdcInstrumentField* f, CThostFtdcRspInfoField*, int, bool last) override {
        if (f) instruments++;
        if (last) counter.Add(lists);
    }
};

// Counts trade returns and wakes the benchmark at each.
class OrderTrader : public Trader {
public:
    std::atomic<long> trades{0};
    void OnRtnTrade(CThostFtdcTradeField*) override { counter.Add(trades); }
};

class Md : public CThostFtdcMdSpi {
public:
    Counter counter;
    std::atomic<long> connected{0}, logins{0}, subscribed{0}, ticks{0};

    void OnFrontConnected() override { counter.Add(connected); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override {
        counter.Add(logins);
    }
    void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) override {
        counter.Add(subscribed);
    }
    // Counted only: the benchmark polls the count, so no wake-up costs per tick.
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField*) override { ++ticks; }
};

std::unique_ptr<Sim::Broker> StartBroker(std::size_t universe) {
    Sim::SetLogSink([](const std::string&) {});
    Sim::BrokerOptions o;
    o.manualClock = true;
    o.clockStart = Sim::FromChina(2024, 1, 2, 10, 0, 0);
    o.core.universeSize = universe;
    auto b = std::make_unique<Sim::Broker>(o);
    std::string error;
    if (!b->Start(error)) return nullptr;
    return b;
}

// Connects a trader API to the front, logs the demo investor in and confirms the day's
// statement (the broker takes orders only then), waiting for each answer.
void ConnectAndLogIn(CThostFtdcTraderApi* api, Trader& spi, std::string front) {
    api->RegisterSpi(&spi);
    api->RegisterFront(&front[0]);
    api->Init();
    spi.counter.Wait([&] { return spi.connected > 0; });
    CThostFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, "9999");
    std::strcpy(login.UserID, "000001");
    std::strcpy(login.Password, "123456");
    api->ReqUserLogin(&login, 1);
    spi.counter.Wait([&] { return spi.logins > 0; });
    CThostFtdcSettlementInfoConfirmField confirm{};
    api->ReqSettlementInfoConfirm(&confirm, 2);
    spi.counter.Wait([&] { return spi.confirmations > 0; });
}

void BM_LoginAndInstrumentList(benchmark::State& state) {
    auto broker = StartBroker(static_cast<std::size_t>(state.range(0)));
    if (!broker) {
        state.SkipWithError("the broker did not start");
        return;
    }
    CBenchTempFolder folder;
    int n = 0;
    for (auto _ : state) {
        Trader spi;
        auto* api = CThostFtdcTraderApi::CreateFtdcTraderApi(folder.Flow(std::to_string(++n) + "_").c_str());
        ConnectAndLogIn(api, spi, broker->TradeFront());
        CThostFtdcQryInstrumentField q{};
        api->ReqQryInstrument(&q, 2);
        spi.counter.Wait([&] { return spi.lists > 0; });
        if (spi.instruments != state.range(0)) state.SkipWithError("not every instrument arrived");
        state.PauseTiming();
        api->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoginAndInstrumentList)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarketDataToOneClient(benchmark::State& state) {
    const int instruments = static_cast<int>(state.range(0));
    auto broker = StartBroker(20000);
    Md spi;
    auto* api = CThostFtdcMdApi::CreateFtdcMdApi("");
    api->RegisterSpi(&spi);
    std::string front = broker->MdFront();
    api->RegisterFront(&front[0]);
    api->Init();
    spi.counter.Wait([&] { return spi.connected > 0; });
    CThostFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, "9999");
    std::strcpy(login.UserID, "000001");
    std::strcpy(login.Password, "123456");
    api->ReqUserLogin(&login, 1);
    spi.counter.Wait([&] { return spi.logins > 0; });
    std::vector<std::string> ids;
    broker->Run([&](Sim::BrokerCore& core) {
        for (int i = 0; i < instruments; ++i) ids.push_back(core.GetUniverse().At(i).id);
    });
    std::vector<char*> p;
    for (auto& s : ids) p.push_back(&s[0]);
    api->SubscribeMarketData(p.data(), static_cast<int>(p.size()));
    spi.counter.Wait([&] { return spi.subscribed >= instruments; });
    while (spi.ticks < instruments) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int steps = 10;  // five seconds of market time per round
    long received = 0;
    for (auto _ : state) {
        long target = spi.ticks + static_cast<long>(steps) * instruments;
        broker->AdvanceTime(steps * 500);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (spi.ticks < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        received += static_cast<long>(steps) * instruments;
    }
    state.SetItemsProcessed(received);
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
    api->Release();
}
BENCHMARK(BM_MarketDataToOneClient)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One order at a time, from insertion to its trade return: buy to open, sell to close
// today, against a book deep enough never to run dry. The client library's flow control
// checks every order, with a rate it never reaches.
void BM_OrderRoundTrip(benchmark::State& state) {
    auto broker = StartBroker(0);
    broker->SetQuote("rb2405", 3800, 3799, 1000000000, 3801, 1000000000);
    OrderTrader spi;
    CBenchTempFolder folder;
    const RequestLimits saved = GetRequestLimits();
    SetRequestLimits({saved.ordersInFlight, 1000000});
    auto* api = CThostFtdcTraderApi::CreateFtdcTraderApi(folder.Flow("orders_").c_str());
    SetRequestLimits(saved);
    ConnectAndLogIn(api, spi, broker->TradeFront());
    CThostFtdcInputOrderField order{};
    std::strcpy(order.BrokerID, "9999");
    std::strcpy(order.InvestorID, "000001");
    std::strcpy(order.InstrumentID, "rb2405");
    order.OrderPriceType = OrderPriceType::LimitPrice;
    order.CombHedgeFlag[0] = HedgeFlag::Speculation;
    order.VolumeTotalOriginal = 1;
    order.TimeCondition = TimeCondition::GFD;
    order.VolumeCondition = VolumeCondition::Any;
    order.ContingentCondition = ContingentCondition::Immediately;
    order.ForceCloseReason = ForceCloseReason::NotForceClose;
    int ref = 0;
    for (auto _ : state) {
        bool buy = ref % 2 == 0;
        order.Direction = buy ? Direction::Buy : Direction::Sell;
        order.CombOffsetFlag[0] = buy ? OffsetFlag::Open : OffsetFlag::CloseToday;
        order.LimitPrice = buy ? 3801 : 3799;
        std::snprintf(order.OrderRef, sizeof order.OrderRef, "%d", ++ref);
        long target = spi.trades + 1;
        api->ReqOrderInsert(&order, ref);
        if (!spi.counter.Wait([&] { return spi.trades >= target; })) {
            state.SkipWithError("no trade return");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    api->Release();
}
BENCHMARK(BM_OrderRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
