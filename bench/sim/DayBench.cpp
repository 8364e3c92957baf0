// A broker's day of many orders kept in a data folder: what the day holds in memory per
// order (each a market order traded at once: its three order returns and its trade), how
// long a broker restarted on that day takes to read it back, and the checksums of its
// journals' records alone. Memory is counted as the heap in use and as resident memory.
// The orders go straight to the broker's trading engine, spread over a hundred investors
// who each confirmed the day's statement first, half of them opening a lot and half
// closing it. Beside it, the broker's processor time per order of one investor, kept in
// memory, beside 10 and 10,000 lots held; and per order sweeping 1, 5 and 50 levels.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "NullPeer.h"
#include "SimControl.h"
#include "sim/BrokerCore.h"
#include "sim/Records.h"
#include "sim/SimLog.h"
#include "sim/TradingEngine.h"
#include "tradeapi/TradeApiCodes.h"

using namespace TradeApi;

namespace {

constexpr int kInvestors = 100;

Sim::SimConfig DayConfig() {
    Sim::SimConfig c = Sim::DefaultConfig();
    c.investors.clear();
    for (int i = 1; i <= kInvestors; ++i) {
        Sim::InvestorConfig inv;
        inv.id = "B" + std::to_string(i);
        inv.password = inv.fundPassword = "p";
        inv.initialDeposit = 1e10;
        c.investors.push_back(inv);
    }
    return c;
}

Sim::CoreOptions DayOptions(const std::string& folder) {
    Sim::CoreOptions o;
    o.dataDir = folder;
    o.tradingDay = "20240102";
    return o;
}

// A broker on its day at 10:00 keeping its data in `folder` ("" keeps nothing on disk).
std::unique_ptr<Sim::BrokerCore> OpenCore(const std::string& folder) {
    auto core = std::make_unique<Sim::BrokerCore>(DayConfig(), DayOptions(folder),
                                                  Sim::SimClock::Manual(Sim::FromChina(2024, 1, 2, 10, 0, 0)));
    std::string error;
    if (!core->Open(error)) return nullptr;
    return core;
}

// A market order of one lot, traded at once; the benchmarks set its investor, side and
// reference.
CThostFtdcInputOrderField MarketOrder() {
    CThostFtdcInputOrderField in{};
    std::snprintf(in.BrokerID, sizeof in.BrokerID, "9999");
    std::snprintf(in.InstrumentID, sizeof in.InstrumentID, "rb2405");
    in.OrderPriceType = OrderPriceType::AnyPrice;
    in.TimeCondition = TimeCondition::IOC;
    in.VolumeCondition = VolumeCondition::Any;
    in.CombHedgeFlag[0] = HedgeFlag::Speculation;
    in.VolumeTotalOriginal = 1;
    in.MinVolume = 1;
    in.ContingentCondition = ContingentCondition::Immediately;
    in.ForceCloseReason = ForceCloseReason::NotForceClose;
    return in;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The process's resident memory in bytes.
std::size_t Resident() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A day of `orders` market orders traded at once, spread over the investors, half of
// each one's opening a lot and half closing it; "" when done, else what failed. The
// memory the orders took is measured around them.
std::string TradeADay(Sim::BrokerCore& core, long orders, double& perOrder, double& residentPerOrder) {
    Sim::Testing::SetQuote(core, "rb2405", 3800, 3799, 1000000000, 3801, 1000000000);
    VxTest::NullPeer peer("benchmark");
    std::vector<Sim::SessionRef> sessions(kInvestors);
    for (int i = 0; i < kInvestors; ++i) {
        sessions[i].frontId = 1;
        sessions[i].sessionId = i + 1;
        sessions[i].userId = "B" + std::to_string(i + 1);
        // Orders are taken once the day's statement is confirmed.
        CThostFtdcSettlementInfoConfirmField confirmation{};
        if (!core.ConfirmSettlement(*core.FindAccount(sessions[i].userId), confirmation))
            return "the statements could not be confirmed";
    }
    CThostFtdcInputOrderField in = MarketOrder();
    malloc_trim(0);
    const std::size_t before = HeapInUse(), residentBefore = Resident();
    for (long n = 0; n < orders; ++n) {
        int who = static_cast<int>(n % kInvestors);
        long round = n / kInvestors;
        Sim::Account* account = core.FindAccount(sessions[who].userId);
        bool open = round % 2 == 0;
        in.Direction = open ? Direction::Buy : Direction::Sell;
        in.CombOffsetFlag[0] = open ? OffsetFlag::Open : OffsetFlag::CloseToday;
        std::snprintf(in.InvestorID, sizeof in.InvestorID, "%s", sessions[who].userId.c_str());
        std::snprintf(in.OrderRef, sizeof in.OrderRef, "%d", static_cast<int>(round + 1));
        core.Engine().Insert(*account, peer, sessions[who], in, static_cast<int>(round + 1));
    }
    perOrder = static_cast<double>(HeapInUse() - before) / static_cast<double>(orders);
    residentPerOrder = static_cast<double>(Resident() - residentBefore) / static_cast<double>(orders);
    const std::size_t traded = core.FindAccount("B1")->Trades().size();
    core.Close();
    return traded == static_cast<std::size_t>(orders / kInvestors) ? "" : "orders were refused instead of traded";
}

void BM_ADayOfOrdersInMemoryAndRestart(benchmark::State& state) {
    Sim::SetLogSink([](const std::string&) {});
    const long orders = state.range(0);
    const std::string folder = "/tmp/vxbench_day_" + std::to_string(::getpid());
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        double perOrder = 0, residentPerOrder = 0, restart = 0;
        {
            auto core = OpenCore(folder);
            const std::string failed = core ? TradeADay(*core, orders, perOrder, residentPerOrder)
                                            : "the broker did not open its data folder";
            if (!failed.empty()) {
                state.SkipWithError(failed.c_str());
                break;
            }
        }
        auto start = std::chrono::steady_clock::now();
        auto again = OpenCore(folder);
        restart = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!again || again->FindAccount("B1")->Orders().size() != static_cast<std::size_t>(orders / kInvestors))
            state.SkipWithError("the restarted broker did not find the day's orders");
        state.counters["bytes/order"] = perOrder;
        state.counters["resident bytes/order"] = residentPerOrder;
        state.counters["restart s"] = restart;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ADayOfOrdersInMemoryAndRestart)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// The checksums a restart checks: the CRC-32 of every record of one investor's journal of
// a day (its orders' returns and trades, as the broker writes them), record by record.
void BM_JournalRecordChecksums(benchmark::State& state) {
    Sim::SetLogSink([](const std::string&) {});
    const std::string folder = "/tmp/vxbench_crc_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::string journal;
    {
        auto core = OpenCore(folder);
        double perOrder = 0, residentPerOrder = 0;
        const std::string failed = core ? TradeADay(*core, 100L * kInvestors, perOrder, residentPerOrder)
                                        : "the broker did not open its data folder";
        std::ifstream in(folder + "/9999/B1/20240102.journal", std::ios::binary);
        journal.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove_all(folder);
        if (!failed.empty() || journal.empty()) {
            state.SkipWithError(failed.empty() ? "no journal was written" : failed.c_str());
            return;
        }
    }
    // Where each record begins and how many bytes its checksum covers (Records.h).
    std::vector<std::pair<std::size_t, std::size_t>> records;
    for (std::size_t at = 0; at + 8 <= journal.size();) {
        std::uint32_t head = 0;
        std::memcpy(&head, journal.data() + at, 4);
        const std::size_t extent = 8 + (head & 0x3FFFFFFFu) + ((head & 0x40000000u) ? 8 : 4);
        records.emplace_back(at, extent - 4);
        at += extent;
    }
    std::uint32_t sum = 0;
    for (auto _ : state)
        for (const auto& [at, bytes] : records) sum ^= Sim::Crc32(journal.data() + at, bytes);
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(journal.size()));
    state.counters["bytes/record"] = static_cast<double>(journal.size()) / static_cast<double>(records.size());
}
BENCHMARK(BM_JournalRecordChecksums)->Unit(benchmark::kMicrosecond);

// Investor B1 of the core, once it confirmed the statement; null, the benchmark told why,
// when the core did not open or took no confirmation.
Sim::Account* ConfirmedB1(benchmark::State& state, Sim::BrokerCore* core) {
    CThostFtdcSettlementInfoConfirmField confirmation{};
    Sim::Account* account = core ? core->FindAccount("B1") : nullptr;
    if (!account || !core->ConfirmSettlement(*account, confirmation)) {
        state.SkipWithError("the broker did not open or take the statement's confirmation");
        return nullptr;
    }
    return account;
}

// The session B1's orders come in on.
Sim::SessionRef SessionOfB1() {
    Sim::SessionRef session;
    session.frontId = 1;
    session.sessionId = 1;
    session.userId = "B1";
    return session;
}

// One investor's orders straight into the broker's trading engine, kept in memory as
// the broker of the order round trip keeps them: the broker's own processor time per
// order (opening a lot, then closing it), without the network, threads or a journal, with
// the account holding lots of the instrument from earlier orders (the argument): an
// order's checks and its trade cost the same however many lots are held. On SHFE, and
// on DCE, which counts a close today against the day's opens.
void BM_OrderIntoTheEngine(benchmark::State& state, const char* instrument) {
    Sim::SetLogSink([](const std::string&) {});
    auto core = OpenCore("");
    Sim::Account* account = ConfirmedB1(state, core.get());
    if (!account) return;
    const Sim::Instrument* in = core->GetUniverse().Find(instrument);
    if (!in) {
        state.SkipWithError("the day does not list the instrument");
        return;
    }
    const double price = in->referencePrice;
    Sim::Testing::SetQuote(*core, instrument, price, price - in->tick, 1000000000, price + in->tick, 1000000000);
    VxTest::NullPeer peer("benchmark");
    const Sim::SessionRef session = SessionOfB1();
    CThostFtdcInputOrderField order = MarketOrder();
    std::snprintf(order.InstrumentID, sizeof order.InstrumentID, "%s", instrument);
    std::snprintf(order.InvestorID, sizeof order.InvestorID, "B1");
    int ref = 0;
    auto send = [&](bool open) {
        order.Direction = open ? Direction::Buy : Direction::Sell;
        order.CombOffsetFlag[0] = open ? OffsetFlag::Open : OffsetFlag::CloseToday;
        std::snprintf(order.OrderRef, sizeof order.OrderRef, "%d", ++ref);
        core->Engine().Insert(*account, peer, session, order, ref);
    };
    for (long held = 0; held < state.range(0); ++held) send(true);
    for (auto _ : state) send(ref % 2 == 0);
    if (account->Trades().size() != static_cast<std::size_t>(ref)) state.SkipWithError("orders were refused instead of traded");
    state.counters["lots held"] = static_cast<double>(account->Details().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_OrderIntoTheEngine, SHFE, "rb2405")->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OrderIntoTheEngine, DCE, "m2405")->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

// One investor's immediate orders straight into the trading engine, each sweeping the
// market's lots of `levels` price levels (the argument: its limit that many ticks from
// the touch, its volume more than they hold), buying to open and selling to open in turn,
// the book put back at each order: the processor time per order, which grows with the
// levels it meets and not with the lots it trades.
void BM_OrderSweepingLevels(benchmark::State& state) {
    Sim::SetLogSink([](const std::string&) {});
    auto core = OpenCore("");
    Sim::Account* account = ConfirmedB1(state, core.get());
    if (!account) return;
    const Sim::Instrument* in = core->GetUniverse().Find("rb2405");
    const int levels = static_cast<int>(state.range(0));
    // The exchange's cap on a limit order's volume raised, so that one order may take the
    // lots of 50 levels (each holds up to 200).
    const_cast<Sim::Instrument*>(in)->maxLimitVolume = 200 * levels + 1;
    const double price = in->referencePrice;
    VxTest::NullPeer peer("benchmark");
    const Sim::SessionRef session = SessionOfB1();
    CThostFtdcInputOrderField order = MarketOrder();
    std::snprintf(order.InvestorID, sizeof order.InvestorID, "B1");
    order.OrderPriceType = OrderPriceType::LimitPrice;
    order.CombOffsetFlag[0] = OffsetFlag::Open;
    order.VolumeTotalOriginal = 200 * levels + 1;
    int ref = 0;
    long fills = 0;
    for (auto _ : state) {
        // The touch one lot: the rest of each order is met at the levels behind it.
        Sim::Testing::SetQuote(*core, "rb2405", price, price - in->tick, 1, price + in->tick, 1);
        const bool buy = ref % 2 == 0;
        order.Direction = buy ? Direction::Buy : Direction::Sell;
        order.LimitPrice = buy ? price + levels * in->tick : price - levels * in->tick;
        std::snprintf(order.OrderRef, sizeof order.OrderRef, "%d", ++ref);
        const std::size_t before = account->Trades().size();
        core->Engine().Insert(*account, peer, session, order, ref);
        fills += static_cast<long>(account->Trades().size() - before);
    }
    // Each level met is one trade: the levels an order met on average.
    state.counters["trades/order"] = static_cast<double>(fills) / static_cast<double>(ref);
    state.SetItemsProcessed(state.iterations());
}
// Iterations fixed: the positions the orders open grow with them (and with the levels).
BENCHMARK(BM_OrderSweepingLevels)->Arg(1)->Arg(5)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderSweepingLevels)->Arg(50)->Iterations(400)->Unit(benchmark::kMicrosecond);
