// The simulated broker through the real client library over loopback: logging in and
// receiving the whole instrument list of a 20,000-instrument universe, market data
// delivered to one client, and orders' round trips beside their loopback floors.
#include <benchmark/benchmark.h>

#include <algorithm>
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

#include "LoopbackPingPong.h"
#include "ReadyFront.h"
#include "SimControl.h"
#include "TempFolder.h"
#include "platform/TextCodec.h"
#include "sim/Broker.h"
#include "sim/SimLog.h"
#include "tradeapi/ClientOptions.h"
#include "tradeapi/TradeApi.h"
#include "tradeapi/Wire.h"

using namespace TradeApi;

namespace {

// Counts what arrives and lets the benchmark wait for a number of it.
class Counter {
public:
    // The lock is only passed through (a waiter between its check and its sleep sees the
    // new count); the waiter is woken after it is let go, so that it does not wake only to
    // wait for the lock.
    void Add(std::atomic<long>& n, long by = 1) {
        n += by;
        { std::lock_guard<std::mutex> lock(m_); }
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

// Counts trade returns and wakes the benchmark at each. An order the broker refuses
// wakes it too, with the broker's reason, so that a run never waits for a trade that
// cannot come.
class OrderTrader : public Trader {
public:
    std::atomic<long> trades{0}, refusals{0};

    void OnRtnTrade(CThostFtdcTradeField*) override { counter.Add(trades); }
    void OnRspOrderInsert(CThostFtdcInputOrderField* order, CThostFtdcRspInfoField* info, int, bool) override {
        if (info && info->ErrorID != 0) Refused(order, info);
    }
    void OnErrRtnOrderInsert(CThostFtdcInputOrderField* order, CThostFtdcRspInfoField* info) override {
        Refused(order, info);
    }
    // Waits until `done` holds. Returns why the orders stopped instead (the broker's
    // reason for the first order it refused, or no answer in the wait's 60 s), or nothing.
    std::string WaitUnlessRefused(const std::function<bool()>& done) {
        const bool waited = counter.Wait([&] { return done() || refusals > 0; });
        if (refusals > 0) {
            std::lock_guard<std::mutex> lock(m_);
            return refusal_;
        }
        return waited ? std::string() : "no trade return within 60 s";
    }

private:
    void Refused(const CThostFtdcInputOrderField* order, const CThostFtdcRspInfoField* info) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (refusal_.empty())
                refusal_ = "the broker refused order " + std::string(order ? order->OrderRef : "?") + ": " +
                           (info ? std::to_string(info->ErrorID) + " " + Platform::GbkToUtf8(info->ErrorMsg) : "no reason");
        }
        counter.Add(refusals);
    }
    std::mutex m_;
    std::string refusal_;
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

// Without a data folder the broker keeps nothing on disk (its private flows in memory).
// `deposit`, when not 0, is the demo investor's money in place of the usual 1,000,000.
// Null when the broker does not start (it cannot take its ports, say): the benchmark is
// then skipped with the broker's reason.
std::unique_ptr<Sim::Broker> StartBroker(benchmark::State& state, std::size_t universe, const std::string& dataDir = "",
                                         double deposit = 0) {
    Sim::SetLogSink([](const std::string&) {});
    Sim::BrokerOptions o;
    if (deposit > 0) o.config.investors.at(0).initialDeposit = deposit;
    o.core.dataDir = dataDir;
    o.manualClock = true;
    o.clockStart = Sim::FromChina(2024, 1, 2, 10, 0, 0);
    o.core.universeSize = universe;
    auto b = std::make_unique<Sim::Broker>(o);
    std::string error;
    if (b->Start(error)) return b;
    state.SkipWithError(("the broker did not start: " + error).c_str());
    return nullptr;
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
    auto broker = StartBroker(state, static_cast<std::size_t>(state.range(0)));
    if (!broker) return;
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
    auto broker = StartBroker(state, 20000);
    if (!broker) return;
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

// One order of the demo investor on rb2405 at a time, each the other side of the last:
// buy to open, sell to close today, against a book deep enough never to run dry.
class OrderSender {
public:
    OrderSender() {
        std::strcpy(order_.BrokerID, "9999");
        std::strcpy(order_.InvestorID, "000001");
        std::strcpy(order_.InstrumentID, "rb2405");
        order_.OrderPriceType = OrderPriceType::LimitPrice;
        order_.CombHedgeFlag[0] = HedgeFlag::Speculation;
        order_.VolumeTotalOriginal = 1;
        order_.TimeCondition = TimeCondition::GFD;
        order_.VolumeCondition = VolumeCondition::Any;
        order_.ContingentCondition = ContingentCondition::Immediately;
        order_.ForceCloseReason = ForceCloseReason::NotForceClose;
    }

    int Send(CThostFtdcTraderApi* api) {
        bool buy = ref_ % 2 == 0;
        order_.Direction = buy ? Direction::Buy : Direction::Sell;
        order_.CombOffsetFlag[0] = buy ? OffsetFlag::Open : OffsetFlag::CloseToday;
        order_.LimitPrice = buy ? 3801 : 3799;
        std::snprintf(order_.OrderRef, sizeof order_.OrderRef, "%d", ++ref_);
        return api->ReqOrderInsert(&order_, ref_);
    }

    // The bytes of one order on the wire.
    std::size_t FrameBytes() const {
        std::string frame;
        Wire::AppendFrame(frame, Wire::Msg::ReqOrderInsert, ref_, true, 0, nullptr, &order_);
        return frame.size();
    }

private:
    CThostFtdcInputOrderField order_{};
    int ref_ = 0;
};

// A trader API whose flow control checks every order with a rate it never reaches.
CThostFtdcTraderApi* CreateOrderApi(const std::string& flowPath) {
    const RequestLimits saved = GetRequestLimits();
    SetRequestLimits({saved.ordersInFlight, 1000000});
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str());
    SetRequestLimits(saved);
    return api;
}

// A broker holding the book of rb2405 (journaled: with a data folder, each order's
// change written to the account's journal before it is answered, as vxsimbroker --data
// runs), and a trader API of CreateOrderApi logged in to it.
struct OrderSetup {
    // Each round trip pays the spread and two fees, about 28 yuan: the usual 1,000,000
    // lasts some 36,000 of them, a run of a few seconds, before the broker refuses the
    // next order for want of money. This lasts hundreds of millions.
    static constexpr double kDeposit = 1e10;

    CBenchTempFolder folder;
    std::unique_ptr<Sim::Broker> broker;
    CThostFtdcTraderApi* api = nullptr;

    // Without a broker (the benchmark skipped) there is no API either.
    OrderSetup(benchmark::State& state, Trader& spi, bool journaled)
        : broker(StartBroker(state, 0, journaled ? folder.Flow("broker") : "", kDeposit)) {
        if (!broker) return;
        Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 1000000000, 3801, 1000000000);
        api = CreateOrderApi(folder.Flow("orders_"));
        ConnectAndLogIn(api, spi, broker->TradeFront());
    }
    ~OrderSetup() {
        if (api) api->Release();
    }
};

// The process's context switches, page faults and processor time per round trip over
// `n` round trips.
void ReportPerRoundTrip(benchmark::State& state, const ProcessCounts& before, const ProcessCounts& after, double n) {
    state.counters["switches/rt"] = static_cast<double>(after.switches - before.switches) / n;
    state.counters["faults/rt"] = static_cast<double>(after.pageFaults - before.pageFaults) / n;
    state.counters["user us/rt"] = (after.userSeconds - before.userSeconds) * 1e6 / n;
    state.counters["kernel us/rt"] = (after.systemSeconds - before.systemSeconds) * 1e6 / n;
}

// The bytes the broker answers an order that trades at once with, in one write: the
// order's return as accepted, as queueing and as traded, and its trade.
std::size_t AnswerBytes() {
    std::string frames;
    const CThostFtdcOrderField order{};
    const CThostFtdcTradeField trade{};
    for (int i = 0; i < 3; ++i) Wire::AppendFrame(frames, Wire::Msg::RtnOrder, 0, true, 1, nullptr, &order);
    Wire::AppendFrame(frames, Wire::Msg::RtnTrade, 0, true, 1, nullptr, &trade);
    return frames.size();
}

// The loopback floors of a run of round trips, measured around it: a two-thread
// ping-pong of a message of the order's size, and the three-thread floor with the same
// hand-offs as the round trip (the order out, the broker's answer read by a thread of its
// own that wakes the sender). Two floors of each kind before the round trips and three
// after, each on threads of its own, each of a fifth of the run's round trips (at most
// 10,000); a kind's rate is the median of its five. A floor's rate depends on where the
// scheduler puts its threads on the cores, drawn anew with each floor, and on what else
// the machine does meanwhile: on a virtual machine one floor alone varies by a third, which
// would make the round trip's share of it a lottery.
class FloorsAround {
public:
    FloorsAround(const benchmark::State& state, std::size_t bytes, long roundTripsPerIteration = 1)
        : bytes_(bytes),
          trips_(std::clamp<long>(static_cast<long>(state.max_iterations) * roundTripsPerIteration / 5, 1, 10000)) {
        Measure(2);
    }
    // After the round trips.
    void Finish() { Measure(3); }
    double PingPong() const { return Median(pingPong_); }
    double ThreeThreads() const { return Median(threeThreads_); }

private:
    void Measure(int times) {
        for (int i = 0; i < times; ++i) {
            pingPong_.push_back(Rate(LoopbackPingPong(bytes_)));
            threeThreads_.push_back(
                Rate(LoopbackPingPong(bytes_, AnswerBytes(), LoopbackPingPong::Waiting::ThroughAReader)));
        }
    }
    // 0 when the floor failed.
    double Rate(LoopbackPingPong&& floor) const { return floor.Ok() ? floor.Rate(trips_) : 0; }
    static double Median(std::vector<double> rates) {
        if (rates.empty() || std::count(rates.begin(), rates.end(), 0.0) > 0) return 0;
        std::nth_element(rates.begin(), rates.begin() + static_cast<long>(rates.size() / 2), rates.end());
        return rates[rates.size() / 2];
    }

    std::size_t bytes_;
    long trips_;
    std::vector<double> pingPong_, threeThreads_;
};

// Puts the round trips of a timed loop beside their floors (measured around the loop):
// both rates, the round trip's share of each, and the process's context switches, page
// faults and processor time (of all its threads, in user space and in the kernel) per
// round trip in the loop.
void ReportBesideFloor(benchmark::State& state, long roundTrips, std::chrono::steady_clock::duration took,
                       const ProcessCounts& before, const ProcessCounts& after, FloorsAround& floors) {
    floors.Finish();
    if (roundTrips <= 0) return;
    const double n = static_cast<double>(roundTrips);
    const double rate = n / std::chrono::duration<double>(took).count();
    const double floorRate = floors.PingPong(), threeRate = floors.ThreeThreads();
    state.counters["round trips/s"] = rate;
    state.counters["floor/s"] = floorRate;
    state.counters["of floor"] = floorRate > 0 ? rate / floorRate : 0;
    state.counters["3-thread floor/s"] = threeRate;
    state.counters["of 3-thread floor"] = threeRate > 0 ? rate / threeRate : 0;
    ReportPerRoundTrip(state, before, after, n);
}

// One order at a time, from insertion to its trade return on the API's thread, which
// wakes the benchmark's thread to send the next.
void TimeRoundTrips(benchmark::State& state, OrderTrader& spi, CThostFtdcTraderApi* api) {
    OrderSender sender;
    FloorsAround floors(state, sender.FrameBytes());
    long done = 0;
    const ProcessCounts before = ProcessCounts::Now();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long target = spi.trades + 1;
        sender.Send(api);
        const std::string why = spi.WaitUnlessRefused([&] { return spi.trades >= target; });
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        ++done;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    const ProcessCounts after = ProcessCounts::Now();
    state.SetItemsProcessed(done);
    ReportBesideFloor(state, done, took, before, after, floors);
}

// The broker keeps nothing on disk, or (BM_OrderRoundTripJournaled) writes each order's
// change to its journal first.
void OrderRoundTrip(benchmark::State& state, bool journaled) {
    OrderTrader spi;
    OrderSetup setup(state, spi, journaled);
    if (setup.broker) TimeRoundTrips(state, spi, setup.api);
}
void BM_OrderRoundTrip(benchmark::State& state) { OrderRoundTrip(state, false); }
void BM_OrderRoundTripJournaled(benchmark::State& state) { OrderRoundTrip(state, true); }
BENCHMARK(BM_OrderRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OrderRoundTripJournaled)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same round trips with a front that answers each order at once with ready-made
// returns and no broker behind it: the client library and the wire beside the
// three-thread floor. What BM_OrderRoundTrip takes more is the broker's own work on an
// order (reading it from its loop, checking it, matching it, keeping it).
void BM_OrderRoundTripToAReadyFront(benchmark::State& state) {
    ReadyFront front;
    if (!front.Ok()) {
        state.SkipWithError("the ready front cannot listen on loopback");
        return;
    }
    CBenchTempFolder folder;
    OrderTrader spi;
    CThostFtdcTraderApi* api = CreateOrderApi(folder.Flow("ready_"));
    ConnectAndLogIn(api, spi, front.Address());
    TimeRoundTrips(state, spi, api);
    api->Release();
}
BENCHMARK(BM_OrderRoundTripToAReadyFront)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Sends the next order from the trade return of the last, on the API's own thread, as a
// strategy answering a fill does; the benchmark's thread only waits for a batch's end
// (or for a refusal, as OrderTrader hears it).
class ChainTrader : public OrderTrader {
public:
    CThostFtdcTraderApi* api = nullptr;
    OrderSender sender;
    std::atomic<long> left{0}, batches{0}, refused{0};

    void OnRtnTrade(CThostFtdcTradeField*) override {
        if (left.fetch_sub(1) > 1) {
            if (sender.Send(api) != 0) counter.Add(refused);
        } else {
            counter.Add(batches);
        }
    }
};

// Orders one after the other, each sent from the trade return of the one before: the
// round trip with no thread of the caller's in it, as the ping-pong's sender has none.
void BM_OrderRoundTripFromCallback(benchmark::State& state) {
    constexpr long kBatch = 200;
    ChainTrader spi;
    OrderSetup setup(state, spi, false);
    if (!setup.broker) return;
    spi.api = setup.api;
    FloorsAround floors(state, spi.sender.FrameBytes(), kBatch);
    long done = 0;
    const ProcessCounts before = ProcessCounts::Now();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long target = spi.batches + 1;
        spi.left = kBatch;
        spi.sender.Send(setup.api);
        std::string why = spi.WaitUnlessRefused([&] { return spi.batches >= target || spi.refused > 0; });
        if (why.empty() && spi.refused > 0) why = "the client library refused an order";
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        done += kBatch;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    const ProcessCounts after = ProcessCounts::Now();
    state.SetItemsProcessed(done);
    ReportBesideFloor(state, done, took, before, after, floors);
}
BENCHMARK(BM_OrderRoundTripFromCallback)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floors on their own: the loopback ping-pong of a message of the order's size, and
// the three-thread floor of an order and its answer, with what they cost the process
// per round trip.
void LoopbackFloor(benchmark::State& state, LoopbackPingPong& pingPong) {
    if (!pingPong.Ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const ProcessCounts before = ProcessCounts::Now();
    for (auto _ : state)
        if (pingPong.Rate(1) == 0) {
            state.SkipWithError("the loopback connection broke off");
            break;
        }
    ReportPerRoundTrip(state, before, ProcessCounts::Now(), static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_LoopbackPingPong(benchmark::State& state) {
    LoopbackPingPong pingPong(OrderSender().FrameBytes());
    LoopbackFloor(state, pingPong);
}
void BM_LoopbackThreeThreads(benchmark::State& state) {
    LoopbackPingPong floor(OrderSender().FrameBytes(), AnswerBytes(), LoopbackPingPong::Waiting::ThroughAReader);
    LoopbackFloor(state, floor);
}
BENCHMARK(BM_LoopbackPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoopbackThreeThreads)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
