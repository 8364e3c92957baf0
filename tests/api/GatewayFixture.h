// What the gateway's tests share: a fake trading core that records what the gateway
// hands it, a recording subscriber, and a fixture with a gateway over fake API objects
// that connects and logs in the way the login graphs do.
#pragma once

#include <gtest/gtest.h>

#include <boost/tuple/tuple.hpp>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeApi.h"
#include "api/ApiGateway.h"
#include "api/GatewayCore.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"

namespace ApiTest {

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

struct FakeCore : Api::IGatewayCore {
    struct Handed {
        CTopic topic;
        VxDataType::CVxStructOrder order;
    };
    std::vector<Handed> orders;
    std::vector<std::pair<CTopic, VxDataType::CVxStructTrade>> trades;
    std::vector<std::pair<CTopic, VxDataType::CVxStructQuote>> quotes;
    std::vector<std::pair<int, int>> statuses;  // (exchange, status)
    std::vector<std::string> productStatuses;   // "exchange product status"
    std::map<int, int> offsets;
    std::vector<std::string> log;  // subscription calls in order
    std::set<std::string> subscribed;
    VxDataType::CVxTypeDateTime tradingDay;
    VxDataType::CVxTypeBrokerID broker;
    VxDataType::CVxTypeInvestorID investor;
    int rateClears = 0;
    std::vector<bool> reloads;  // ReloadDay's newDay, in order
    int floatProfit = 0, margin = 0;
    bool closeProfitAvailable = true;
    VxDataType::CVxStructAccount account;
    int accountMarks = 0, refreshes = 0;
    std::uint32_t nextGroup = 1;
    std::map<std::uint32_t, int> sequences;

    void OnApiOrder(const CTopic& topic, const VxDataType::CVxStructOrder& order) override {
        orders.push_back({topic, order});
    }
    void OnApiTrade(const CTopic& topic, const VxDataType::CVxStructTrade& trade) override {
        trades.emplace_back(topic, trade);
    }
    void OnApiQuote(const CTopic& topic, const VxDataType::CVxStructQuote& quote) override {
        quotes.emplace_back(topic, quote);
        if (duringQuote) duringQuote(topic);
    }
    std::function<void(const CTopic&)> duringQuote;  // runs inside each quote's handling
    void OnExchangeStatus(VxDataType::CVxEnumExchangeType exchange, VxDataType::CVxEnumInstrumentStatus status) override {
        statuses.emplace_back(exchange.code, status.code);
    }
    void OnProductStatus(VxDataType::CVxEnumExchangeType exchange, const VxDataType::CVxTypeInstrumentID& product,
                         VxDataType::CVxEnumInstrumentStatus status) override {
        productStatuses.push_back(std::to_string(exchange.code) + " " + product.ToString() + " " + char(status.code));
    }
    void SetExchangeTimeOffset(VxDataType::CVxEnumExchangeType exchange, int seconds) override {
        offsets[exchange.code] = seconds;
    }
    void UpdateMarketDataSubscriptions() override { log.push_back("update"); }
    void AddSubscribedInstrument(const VxDataType::CVxTypeInstrumentID& id) override {
        log.push_back("add " + id.ToString());
        subscribed.insert(id.ToString());
    }
    void RemoveSubscribedInstrument(const VxDataType::CVxTypeInstrumentID& id) override {
        log.push_back("remove " + id.ToString());
        subscribed.erase(id.ToString());
    }
    void ClearSubscribedInstruments() override {
        log.push_back("clear");
        subscribed.clear();
    }
    void SetTradingDay(const VxDataType::CVxTypeDateTime& day) override { tradingDay = day; }
    void ReloadDay(bool newDay) override { reloads.push_back(newDay); }
    VxDataType::CVxTypeBrokerID GetBrokerID() const override { return broker; }
    VxDataType::CVxTypeInvestorID GetInvestorID() const override { return investor; }
    void SetBrokerID(const VxDataType::CVxTypeBrokerID& id) override { broker = id; }
    void SetInvestorID(const VxDataType::CVxTypeInvestorID& id) override { investor = id; }
    void ClearRateLists() override { ++rateClears; }
    void SetFloatProfitAlgorithm(VxDataType::CVxEnumFloatProfitAlgorithm a) override { floatProfit = a.code; }
    void SetMarginAlgorithm(VxDataType::CVxEnumMarginAlgorithm a) override { margin = a.code; }
    void SetAvailIncludeCloseProfit(bool on) override { closeProfitAvailable = on; }
    VxDataType::CVxStructAccount& MutableAccount() override { return account; }
    void MarkAccountChanged() override { ++accountMarks; }
    void PublishRefreshData() override { ++refreshes; }
    // The quote's price now of an insert priced by a rule, when the test sets one.
    std::optional<double> quotedPrice;
    bool RepriceByRule(VxDataType::CVxStructOrder& order) override {
        if (!order.Price.IsQuoteRule() || !quotedPrice) return false;
        order.Price.price.value = *quotedPrice;
        return true;
    }
    // The order manager's numbering: a new group hands out sequence 1 and counts on from 2.
    VxDataType::CVxOrderUniqueID NewGroupOrderID() override {
        const std::uint32_t group = nextGroup++;
        sequences[group] = 2;
        return VxDataType::CVxOrderUniqueID::FromGroup(group, 1);
    }
    void NextOrderIDInGroup(VxDataType::CVxOrderUniqueID& id) override {
        const std::uint32_t group = id.GetGroup();
        if (!sequences.count(group)) sequences[group] = static_cast<int>(id.GetSequence());
        const int sequence = ++sequences[group];
        id = VxDataType::CVxOrderUniqueID::FromGroup(group, static_cast<std::uint32_t>(sequence));
    }
};

// Records every delivery of its subscriptions.
struct Recorder : Dispatcher::CDispatcherAgentWindow {
    struct Got {
        CTopic topic;
        CVxParam param;
    };
    Recorder() : CDispatcherAgentWindow("Recorder") {}
    void Listen(const CTopic& topic) {
        Subscribe<void(const CTopic&, const CVxParam&)>(
            topic, [this](const CTopic& t, const CVxParam& p) { got.push_back({t, p}); });
    }
    // Deliveries whose topic holds the item (key, value).
    std::vector<Got> With(const std::string& key, const std::string& value, int number = 0) const {
        std::vector<Got> out;
        for (const Got& g : got)
            if (g.topic.items().count(Item(key, value, number))) out.push_back(g);
        return out;
    }
    std::vector<Got> got;
};

// The gateway over fake API objects, a fake core, and a recorder of everything the
// gateway publishes.
class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        gateway = std::make_unique<CThostApiGateway>(&core, &factory);
    }
    void TearDown() override {
        gateway.reset();
        Platform::PumpMessages();
    }

    // Subscribes the recorder to the answer ("CThostApiGateway", name) and its error.
    void Listen(const std::string& name) {
        recorder.Listen(CTopic(Item("CThostApiGateway", name)));
        ListenError(name);
    }
    // Only the error: for the error names of requests, whose answer item is the request.
    void ListenError(const std::string& name) { recorder.Listen(CTopic(Item("CThostApiGatewayError", name))); }
    // Sends a request topic from an asker carrying ("ReqID", "", reqId).
    void Request(const std::string& name, const CVxParam& param = CVxParam(), int reqId = 30001) {
        asker.Send(Dispatcher::set_of(Item("CThostApiGateway", name), Item("ReqID", "", reqId)), param);
    }
    // Every callback run and every record and publication handled.
    void Settle() {
        for (int round = 0; round < 3; ++round) {
            if (FakeTraderApi* t = factory.Trader()) t->Flush();
            if (FakeMdApi* m = factory.Md()) m->Flush();
            Platform::PumpUntil([this] { return gateway->PendingRecords() == 0; }, std::chrono::seconds(5));
            Platform::PumpMessages();
        }
    }
    void Trader(std::function<void(TradeApi::CThostFtdcTraderSpi&)> f) {
        ASSERT_NE(factory.Trader(), nullptr);
        factory.Trader()->Callback(std::move(f));
    }
    void Md(std::function<void(TradeApi::CThostFtdcMdSpi&)> f) {
        ASSERT_NE(factory.Md(), nullptr);
        factory.Md()->Callback(std::move(f));
    }
    ApiJournal& TraderJournal() { return *factory.traderJournals.back(); }
    ApiJournal& MdJournal() { return *factory.mdJournals.back(); }

    // ReqConnect with one front each; both fronts connect.
    void Connect() {
        Request("ReqConnect", CVxParam(boost::make_tuple(std::vector<std::string>{"tcp://127.0.0.1:41205"},
                                                          std::vector<std::string>{"tcp://127.0.0.1:41213"})));
        Trader([](auto& spi) { spi.OnFrontConnected(); });
        Md([](auto& spi) { spi.OnFrontConnected(); });
        Settle();
    }
    // A successful trading login of the given session.
    void Login(int session = 7, int front = 1, const char* tradingDay = "20240105") {
        gateway->SetLoginInfo("9999", "00001", "secret", "");
        Request("ReqUserLogin");
        const int id = TraderJournal().Last("ReqUserLogin").requestId;
        Trader([=](auto& spi) {
            TradeApi::CThostFtdcRspUserLoginField f{};
            std::strcpy(f.TradingDay, tradingDay);
            f.SessionID = session;
            f.FrontID = front;
            std::strcpy(f.SHFETime, "--:--:--");
            std::strcpy(f.DCETime, "--:--:--");
            std::strcpy(f.CZCETime, "--:--:--");
            std::strcpy(f.FFEXTime, "--:--:--");
            TradeApi::CThostFtdcRspInfoField info{};
            spi.OnRspUserLogin(&f, &info, id, true);
        });
        Settle();
    }

    FakeApiFactory factory;
    FakeCore core;
    Recorder recorder;
    Dispatcher::CDispatcherAgentWindow asker{"Asker"};
    std::unique_ptr<CThostApiGateway> gateway;
};

// The message of an error delivery.
inline VxDataType::CVxTypeMsg MessageOf(const Recorder::Got& got) {
    const auto* msg = got.param.get<VxDataType::CVxTypeMsg>();
    return msg ? *msg : VxDataType::CVxTypeMsg("(no message)", -999);
}

inline TradeApi::CThostFtdcRspInfoField RspInfo(int id, const char* gbkMessage = "") {
    TradeApi::CThostFtdcRspInfoField info{};
    info.ErrorID = id;
    std::strncpy(info.ErrorMsg, gbkMessage, sizeof info.ErrorMsg - 1);
    return info;
}

}  // namespace ApiTest
