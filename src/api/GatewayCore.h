// What the gateway needs of the trading core, which implements this interface: the
// returns and quotes it hands over, the exchange clock and status, the confirmed
// market-data subscriptions, the login data of the storage, the broker's rules, the
// account's API-given values, the refresh publication and local order ids for orders
// that other terminals placed. Every call comes on the GUI thread.
#pragma once

#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "dispatcher/Topic.h"

namespace Api {

class IGatewayCore {
public:
    virtual ~IGatewayCore() = default;

    // A return, with the topic under which the core republishes it from its own agent
    // (the topic already holds the gateway's callback item and the asker's items).
    virtual void OnApiOrder(const Dispatcher::CTopic& topic, const VxDataType::CVxStructOrder& order) = 0;
    virtual void OnApiTrade(const Dispatcher::CTopic& topic, const VxDataType::CVxStructTrade& trade) = 0;
    virtual void OnApiQuote(const Dispatcher::CTopic& topic, const VxDataType::CVxStructQuote& quote) = 0;

    // Exchange status and clock. A status return naming a product tells that product's own
    // status, which differs from its exchange's (a product without a night session).
    virtual void OnExchangeStatus(VxDataType::CVxEnumExchangeType exchange,
                                  VxDataType::CVxEnumInstrumentStatus status) = 0;
    virtual void OnProductStatus(VxDataType::CVxEnumExchangeType exchange, const VxDataType::CVxTypeInstrumentID& product,
                                 VxDataType::CVxEnumInstrumentStatus status) = 0;
    virtual void SetExchangeTimeOffset(VxDataType::CVxEnumExchangeType exchange, int seconds) = 0;

    // Market-data subscriptions the front confirmed, and the reconcile of what is wanted.
    virtual void UpdateMarketDataSubscriptions() = 0;
    virtual void AddSubscribedInstrument(const VxDataType::CVxTypeInstrumentID& id) = 0;
    virtual void RemoveSubscribedInstrument(const VxDataType::CVxTypeInstrumentID& id) = 0;
    virtual void ClearSubscribedInstruments() = 0;

    // The storage's login data and broker rules.
    virtual void SetTradingDay(const VxDataType::CVxTypeDateTime& day) = 0;
    virtual VxDataType::CVxTypeBrokerID GetBrokerID() const = 0;
    virtual VxDataType::CVxTypeInvestorID GetInvestorID() const = 0;
    virtual void SetBrokerID(const VxDataType::CVxTypeBrokerID& id) = 0;
    virtual void SetInvestorID(const VxDataType::CVxTypeInvestorID& id) = 0;
    virtual void ClearRateLists() = 0;
    virtual void SetFloatProfitAlgorithm(VxDataType::CVxEnumFloatProfitAlgorithm algorithm) = 0;
    virtual void SetMarginAlgorithm(VxDataType::CVxEnumMarginAlgorithm algorithm) = 0;
    virtual void SetAvailIncludeCloseProfit(bool on) = 0;
    // A trading log-in reported another trading day than the one loaded (`newDay`), or
    // came for another account: the loaded day goes and the core waits for a fresh
    // start-up snapshot, as at the first log-in. Nothing happens before a first snapshot.
    virtual void ReloadDay(bool newDay) = 0;

    // The stored account, written field by field; the writer marks it changed.
    virtual VxDataType::CVxStructAccount& MutableAccount() = 0;
    virtual void MarkAccountChanged() = 0;
    // Publishes what changed since the last publication, synchronously.
    virtual void PublishRefreshData() = 0;

    // An insert whose price a rule takes from the quote (CVxDescriptorPrice::IsQuoteRule)
    // gets the price the rule gives from the quote now, within the day's limits and on the
    // instrument's tick; false, the order unchanged, for another price or when the quote
    // gives no such price.
    virtual bool RepriceByRule(VxDataType::CVxStructOrder& order) = 0;

    // Order manager: a fresh group's first id, and the next id in an id's group.
    virtual VxDataType::CVxOrderUniqueID NewGroupOrderID() = 0;
    virtual void NextOrderIDInGroup(VxDataType::CVxOrderUniqueID& id) = 0;
};

}  // namespace Api
