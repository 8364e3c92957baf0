// The trading core: the one data centre of the process, with its dispatcher agent
// "CVxCore", the trading-API gateway it owns, the queue of returns held back during the
// start-up snapshot, the exchange clock and statuses, and the market-data subscriptions.
// Other parts of the program reach it through its services (sent synchronously, with
// out-arguments):
//   ("CORE_MARKETDATA", "SubscribeQuoteSingle" | "SubscribeQuoteSet" | "SubscribeQuoteVector"
//    | "GetExchangeTime", 0x80000000),
//   ("CORE_DATA", "GetInstruemntListPtr" | "GetDefaultVolume" | "GetAccount" | "GetInstrumentPtr"
//    | "GetQuotePtr" | "GetExchangeStatus", 0x80000000),
//   ("CORE_TRADING", "CreateOrderGroup" | "CreateOrder" | "ReqOrderAction" | "ReqOrderActionInTurn",
//    0x80000000),
// and through what it publishes: ("GUI_REFRESHDATA", "Account" | "Order" | "Quote" | "Trade" |
// "Position" | "PositionDetail" | "PositionCombine" | "Instruments" | "ALL_INITED", 0x80000000)
// (the changed records as a std::set of pointers; the quotes, thousands at a session's
// open, as a std::vector of pointers in the same address order),
// ("CORE_MSG", "OnExchangeTime" | "OnExchangeStatus" | "OnProductStatus" | "OnTrade" | "UpdateCFFEXStat", 1),
// ("CORE_MARKETDATA", "OnQuote", 1), ("CORE_TRADING", <group notification>, 1) and the
// gateway's return topics it passes on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/GatewayCore.h"
#include "core/DataCenter.h"

class CThostApiGateway;
class CPendingUpdateQueue;

namespace Api {
class IApiFactory;
}

namespace Dispatcher {
class CDispatcherAgentWindow;
}

class CVxCore : public CVxDataCenter, public Api::IGatewayCore {
public:
    // The process-wide core; the first call constructs it with the linked trading API
    // and the cache file of the user folder.
    static CVxCore& GetInstance();
    // Constructs the process-wide core with API objects of the given factory and the
    // given cache file (empty: none) unless it exists already.
    static CVxCore& CreateInstance(Api::IApiFactory* factory, const std::string& cachePath);
    static bool HasInstance();
    // Destroys the core: the application shell calls it at shutdown, after saving the
    // cache file, while windows can still be destroyed.
    static void Shutdown();

    CThostApiGateway* GetGateway() const { return m_pGateway.get(); }

    // ---- Returns from the gateway (held back until all-inited).

    // Stored, then the topic is sent with the stored order, then the refresh published.
    void OnApiOrder(const Dispatcher::CTopic& topic, const VxDataType::CVxStructOrder& order) override;
    // Applied, the topic posted with the trade, quotes subscribed for new positions,
    // the refresh published.
    void OnApiTrade(const Dispatcher::CTopic& topic, const VxDataType::CVxStructTrade& trade) override;
    // Applied and the topic posted; the refresh is published by a message the core posts
    // itself, after the messages queued before it (one refresh for a burst of quotes).
    void OnApiQuote(const Dispatcher::CTopic& topic, const VxDataType::CVxStructQuote& quote) override;

    // ---- Start-up.

    // The login snapshot (a start-of-day picture); refused, with a log line, once the
    // core is all-inited.
    void ApplySnapshot(const std::vector<Quote>& quotes, const Account& account, const std::vector<Detail>& details);
    // The same with the quotes in blocks (the login's answer); each block is emptied once
    // loaded.
    void ApplySnapshotInBlocks(const VxDataType::CVxQuoteBlocks& quotes, const Account& account,
                               const std::vector<Detail>& details);
    // Replays the held-back returns, subscribes quotes for the positions, publishes the
    // instrument list, every change, and "ALL_INITED".
    void SetAllInited();
    bool IsAllInited() const { return m_bAllInited; }
    // Whether a first snapshot was loaded in this run (the core stays so across a reload).
    bool WasAllInited() const { return m_bWasAllInited; }
    // The loaded day goes (ClearDay) with the returns held for it, returns are held back
    // again, and the views are told with ("GUI_REFRESHDATA", "NewTradingDay") carrying the
    // trading day, which they empty themselves on; the trader is told in the log. The
    // log-in graphs load the day again.
    void ReloadDay(bool newDay) override;
    // Sends each non-empty changed set on "GUI_REFRESHDATA" and clears them (not while a
    // quote from the feed is being applied).
    void PublishRefreshData() override;

    // ---- Orders.

    // The one way an order request leaves the terminal: prepares and stores the order
    // and hands an insert (1) or a cancel (2) to the gateway. An insert whose price does
    // not resolve or is off the instrument's tick, or whose volume is not a whole number
    // of lots, is refused instead, its
    // refusal returned to the requester as a rejection. `inTurn` ("ReqOrderActionInTurn":
    // a request the terminal makes on its own) waits for its turn within the API's flow
    // control instead of being refused for the pace. Returns the stored order.
    Order* ReqOrderAction(const Dispatcher::CTopic& requester, const Order* order,
                          VxDataType::CVxEnumOrderAction action, bool inTurn = false);
    bool RepriceByRule(VxDataType::CVxStructOrder& order) override;

    // ---- Exchange clock and statuses.

    void SetExchangeTimeOffset(VxDataType::CVxEnumExchangeType exchange, int seconds) override;
    void OnExchangeStatus(VxDataType::CVxEnumExchangeType exchange,
                          VxDataType::CVxEnumInstrumentStatus status) override;
    // Kept until its exchange's next return, which speaks for the product again.
    void OnProductStatus(VxDataType::CVxEnumExchangeType exchange, const VxDataType::CVxTypeInstrumentID& product,
                         VxDataType::CVxEnumInstrumentStatus status) override;
    // Posts the four exchange times and re-arms itself for half a second later.
    void PublishExchangeTime();
    // Now plus the exchange's offset into out's seconds; exchanges outside 1..4 leave it.
    void GetExchangeTime(VxDataType::CVxEnumExchangeType exchange, VxDataType::CVxTypeDateTime* out);
    // The last status of exchange 1..4; any other exchange leaves out as it is.
    void GetExchangeStatus(VxDataType::CVxEnumExchangeType exchange, VxDataType::CVxEnumInstrumentStatus* out) const;

    // ---- Market-data subscriptions.

    // Replaces a subscriber's wished instruments and reconciles.
    template <class Ids>
    void SubscribeQuotes(const std::string& subscriber, const Ids& ids) {
        m_QuoteSubscribers[subscriber] = InstrumentSet(ids.begin(), ids.end());
        m_WantedStale = true;
        m_InSync = false;
        UpdateMarketDataSubscriptions();
    }
    // Asks the front for the wished instruments it has not confirmed and drops the
    // confirmed ones nobody wishes (a combination brings its legs).
    void UpdateMarketDataSubscriptions() override;
    void AddSubscribedInstrument(const InstrumentID& id) override {
        m_SubscribedInstruments.insert(id);
        m_InSync = false;
    }
    void RemoveSubscribedInstrument(const InstrumentID& id) override {
        m_SubscribedInstruments.erase(id);
        m_InSync = false;
    }
    void ClearSubscribedInstruments() override {
        m_SubscribedInstruments.clear();
        m_InSync = false;
    }
    // The subscriber "POSITION" wishes the instruments of the open positions.
    void RefreshPositionSubscriber();
    // Kept in the byte-wise order of the ids (that of std::less), compared word by word.
    using InstrumentSet = std::set<InstrumentID, CInstrumentIDLess>;
    const InstrumentSet& SubscribedInstruments() const { return m_SubscribedInstruments; }
    const std::map<std::string, InstrumentSet>& QuoteSubscribers() const { return m_QuoteSubscribers; }

    // ---- The rest of the gateway's view of the storage and the order manager.

    void SetTradingDay(const VxDataType::CVxTypeDateTime& day) override { CCoreStorage::SetTradingDay(day); }
    VxDataType::CVxTypeBrokerID GetBrokerID() const override { return CCoreStorage::GetBrokerID(); }
    VxDataType::CVxTypeInvestorID GetInvestorID() const override { return CCoreStorage::GetInvestorID(); }
    void SetBrokerID(const VxDataType::CVxTypeBrokerID& id) override { CCoreStorage::SetBrokerID(id); }
    void SetInvestorID(const VxDataType::CVxTypeInvestorID& id) override { CCoreStorage::SetInvestorID(id); }
    void ClearRateLists() override { CCoreStorage::ClearRateLists(); }
    void SetFloatProfitAlgorithm(VxDataType::CVxEnumFloatProfitAlgorithm algorithm) override {
        CCoreStorage::SetFloatProfitAlgorithm(algorithm);
    }
    void SetMarginAlgorithm(VxDataType::CVxEnumMarginAlgorithm algorithm) override {
        CCoreStorage::SetMarginAlgorithm(algorithm);
    }
    void SetAvailIncludeCloseProfit(bool on) override { CCoreStorage::SetAvailIncludeCloseProfit(on); }
    Account& MutableAccount() override { return CCoreStorage::MutableAccount(); }
    void MarkAccountChanged() override { CCoreStorage::MarkAccountChanged(); }
    VxDataType::CVxOrderUniqueID NewGroupOrderID() override { return COrderManager::NewGroupOrderID(); }
    void NextOrderIDInGroup(VxDataType::CVxOrderUniqueID& id) override { COrderManager::NextOrderIDInGroup(id); }

private:
    // Loads a snapshot by `load` (refused once all-inited) and publishes it.
    void LoadAndPublishSnapshot(const std::function<void()>& load);
    CVxCore(Api::IApiFactory* factory, const std::string& cachePath);
    ~CVxCore() override;
    CVxCore(const CVxCore&) = delete;
    CVxCore& operator=(const CVxCore&) = delete;

    // Subscribes the thirteen services and starts the exchange clock.
    void RegisterServices();

    bool m_bAllInited = false;
    bool m_bWasAllInited = false;
    // Quotes are being applied (one from the feed, or the snapshot's): their changes
    // wait for one publication.
    bool m_bHoldingRefresh = false;
    // The core's own refresh topic is posted and not yet delivered.
    bool m_bRefreshPosted = false;
    std::unique_ptr<Dispatcher::CDispatcherAgentWindow> m_pAgent;
    std::unique_ptr<CThostApiGateway> m_pGateway;
    std::unique_ptr<CPendingUpdateQueue> m_pQueue;
    // By exchange number 1..4 (SHFE, DCE, CZCE, CFFEX); index 0 of the clock records is
    // the local time of the last tick or query.
    int m_ExchangeTimeOffsets[5] = {0, 0, 0, 0, 0};
    VxDataType::CVxEnumInstrumentStatus m_ExchangeStatuses[5];
    // The products whose own status the last returns told apart from their exchange's.
    std::map<std::string, VxDataType::CVxStructInstrumentStatus> m_ProductStatuses;
    VxDataType::CVxTypeDateTime m_ClockRecords[5];
    std::map<std::string, InstrumentSet> m_QuoteSubscribers;
    InstrumentSet m_SubscribedInstruments;
    // The union of the wishes with the combinations' legs, rebuilt when a wish or the
    // instrument list changed.
    InstrumentSet m_Wanted;
    bool m_WantedStale = true;
    unsigned m_WantedGeneration = 0;
    // The last reconcile found the front subscribed to exactly what is wanted, and
    // neither side changed since: the next one has nothing to ask.
    bool m_InSync = false;
    // The held instruments as RefreshPositionSubscriber last saw them.
    std::vector<InstrumentID> m_Held;
    unsigned m_HeldSeen = 0;
    bool m_HeldKnown = false;
};
