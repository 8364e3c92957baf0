// The load of the broker soak (run by soak.sh): many sessions, one investor each, log in
// to one trading front and send market orders at a fixed total rate for a while. Each
// session buys to open and, while it holds lots, sells them to close today, so that it
// trades all along without running out of money or lots. At the end it waits for every
// order's last return and prints what it sent, what came back and every error (refused
// orders, error answers, lost connections).
//
// With --orders out-of-reach each order is instead one lot immediate-or-cancel at the
// day's far limit price (a buy at the lower limit), which no book reaches: every order is
// cancelled at once, on any version of the broker, so that two versions do the same work.
//
//   bench_sim_soak --front tcp://127.0.0.1:PORT --sessions 200 --rate 10000 --seconds 60
//                  [--orders market|out-of-reach] [--investor-prefix S] [--password p]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MarketOrder.h"
#include "TempFolder.h"
#include "platform/TextCodec.h"
#include "tradeapi/ClientOptions.h"
#include "tradeapi/TradeApi.h"

using namespace TradeApi;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string front;
    int sessions = 200;
    int rate = 10000;
    int seconds = 60;
    bool outOfReach = false;
    std::string prefix = "S";
    std::string password = "p";
};

class Session : public CThostFtdcTraderSpi {
public:
    Session(int number, const Options& o, const CBenchTempFolder& folder)
        : investor_(o.prefix + std::to_string(number)), password_(o.password),
          flow_(folder.Flow(std::to_string(number) + "_")) {
        api_ = CThostFtdcTraderApi::CreateFtdcTraderApi(flow_.c_str());
        api_->RegisterSpi(this);
        std::string front = o.front;
        api_->RegisterFront(&front[0]);
        api_->SubscribePrivateTopic(kResumeQuick);
        api_->SubscribePublicTopic(kResumeQuick);
    }
    ~Session() override { api_->Release(); }

    void Start() { api_->Init(); }
    bool LoggedIn() const { return loggedIn_; }
    // `lowerLimit` is the instrument's lower limit price, where out-of-reach orders buy
    // (0 for market orders).
    void Trade(const std::string& instrument, double lowerLimit) {
        instrument_ = instrument;
        lowerLimit_ = lowerLimit;
    }

    // One order (a market order, or one out of reach): a close of a held lot when there is
    // one to close, else an open.
    void SendOrder() {
        int ref = ++nextRef_;
        bool close = closable_.load() > 0;
        if (close) --closable_;
        CThostFtdcInputOrderField f = OneLotMarketOrder(investor_, instrument_, ref, close);
        if (lowerLimit_ > 0) {
            f.OrderPriceType = OrderPriceType::LimitPrice;
            f.LimitPrice = lowerLimit_;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sentAt_.push_back(Clock::now());
        }
        if (api_->ReqOrderInsert(&f, ref) != 0) Error("an order could not be sent");
        ++sent_;
    }

    long Sent() const { return sent_; }
    long Finished() const { return finished_; }
    long Trades() const { return trades_; }
    long Errors() const { return errors_; }
    std::string FirstError() {
        std::lock_guard<std::mutex> lock(mutex_);
        return firstError_;
    }
    // Microseconds from sending each order to its first return.
    std::vector<double> Latencies() {
        std::lock_guard<std::mutex> lock(mutex_);
        return latencies_;
    }

    void OnFrontConnected() override {
        CThostFtdcReqUserLoginField f{};
        std::snprintf(f.BrokerID, sizeof f.BrokerID, "9999");
        std::snprintf(f.UserID, sizeof f.UserID, "%s", investor_.c_str());
        std::snprintf(f.Password, sizeof f.Password, "%s", password_.c_str());
        if (api_->ReqUserLogin(&f, 1) != 0) Error("the login could not be sent");
    }
    void OnFrontDisconnected(int reason) override {
        if (!stopping_) Error("connection lost (" + std::to_string(reason) + ")");
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) override {
        if (info && info->ErrorID) return Error("login refused: " + Platform::GbkToUtf8(info->ErrorMsg));
        // The broker takes orders once the day's statement is confirmed.
        CThostFtdcSettlementInfoConfirmField f{};
        if (api_->ReqSettlementInfoConfirm(&f, 2) != 0) Error("the confirmation could not be sent");
    }
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info, int,
                                    bool) override {
        if (info && info->ErrorID) return Error("confirmation refused: " + Platform::GbkToUtf8(info->ErrorMsg));
        loggedIn_ = true;
    }
    void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField* info, int, bool) override {
        if (info && info->ErrorID) Error("order refused: " + Platform::GbkToUtf8(info->ErrorMsg));
        ++finished_;
    }
    void OnErrRtnOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*) override {}
    void OnRspError(CThostFtdcRspInfoField* info, int, bool) override {
        Error("error answer: " + std::string(info ? Platform::GbkToUtf8(info->ErrorMsg) : ""));
    }
    void OnRtnOrder(CThostFtdcOrderField* o) override {
        if (o->OrderStatus == OrderStatus::Unknown) {
            std::size_t index = static_cast<std::size_t>(std::atoi(o->OrderRef) - 1);
            std::lock_guard<std::mutex> lock(mutex_);
            if (index < sentAt_.size())
                latencies_.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - sentAt_[index]).count());
            return;
        }
        if (o->OrderStatus != OrderStatus::AllTraded && o->OrderStatus != OrderStatus::Canceled) return;
        // A close that did not trade gives its lot back.
        if (o->CombOffsetFlag[0] == OffsetFlag::CloseToday && o->VolumeTraded == 0) ++closable_;
        ++finished_;
    }
    void OnRtnTrade(CThostFtdcTradeField* t) override {
        if (t->OffsetFlag == OffsetFlag::Open) closable_ += t->Volume;
        ++trades_;
    }

    void Stop() { stopping_ = true; }

private:
    void Error(const std::string& what) {
        if (errors_++ == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            firstError_ = investor_ + ": " + what;
        }
    }

    std::string investor_, password_, flow_, instrument_;
    double lowerLimit_ = 0;
    CThostFtdcTraderApi* api_ = nullptr;
    std::atomic<bool> loggedIn_{false}, stopping_{false};
    std::atomic<long> sent_{0}, finished_{0}, trades_{0}, errors_{0};
    std::atomic<int> closable_{0};
    int nextRef_ = 0;
    std::mutex mutex_;
    std::vector<Clock::time_point> sentAt_;
    std::vector<double> latencies_;
    std::string firstError_;
};

// The futures of the broker's instrument list and the lower limit price of each (asked
// once by a session of its own).
class InstrumentList : public CThostFtdcTraderSpi {
public:
    std::vector<std::string> futures;
    std::map<std::string, double> lowerLimits;
    std::atomic<bool> done{false}, loggedIn{false};
    CThostFtdcTraderApi* api = nullptr;
    std::string investor, password;

    void OnFrontConnected() override {
        CThostFtdcReqUserLoginField f{};
        std::snprintf(f.BrokerID, sizeof f.BrokerID, "9999");
        std::snprintf(f.UserID, sizeof f.UserID, "%s", investor.c_str());
        std::snprintf(f.Password, sizeof f.Password, "%s", password.c_str());
        api->ReqUserLogin(&f, 1);
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) override {
        if (info && info->ErrorID) {
            done = true;
            return;
        }
        CThostFtdcQryInstrumentField q{};
        api->ReqQryInstrument(&q, 2);
    }
    void OnRspQryInstrument(CThostFtdcInstrumentField* f, CThostFtdcRspInfoField*, int, bool last) override {
        if (f && f->ProductClass == ProductClass::Futures) futures.push_back(f->InstrumentID);
        if (!last) return;
        CThostFtdcQryDepthMarketDataField q{};
        api->ReqQryDepthMarketData(&q, 3);
    }
    void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* f, CThostFtdcRspInfoField*, int, bool last) override {
        if (f) lowerLimits[f->InstrumentID] = f->LowerLimitPrice;
        if (last) done = true;
    }
};

bool Wait(const std::function<bool()>& done, int seconds) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::size_t at = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--front") o.front = value;
        else if (arg == "--sessions") o.sessions = std::atoi(value.c_str());
        else if (arg == "--rate") o.rate = std::atoi(value.c_str());
        else if (arg == "--seconds") o.seconds = std::atoi(value.c_str());
        else if (arg == "--orders" && (value == "market" || value == "out-of-reach")) o.outOfReach = value != "market";
        else if (arg == "--orders") {
            std::fprintf(stderr, "--orders takes market or out-of-reach\n");
            return 2;
        }
        else if (arg == "--investor-prefix") o.prefix = value;
        else if (arg == "--password") o.password = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (o.front.empty() || o.sessions <= 0 || o.rate <= 0 || o.seconds <= 0) {
        std::fprintf(stderr, "usage: bench_sim_soak --front tcp://HOST:PORT [--sessions N] [--rate ORDERS/S] "
                             "[--seconds S] [--orders market|out-of-reach] [--investor-prefix P] [--password W]\n");
        return 2;
    }

    // The soak loads the broker as hard as it is asked to: the client library's flow
    // control, which would refuse most of it at the call, is off.
    SetRequestLimits({0, 0});
    InstrumentList list;
    list.investor = o.prefix + "1";
    list.password = o.password;
    CBenchTempFolder folder;
    if (!folder.Made()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    list.api = CThostFtdcTraderApi::CreateFtdcTraderApi(folder.Flow("list_").c_str());
    list.api->RegisterSpi(&list);
    list.api->RegisterFront(&o.front[0]);
    list.api->Init();
    if (!Wait([&] { return list.done.load(); }, 60) || list.futures.empty()) {
        std::fprintf(stderr, "no instrument list from %s\n", o.front.c_str());
        return 1;
    }
    list.api->Release();

    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 1; i <= o.sessions; ++i) {
        sessions.push_back(std::make_unique<Session>(i, o, folder));
        const std::string& instrument = list.futures[static_cast<std::size_t>(i - 1) % list.futures.size()];
        const double lowerLimit = o.outOfReach ? list.lowerLimits[instrument] : 0;
        if (o.outOfReach && lowerLimit <= 0) {
            std::fprintf(stderr, "no lower limit price for %s\n", instrument.c_str());
            return 1;
        }
        sessions.back()->Trade(instrument, lowerLimit);
        sessions.back()->Start();
    }
    if (!Wait([&] {
            return std::all_of(sessions.begin(), sessions.end(), [](auto& s) { return s->LoggedIn() || s->Errors(); });
        }, 60)) {
        std::fprintf(stderr, "not every session logged in\n");
        return 1;
    }

    // Orders go out about every millisecond in turns over the sessions, at the total rate,
    // until the clock reaches the end: a turn that overran its millisecond sends what fell
    // due meanwhile, and nothing goes out after the end however far behind the sending is.
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(o.seconds);
    long sentTotal = 0;
    std::size_t turn = 0;
    for (auto now = start; now < end; now = Clock::now()) {
        const long due = static_cast<long>(std::chrono::duration<double>(now - start).count() * o.rate);
        for (; sentTotal < due; ++sentTotal) {
            if (sentTotal % 64 == 0 && Clock::now() >= end) break;
            sessions[turn++ % sessions.size()]->SendOrder();
        }
        std::this_thread::sleep_until(now + std::chrono::milliseconds(1));
    }
    double sendSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    bool settled = Wait([&] {
        return std::all_of(sessions.begin(), sessions.end(), [](auto& s) { return s->Finished() >= s->Sent(); });
    }, 120);
    double allSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    long sent = 0, finished = 0, trades = 0, errors = 0;
    std::vector<double> latencies;
    std::string firstError;
    for (auto& s : sessions) {
        sent += s->Sent();
        finished += s->Finished();
        trades += s->Trades();
        errors += s->Errors();
        if (firstError.empty()) firstError = s->FirstError();
        auto l = s->Latencies();
        latencies.insert(latencies.end(), l.begin(), l.end());
        s->Stop();
    }
    std::printf("sessions %d, orders sent %ld in %.1f s (%.0f orders/s), all returns in %.1f s (%.0f orders/s)\n",
                o.sessions, sent, sendSeconds, static_cast<double>(sent) / sendSeconds, allSeconds,
                static_cast<double>(finished) / allSeconds);
    std::printf("orders finished %ld, trades %ld, errors %ld%s%s\n", finished, trades, errors,
                firstError.empty() ? "" : ", first: ", firstError.c_str());
    std::printf("first return after sending: median %.0f us, 99%% %.0f us, max %.0f us\n", Percentile(latencies, 0.5),
                Percentile(latencies, 0.99), Percentile(latencies, 1.0));
    sessions.clear();
    return settled && errors == 0 ? 0 : 1;
}
