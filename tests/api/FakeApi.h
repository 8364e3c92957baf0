// Fake trader and market-data API objects for the gateway's tests: they record every
// call the gateway makes (with a copy of each request field), answer each request with
// a result the test chose, and run the test's callbacks on a thread of their own, as a
// real API does. The factory keeps each object's journal after the object is released.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/ApiFactory.h"
#include "tradeapi/TradeApi.h"

namespace ApiTest {

struct ApiCall {
    std::string name;
    int requestId = 0;
    std::string field;  // the request field's bytes, or the text argument of a set-up call

    template <class T>
    T As() const {
        T value{};
        std::memcpy(&value, field.data(), std::min(sizeof value, field.size()));
        return value;
    }
};

// What one API object was asked, kept after its release.
struct ApiJournal {
    std::string flowPath;
    bool udp = false;
    bool useLibrary = false;  // asked for from the alternative API library
    std::atomic<bool> released{false};
    // The result each request returns, by request name (0 when not listed).
    std::map<std::string, int> results;

    void Add(ApiCall call);
    std::vector<ApiCall> Calls() const;
    std::vector<std::string> Names() const;
    // The last call of that name, or an empty call.
    ApiCall Last(const std::string& name) const;
    int Count(const std::string& name) const;
    int ResultOf(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::vector<ApiCall> calls_;
};

// Runs tasks one after another on a thread of its own.
class CallbackThread {
public:
    CallbackThread();
    ~CallbackThread();
    void Post(std::function<void()> task);
    // Waits until every task posted so far has run.
    void Flush();
    // Drops what has not run and ends the thread.
    void Stop();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

class FakeTraderApi final : public TradeApi::CThostFtdcTraderApi {
public:
    explicit FakeTraderApi(std::shared_ptr<ApiJournal> journal) : journal_(std::move(journal)) {}

    // Runs f with the registered handler on the callback thread.
    void Callback(std::function<void(TradeApi::CThostFtdcTraderSpi&)> f);
    void Flush() { thread_.Flush(); }
    ApiJournal& Journal() { return *journal_; }

    void Release() override;
    void Init() override { journal_->Add({"Init", 0, {}}); }
    int Join() override { return 0; }
    const char* GetTradingDay() override { return ""; }
    void RegisterFront(char* address) override { journal_->Add({"RegisterFront", 0, address}); }
    void RegisterSpi(TradeApi::CThostFtdcTraderSpi* spi) override { spi_ = spi; }
    void SubscribePrivateTopic(int type) override {
        journal_->Add({"SubscribePrivateTopic", type, {}});
    }
    void SubscribePublicTopic(int type) override { journal_->Add({"SubscribePublicTopic", type, {}}); }
    void SetFlowPath(const char* path) override { journal_->Add({"SetFlowPath", 0, path}); }

#define FAKE_REQUEST(NAME, T) \
    int NAME(TradeApi::T* field, int requestId) override { return Request(#NAME, field, requestId); }
    FAKE_REQUEST(ReqAuthenticate, CThostFtdcReqAuthenticateField)
    FAKE_REQUEST(ReqUserLogin, CThostFtdcReqUserLoginField)
    FAKE_REQUEST(ReqUserLogout, CThostFtdcUserLogoutField)
    FAKE_REQUEST(ReqUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
    FAKE_REQUEST(ReqTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField)
    FAKE_REQUEST(ReqOrderInsert, CThostFtdcInputOrderField)
    FAKE_REQUEST(ReqOrderAction, CThostFtdcInputOrderActionField)
    FAKE_REQUEST(ReqQueryMaxOrderVolume, CThostFtdcQueryMaxOrderVolumeField)
    FAKE_REQUEST(ReqSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
    FAKE_REQUEST(ReqQryOrder, CThostFtdcQryOrderField)
    FAKE_REQUEST(ReqQryTrade, CThostFtdcQryTradeField)
    FAKE_REQUEST(ReqQryInvestorPosition, CThostFtdcQryInvestorPositionField)
    FAKE_REQUEST(ReqQryTradingAccount, CThostFtdcQryTradingAccountField)
    FAKE_REQUEST(ReqQryInvestor, CThostFtdcQryInvestorField)
    FAKE_REQUEST(ReqQryInstrumentMarginRate, CThostFtdcQryInstrumentMarginRateField)
    FAKE_REQUEST(ReqQryInstrumentCommissionRate, CThostFtdcQryInstrumentCommissionRateField)
    FAKE_REQUEST(ReqQryInstrument, CThostFtdcQryInstrumentField)
    FAKE_REQUEST(ReqQryDepthMarketData, CThostFtdcQryDepthMarketDataField)
    FAKE_REQUEST(ReqQrySettlementInfo, CThostFtdcQrySettlementInfoField)
    FAKE_REQUEST(ReqQryNotice, CThostFtdcQryNoticeField)
    FAKE_REQUEST(ReqQrySettlementInfoConfirm, CThostFtdcQrySettlementInfoConfirmField)
    FAKE_REQUEST(ReqQryCFMMCTradingAccountKey, CThostFtdcQryCFMMCTradingAccountKeyField)
    FAKE_REQUEST(ReqQryTransferSerial, CThostFtdcQryTransferSerialField)
    FAKE_REQUEST(ReqQryAccountregister, CThostFtdcQryAccountregisterField)
    FAKE_REQUEST(ReqQryContractBank, CThostFtdcQryContractBankField)
    FAKE_REQUEST(ReqQryTradingNotice, CThostFtdcQryTradingNoticeField)
    FAKE_REQUEST(ReqQryBrokerTradingParams, CThostFtdcQryBrokerTradingParamsField)
    FAKE_REQUEST(ReqFromBankToFutureByFuture, CThostFtdcReqTransferField)
    FAKE_REQUEST(ReqFromFutureToBankByFuture, CThostFtdcReqTransferField)
    FAKE_REQUEST(ReqQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField)
    FAKE_REQUEST(ReqQryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField)
    FAKE_REQUEST(ReqQryInvestorPositionCombineDetail, CThostFtdcQryInvestorPositionCombineDetailField)
    FAKE_REQUEST(ReqQueryInvestorOpenPosition, CThostFtdcQryInvestorOpenPositionField)
    FAKE_REQUEST(ReqQueryInvestorOpenCombinePosition, CThostFtdcQryInvestorOpenCombinePositionField)
#undef FAKE_REQUEST

private:
    ~FakeTraderApi() override = default;
    template <class T>
    int Request(const char* name, T* field, int requestId) {
        journal_->Add({name, requestId, std::string(reinterpret_cast<const char*>(field), sizeof *field)});
        return journal_->ResultOf(name);
    }

    std::shared_ptr<ApiJournal> journal_;
    std::atomic<TradeApi::CThostFtdcTraderSpi*> spi_{nullptr};
    CallbackThread thread_;
};

class FakeMdApi final : public TradeApi::CThostFtdcMdApi {
public:
    explicit FakeMdApi(std::shared_ptr<ApiJournal> journal) : journal_(std::move(journal)) {}

    void Callback(std::function<void(TradeApi::CThostFtdcMdSpi&)> f);
    void Flush() { thread_.Flush(); }
    ApiJournal& Journal() { return *journal_; }

    void Release() override;
    void Init() override { journal_->Add({"Init", 0, {}}); }
    int Join() override { return 0; }
    const char* GetTradingDay() override { return ""; }
    void RegisterFront(char* address) override { journal_->Add({"RegisterFront", 0, address}); }
    void RegisterSpi(TradeApi::CThostFtdcMdSpi* spi) override { spi_ = spi; }
    // The ids as one text, joined by ','.
    int SubscribeMarketData(char* ids[], int count) override { return Instruments("SubscribeMarketData", ids, count); }
    int UnSubscribeMarketData(char* ids[], int count) override {
        return Instruments("UnSubscribeMarketData", ids, count);
    }
    int ReqUserLogin(TradeApi::CThostFtdcReqUserLoginField* field, int requestId) override {
        journal_->Add({"ReqUserLogin", requestId, std::string(reinterpret_cast<const char*>(field), sizeof *field)});
        return journal_->ResultOf("ReqUserLogin");
    }
    int ReqUserLogout(TradeApi::CThostFtdcUserLogoutField*, int) override { return 0; }

private:
    ~FakeMdApi() override = default;
    int Instruments(const char* name, char* ids[], int count);

    std::shared_ptr<ApiJournal> journal_;
    std::atomic<TradeApi::CThostFtdcMdSpi*> spi_{nullptr};
    CallbackThread thread_;
};

// Makes fake objects and keeps their journals; Trader() and Md() are the objects made
// last, or null once released.
class FakeApiFactory : public Api::IApiFactory {
public:
    TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string& flowPath, bool useLibrary) override;
    TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string& flowPath, bool udp, bool useLibrary) override;

    FakeTraderApi* Trader();
    FakeMdApi* Md();
    std::vector<std::shared_ptr<ApiJournal>> traderJournals;
    std::vector<std::shared_ptr<ApiJournal>> mdJournals;
    // The result each new object's requests return, by name.
    std::map<std::string, int> results;
    bool refuseTrader = false;  // the creator gives no trader object

private:
    std::mutex mutex_;
    FakeTraderApi* trader_ = nullptr;
    FakeMdApi* md_ = nullptr;
};

}  // namespace ApiTest
