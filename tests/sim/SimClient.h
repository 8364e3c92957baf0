// Test clients of the simulated broker over the real client library: every callback is
// recorded with a copy of its field, and the test waits (with a time-out) for what it
// expects instead of sleeping.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TextCodec.h"
#include "tradeapi/FlowFile.h"
#include "tradeapi/TradeApi.h"

namespace SimTest {

using namespace TradeApi;

struct Event {
    std::string name;
    int requestId = 0;
    bool isLast = true;
    bool hasInfo = false;
    CThostFtdcRspInfoField info{};
    std::string field;  // the bytes of the callback's structure ("" when it had none)
    int value = 0;      // the int of a connection event

    template <class T>
    T As() const {
        T t{};
        if (field.size() == sizeof(T)) std::memcpy(&t, field.data(), sizeof(T));
        return t;
    }
    int ErrorId() const { return hasInfo ? info.ErrorID : 0; }
    std::string ErrorText() const { return hasInfo ? Platform::GbkToUtf8(info.ErrorMsg) : ""; }
};

class Recorder {
public:
    void Add(const char* name, const void* field, std::size_t size, const CThostFtdcRspInfoField* info, int requestId,
             bool isLast, int value = 0) {
        Event e;
        e.name = name;
        e.requestId = requestId;
        e.isLast = isLast;
        e.value = value;
        if (info) {
            e.hasInfo = true;
            e.info = *info;
        }
        if (field) e.field.assign(static_cast<const char*>(field), size);
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
        cv_.notify_all();
    }

    // Waits until `done` holds for the events so far (`done` runs under the recorder's
    // lock: it must look only at the events it is given).
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return done(events_); });
    }

    std::size_t Count(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t n = 0;
        for (const Event& e : events_) n += e.name == name;
        return n;
    }

    bool WaitCount(const std::string& name, std::size_t n,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return WaitFor(
            [&](const std::vector<Event>& ev) {
                std::size_t c = 0;
                for (const Event& e : ev) c += e.name == name;
                return c >= n;
            },
            timeout);
    }

    // The events of one answer (by name and request id), once its last one arrived.
    std::vector<Event> Answer(const std::string& name, int requestId,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::vector<Event> out;
        WaitFor(
            [&](const std::vector<Event>& ev) {
                for (const Event& e : ev)
                    if (e.name == name && e.requestId == requestId && e.isLast) return true;
                return false;
            },
            timeout);
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Event& e : events_)
            if (e.name == name && e.requestId == requestId) out.push_back(e);
        return out;
    }

    std::vector<Event> All(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Event> out;
        for (const Event& e : events_)
            if (e.name == name) out.push_back(e);
        return out;
    }

    std::vector<Event> Everything() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Event> events_;
};

// The fields of an answer's events (those that carried one).
template <class T>
std::vector<T> Fields(const std::vector<Event>& events) {
    std::vector<T> out;
    for (const Event& e : events)
        if (e.field.size() == sizeof(T)) out.push_back(e.As<T>());
    return out;
}

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

inline std::string TempFlowPath() {
    static int n = 0;
    return ::testing::TempDir() + "vxsimtest_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + "_";
}

#define SIMTEST_RSP(NAME, T)                                                           \
    void NAME(T* f, CThostFtdcRspInfoField* i, int id, bool last) override {           \
        rec.Add(#NAME, f, sizeof(T), i, id, last);                                     \
    }
#define SIMTEST_RTN(NAME, T) \
    void NAME(T* f) override { rec.Add(#NAME, f, sizeof(T), nullptr, 0, true); }
#define SIMTEST_ERRRTN(NAME, T) \
    void NAME(T* f, CThostFtdcRspInfoField* i) override { rec.Add(#NAME, f, sizeof(T), i, 0, true); }

class TraderClient : public CThostFtdcTraderSpi {
public:
    Recorder rec;
    CThostFtdcTraderApi* api = nullptr;
    std::string flowPath;

    explicit TraderClient(const std::string& front, int resume = kResumeRestart, std::string flow = TempFlowPath())
        : flowPath(std::move(flow)) {
        api = CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str());
        api->RegisterSpi(this);
        std::string f = front;
        api->RegisterFront(&f[0]);
        api->SubscribePrivateTopic(resume);
        api->SubscribePublicTopic(resume);
        api->Init();
    }
    ~TraderClient() override {
        Release();
        std::remove(FlowFileName(flowPath).c_str());
    }

    void Release() {
        if (api) api->Release();
        api = nullptr;
    }

    bool WaitConnected(std::size_t times = 1) { return rec.WaitCount("OnFrontConnected", times); }

    // Logs in and returns the answer's event.
    Event Login(const std::string& user = "000001", const std::string& password = "123456",
                const std::string& broker = "9999", const std::string& otp = "") {
        CThostFtdcReqUserLoginField f{};
        Put(f.BrokerID, broker);
        Put(f.UserID, user);
        Put(f.Password, password);
        Put(f.OneTimePassword, otp);
        Put(f.UserProductInfo, "Vx v8120");
        int id = NextId();
        if (api->ReqUserLogin(&f, id) != 0) return Event{};
        auto answer = rec.Answer("OnRspUserLogin", id);
        return answer.empty() ? Event{} : answer.back();
    }

    int NextId() { return ++requestId_; }

    // Sends a request through `send` (given the request id) and returns its answer.
    std::vector<Event> Ask(const std::string& answer, const std::function<int(int)>& send,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        int id = NextId();
        int r = send(id);
        if (r != 0) return {};
        return rec.Answer(answer, id, timeout);
    }

    SIMTEST_RSP(OnRspAuthenticate, CThostFtdcRspAuthenticateField)
    SIMTEST_RSP(OnRspUserLogin, CThostFtdcRspUserLoginField)
    SIMTEST_RSP(OnRspUserLogout, CThostFtdcUserLogoutField)
    SIMTEST_RSP(OnRspUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
    SIMTEST_RSP(OnRspTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField)
    SIMTEST_RSP(OnRspOrderInsert, CThostFtdcInputOrderField)
    SIMTEST_RSP(OnRspOrderAction, CThostFtdcInputOrderActionField)
    SIMTEST_RSP(OnRspQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField)
    SIMTEST_RSP(OnRspSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
    SIMTEST_RSP(OnRspQryOrder, CThostFtdcOrderField)
    SIMTEST_RSP(OnRspQryTrade, CThostFtdcTradeField)
    SIMTEST_RSP(OnRspQryInvestorPosition, CThostFtdcInvestorPositionField)
    SIMTEST_RSP(OnRspQryTradingAccount, CThostFtdcTradingAccountField)
    SIMTEST_RSP(OnRspQryInvestor, CThostFtdcInvestorField)
    SIMTEST_RSP(OnRspQryInstrumentMarginRate, CThostFtdcInstrumentMarginRateField)
    SIMTEST_RSP(OnRspQryInstrumentCommissionRate, CThostFtdcInstrumentCommissionRateField)
    SIMTEST_RSP(OnRspQryInstrument, CThostFtdcInstrumentField)
    SIMTEST_RSP(OnRspQryDepthMarketData, CThostFtdcDepthMarketDataField)
    SIMTEST_RSP(OnRspQrySettlementInfo, CThostFtdcSettlementInfoField)
    SIMTEST_RSP(OnRspQryInvestorPositionDetail, CThostFtdcInvestorPositionDetailField)
    SIMTEST_RSP(OnRspQryNotice, CThostFtdcNoticeField)
    SIMTEST_RSP(OnRspQrySettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
    SIMTEST_RSP(OnRspQryInvestorPositionCombineDetail, CThostFtdcInvestorPositionCombineDetailField)
    SIMTEST_RSP(OnRspQryCFMMCTradingAccountKey, CThostFtdcCFMMCTradingAccountKeyField)
    SIMTEST_RSP(OnRspQryTransferSerial, CThostFtdcTransferSerialField)
    SIMTEST_RSP(OnRspQryAccountregister, CThostFtdcAccountregisterField)
    SIMTEST_RSP(OnRspQryContractBank, CThostFtdcContractBankField)
    SIMTEST_RSP(OnRspQryTradingNotice, CThostFtdcTradingNoticeField)
    SIMTEST_RSP(OnRspQryBrokerTradingParams, CThostFtdcBrokerTradingParamsField)
    SIMTEST_RSP(OnRspFromBankToFutureByFuture, CThostFtdcReqTransferField)
    SIMTEST_RSP(OnRspFromFutureToBankByFuture, CThostFtdcReqTransferField)
    SIMTEST_RSP(OnRspQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField)
    SIMTEST_RSP(OnRspQueryInvestorOpenPosition, CThostFtdcInvestorPositionDetailField)
    SIMTEST_RSP(OnRspQueryInvestorOpenCombinePosition, CThostFtdcInvestorPositionCombineDetailField)
    SIMTEST_RTN(OnRtnOrder, CThostFtdcOrderField)
    SIMTEST_RTN(OnRtnTrade, CThostFtdcTradeField)
    SIMTEST_RTN(OnRtnInstrumentStatus, CThostFtdcInstrumentStatusField)
    SIMTEST_RTN(OnRtnTradingNotice, CThostFtdcTradingNoticeInfoField)
    SIMTEST_RTN(OnRtnFromBankToFutureByFuture, CThostFtdcRspTransferField)
    SIMTEST_RTN(OnRtnFromFutureToBankByFuture, CThostFtdcRspTransferField)
    SIMTEST_RTN(OnRtnQueryBankBalanceByFuture, CThostFtdcNotifyQueryAccountField)
    SIMTEST_RTN(OnRtnErrorConditionalOrder, CThostFtdcErrorConditionalOrderField)
    SIMTEST_ERRRTN(OnErrRtnOrderInsert, CThostFtdcInputOrderField)
    SIMTEST_ERRRTN(OnErrRtnOrderAction, CThostFtdcOrderActionField)
    SIMTEST_ERRRTN(OnErrRtnBankToFutureByFuture, CThostFtdcReqTransferField)
    SIMTEST_ERRRTN(OnErrRtnFutureToBankByFuture, CThostFtdcReqTransferField)
    SIMTEST_ERRRTN(OnErrRtnQueryBankBalanceByFuture, CThostFtdcReqQueryAccountField)

    void OnFrontConnected() override { rec.Add("OnFrontConnected", nullptr, 0, nullptr, 0, true); }
    void OnFrontDisconnected(int reason) override {
        rec.Add("OnFrontDisconnected", nullptr, 0, nullptr, 0, true, reason);
    }
    void OnRspError(CThostFtdcRspInfoField* i, int id, bool last) override {
        rec.Add("OnRspError", nullptr, 0, i, id, last);
    }

private:
    int requestId_ = 0;
};

class MdClient : public CThostFtdcMdSpi {
public:
    Recorder rec;
    CThostFtdcMdApi* api = nullptr;

    explicit MdClient(const std::string& front) {
        api = CThostFtdcMdApi::CreateFtdcMdApi(TempFlowPath().c_str());
        api->RegisterSpi(this);
        std::string f = front;
        api->RegisterFront(&f[0]);
        api->Init();
    }
    ~MdClient() override {
        if (api) api->Release();
    }

    bool Login(const std::string& password = "123456", const std::string& user = "000001") {
        CThostFtdcReqUserLoginField f{};
        Put(f.BrokerID, "9999");
        Put(f.UserID, user);
        Put(f.Password, password);
        int id = ++requestId_;
        if (api->ReqUserLogin(&f, id) != 0) return false;
        auto a = rec.Answer("OnRspUserLogin", id);
        return !a.empty() && a.back().ErrorId() == 0;
    }

    int Subscribe(std::vector<std::string> ids, bool subscribe = true) {
        std::vector<char*> p;
        for (auto& s : ids) p.push_back(&s[0]);
        return subscribe ? api->SubscribeMarketData(p.data(), static_cast<int>(p.size()))
                         : api->UnSubscribeMarketData(p.data(), static_cast<int>(p.size()));
    }

    // Ticks received for one instrument so far.
    std::size_t Ticks(const std::string& id) {
        std::size_t n = 0;
        for (const Event& e : rec.All("OnRtnDepthMarketData"))
            if (id == e.As<CThostFtdcDepthMarketDataField>().InstrumentID) ++n;
        return n;
    }

    SIMTEST_RSP(OnRspUserLogin, CThostFtdcRspUserLoginField)
    SIMTEST_RSP(OnRspUserLogout, CThostFtdcUserLogoutField)
    SIMTEST_RSP(OnRspSubMarketData, CThostFtdcSpecificInstrumentField)
    SIMTEST_RSP(OnRspUnSubMarketData, CThostFtdcSpecificInstrumentField)
    SIMTEST_RTN(OnRtnDepthMarketData, CThostFtdcDepthMarketDataField)
    void OnFrontConnected() override { rec.Add("OnFrontConnected", nullptr, 0, nullptr, 0, true); }
    void OnFrontDisconnected(int reason) override {
        rec.Add("OnFrontDisconnected", nullptr, 0, nullptr, 0, true, reason);
    }
    void OnRspError(CThostFtdcRspInfoField* i, int id, bool last) override {
        rec.Add("OnRspError", nullptr, 0, i, id, last);
    }

private:
    int requestId_ = 0;
};

#undef SIMTEST_RSP
#undef SIMTEST_RTN
#undef SIMTEST_ERRRTN

}  // namespace SimTest
