// A market-data API object for the core's tests that records the subscriptions it is
// asked for, and a factory that gives it to the gateway (and no trader API object).
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiFactory.h"
#include "tradeapi/TradeApi.h"

namespace CoreTest {

// What the market-data objects were asked: ("sub" | "unsub", instrument ids).
struct MdJournal {
    using Request = std::pair<std::string, std::set<std::string>>;

    void Add(const char* what, char* ids[], int count) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.emplace_back(what, std::set<std::string>(ids, ids + count));
    }
    std::vector<Request> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(requests, {});
    }

    std::mutex mutex;
    std::vector<Request> requests;
};

class FakeMdApi final : public TradeApi::CThostFtdcMdApi {
public:
    explicit FakeMdApi(std::shared_ptr<MdJournal> journal) : journal_(std::move(journal)) {}
    void Release() override { delete this; }
    void Init() override {}
    int Join() override { return 0; }
    const char* GetTradingDay() override { return "20240603"; }
    void RegisterFront(char*) override {}
    void RegisterSpi(TradeApi::CThostFtdcMdSpi*) override {}
    int SubscribeMarketData(char* ids[], int count) override {
        journal_->Add("sub", ids, count);
        return 0;
    }
    int UnSubscribeMarketData(char* ids[], int count) override {
        journal_->Add("unsub", ids, count);
        return 0;
    }
    int ReqUserLogin(TradeApi::CThostFtdcReqUserLoginField*, int) override { return 0; }
    int ReqUserLogout(TradeApi::CThostFtdcUserLogoutField*, int) override { return 0; }

private:
    std::shared_ptr<MdJournal> journal_;
};

class FakeMdFactory : public Api::IApiFactory {
public:
    TradeApi::CThostFtdcTraderApi* CreateTraderApi(const std::string&, bool) override { return nullptr; }
    TradeApi::CThostFtdcMdApi* CreateMdApi(const std::string&, bool, bool) override { return new FakeMdApi(journal); }

    std::shared_ptr<MdJournal> journal = std::make_shared<MdJournal>();
};

}  // namespace CoreTest
