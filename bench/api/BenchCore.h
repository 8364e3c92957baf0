// The trading core as the gateway's benchmarks need it: quotes republished from an agent
// of its own, everything else taken and dropped.
#pragma once

#include "api/GatewayCore.h"
#include "dispatcher/DispatcherAgent.h"

class BenchCore final : public Api::IGatewayCore {
public:
    void OnApiOrder(const Dispatcher::CTopic&, const VxDataType::CVxStructOrder&) override {}
    void OnApiTrade(const Dispatcher::CTopic&, const VxDataType::CVxStructTrade&) override {}
    void OnApiQuote(const Dispatcher::CTopic& topic, const VxDataType::CVxStructQuote& quote) override {
        agent.Post(topic, VxDataType::CVxParam(quote));
    }
    void OnExchangeStatus(VxDataType::CVxEnumExchangeType, VxDataType::CVxEnumInstrumentStatus) override {}
    void OnProductStatus(VxDataType::CVxEnumExchangeType, const VxDataType::CVxTypeInstrumentID&,
                         VxDataType::CVxEnumInstrumentStatus) override {}
    void SetExchangeTimeOffset(VxDataType::CVxEnumExchangeType, int) override {}
    void UpdateMarketDataSubscriptions() override {}
    void AddSubscribedInstrument(const VxDataType::CVxTypeInstrumentID&) override {}
    void RemoveSubscribedInstrument(const VxDataType::CVxTypeInstrumentID&) override {}
    void ClearSubscribedInstruments() override {}
    void SetTradingDay(const VxDataType::CVxTypeDateTime&) override {}
    void ReloadDay(bool) override {}
    VxDataType::CVxTypeBrokerID GetBrokerID() const override { return {}; }
    VxDataType::CVxTypeInvestorID GetInvestorID() const override { return {}; }
    void SetBrokerID(const VxDataType::CVxTypeBrokerID&) override {}
    void SetInvestorID(const VxDataType::CVxTypeInvestorID&) override {}
    void ClearRateLists() override {}
    void SetFloatProfitAlgorithm(VxDataType::CVxEnumFloatProfitAlgorithm) override {}
    void SetMarginAlgorithm(VxDataType::CVxEnumMarginAlgorithm) override {}
    void SetAvailIncludeCloseProfit(bool) override {}
    VxDataType::CVxStructAccount& MutableAccount() override { return account; }
    void MarkAccountChanged() override {}
    void PublishRefreshData() override {}
    bool RepriceByRule(VxDataType::CVxStructOrder&) override { return false; }
    VxDataType::CVxOrderUniqueID NewGroupOrderID() override { return {}; }
    void NextOrderIDInGroup(VxDataType::CVxOrderUniqueID&) override {}

    Dispatcher::CDispatcherAgentWindow agent{"CVxCore"};
    VxDataType::CVxStructAccount account;
};

