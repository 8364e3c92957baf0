// The data centre: the trading core's model of the account. It is the core storage and
// the order manager, owns the algorithm registry and the day's trading counters, takes
// in every order return, trade return and quote, loads the login snapshot, applies rate
// changes, keeps the instrument and rate cache file, and answers the order-preparation
// questions of the order entry. The core singleton (CVxCore) derives from it and
// publishes what changed.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/AlgorithmRegistry.h"
#include "core/CoreStorage.h"
#include "core/OrderManager.h"
#include "datatype/VxDescriptors.h"
#include "datatype/VxQuoteBlocks.h"
#include "dispatcher/Topic.h"

// The day's counters the trading limits are checked against.
struct CTradingDayStat {
    VxDataType::CVxTypeVolume m_OpenVolume{0.0};  // opened volume
    int m_OpenCount = 0;                          // opening orders that traded
    int m_CancelCount = 0;                        // orders cancelled
};

class CVxDataCenter : public CCoreStorage, public COrderManager {
public:
    using Descriptor = VxDataType::CVxDescriptorPrice;

    // Reads the cache file at `cachePath` (nothing when it is empty).
    explicit CVxDataCenter(const std::string& cachePath);
    virtual ~CVxDataCenter();

    // Publishes the records changed since the last publication.
    virtual void PublishRefreshData() = 0;

    // ---- Returns and quotes.

    // Stores an order return (or the program's own request) through its algorithm and
    // routes the change to the order groups; counts openings and cancellations. Null
    // when no algorithm takes the order's kind of instrument.
    Order* OnOrder(const Order& order);
    // Applies a new trade (a repeated one changes nothing): commission, details,
    // positions, the traded volume of its order; posts ("CORE_MSG", "OnTrade", 1).
    void OnTrade(const Trade& trade);
    // Stores a quote (or, for a combination, feeds its exchange book into the quote made
    // from its legs), revalues the instrument's positions when the last price moved, and
    // posts ("CORE_MARKETDATA", "OnQuote", 1) for it and every combination quote it
    // changed.
    void OnQuote(const Quote& quote);
    // Replaces the account, positions, details and combined positions by the login
    // snapshot (a start-of-day picture: the account's day totals start from zero).
    void LoadSnapshot(const std::vector<Quote>& quotes, const Account& account, const std::vector<Detail>& details);
    // The same with the quotes in blocks, in order; each block is emptied once loaded.
    void LoadSnapshotInBlocks(const VxDataType::CVxQuoteBlocks& quotes, const Account& account,
                              const std::vector<Detail>& details);
    // Lets the loaded day go before another is loaded: its orders, trades and positions
    // (ClearDayRecords), the day's counters, and the rates (asked again for the new day).
    void ClearDay();
    // Any daily limit of the settings reached (volume and count from half of them).
    bool IsTradingLimitReached() const;

    // The combination quote C made from its legs' quotes and merged with the exchange's
    // own book of the combination; stored and returned.
    Quote* SynthesizeCombinationQuote(Quote combination, const Quote& leg1, const Quote& leg2);

    // ---- Rate changes: the changed rates are stored and everything priced with them is
    // revalued; the caller publishes.

    void ApplyMarginRates(const std::vector<MarginRate>& rates);
    void ApplyCommissionRates(const std::vector<CommissionRate>& rates);
    // Brings up to date which figures were worked out without some rate they need (the
    // account's, the positions' and the details' marks, RatesAwaited.cpp), marking what
    // changed; a test and nothing more unless records or rates changed since.
    void MarkFiguresAwaitingRates();

    // ---- The cache file of the login identity, instruments and rates.

    // False (with a log line) when the file cannot be written.
    bool SaveCache(const std::string& path) const;

    // ---- Order preparation (read only).

    // The price of a price descriptor for the instrument and direction; false, leaving
    // it unchanged, when the kind takes no price from the quote or no valid price is known.
    bool ResolvePriceDescriptor(Descriptor& price, const InstrumentID& id, VxDataType::CVxEnumDirection direction);
    // Price type, time condition and price of an order from its descriptor: a limit order
    // for every kind but market; a market order is sent as a limit order at the limit
    // price on exchanges without market orders when the settings ask for it.
    bool PrepareOrderPrice(VxDataType::CVxEnumOrderPriceType& priceType,
                           VxDataType::CVxEnumOrderTimeConditionType& timeCondition, const InstrumentID& id,
                           VxDataType::CVxEnumDirection direction, Descriptor& price);
    bool ResolveVolumeDescriptor(VxDataType::CVxDescriptorVolume& volume, const InstrumentID& id);
    // The default order volume of the settings' product entries (the instrument's own
    // entry first, else the last entry of its product); 1 without one.
    VxDataType::CVxTypeVolume LookupDefaultVolume(const InstrumentID& id) const;
    // The offset an order of the instrument goes out with, as its exchange takes it: only
    // SHFE keeps today's and earlier positions apart (平今, 平昨); the other exchanges
    // take any close as 平仓 and choose the lots by their own close order.
    VxDataType::CVxEnumOffsetFlag ExchangeOffset(const Instrument& instrument,
                                                 VxDataType::CVxEnumOffsetFlag offset) const;
    // What an order of the instrument, direction and offset mode (0 open, 1 close,
    // 3 close today, 5 automatic; a close as the exchange takes it) could close today,
    // close, and open with the available money at the price: margin and commission of
    // each lot, at most the exchange's largest limit order. useTotals takes the closable
    // volumes without the working close orders deducted.
    bool GetOrderableVolumes(const InstrumentID& id, VxDataType::CVxEnumDirection direction, int mode,
                             bool useTotals, VxDataType::CVxEnumHedgeFlag hedge, const VxDataType::CVxTypePrice& price,
                             VxDataType::CVxTypeVolume& closeToday, VxDataType::CVxTypeVolume& close,
                             VxDataType::CVxTypeVolume& open);
    // The largest volume the order panel offers: what GetOrderableVolumes finds, each of
    // its orders no larger than the exchange takes in one at the market (`market`) or at
    // a limit price.
    bool GetMaxOrderVolume(const InstrumentID& id, VxDataType::CVxEnumDirection direction, int mode,
                           VxDataType::CVxEnumHedgeFlag hedge, const VxDataType::CVxTypePrice& price, bool market,
                           VxDataType::CVxTypeVolume& volume);
    // The most lots the exchange takes in one order of the instrument: its market order
    // limit when a market order goes out at the market, else its limit order limit;
    // unbounded when the instrument gives none.
    double MostLotsInOneOrder(const Instrument& instrument, bool market);
    // Splits an automatic-offset order into close-today, close and open volumes by the
    // settings' close choice, and tells whether working orders are to be cancelled first.
    bool SplitAutoOffset(const Instrument& instrument, VxDataType::CVxEnumDirection direction,
                         VxDataType::CVxEnumHedgeFlag hedge, const VxDataType::CVxTypePrice& price,
                         const VxDataType::CVxDescriptorVolume& volume, VxDataType::CVxTypeVolume& closeToday,
                         VxDataType::CVxTypeVolume& close, VxDataType::CVxTypeVolume& open, bool& cancelFirst);
    // The working orders a cancel descriptor names.
    bool SelectOrders(const VxDataType::CVxDescriptorOrderAlive& descriptor, std::set<Order*>& orders);
    // The stored instrument or product id the text names (case-insensitive; a
    // combination also by its "leg/leg" form).
    bool NormalizeInstrumentID(InstrumentID& text) const;
    // The contract size of an instrument id: its own, else that of the next listed
    // instrument of its product; false (0, logged) when neither is known.
    bool FindVolumeMultiple(const InstrumentID& text, VxDataType::CVxTypeMultiple& multiple) const;

    // How the order panels learn whether the Alt key is held (the UI installs it).
    static void SetAltKeyTest(std::function<bool()> test);

    // ---- Counters and the registry.

    const CTradingDayStat& StatAll() const { return m_StatAll; }
    const CTradingDayStat& StatCFFEX() const { return m_StatCFFEX; }
    // Cancelled orders per instrument ("撤单次数").
    int CancelCount(const InstrumentID& id) const;
    CAlgorithmRegistry& Registry() { return m_Registry; }

private:
    // The steps of a snapshot's load before and after its quotes.
    void StartSnapshot(const Account& account);
    void FinishSnapshot(const std::vector<Detail>& details);
    void LoadCache(const std::string& path);
    void CountOrder(const Order& order);
    void PostLimitStat();
    void ApplyTradeToOrder(const Trade& trade);
    void RecomputeCombinationQuotes(const InstrumentID& legID);
    void PostQuote(const Quote& quote);
    // A market order of the instrument goes out as a limit order at the day's limit
    // price: its exchange takes no market orders and the settings ask for it.
    bool SendsMarketAsLimit(const Instrument* instrument, const Quote* quote) const;
    // Whether a figure of the instrument waits for its margin (commission) rate: a futures
    // instrument without a valid one.
    bool AwaitsMarginRate(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge);
    bool AwaitsCommissionRate(const InstrumentID& id);
    // A return of the instrument came: MarkFiguresAwaitingRates looks at its rates (the
    // margin rate too when it holds or opens lots).
    void NoteRatesOf(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge, bool margin);
    void CheckRatesOf(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge, bool margin);
    // Marks the held details and positions of the instrument and hedge flag as waiting
    // for their margin rate, or not.
    void MarkHeldRecords(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge, bool awaited);
    // Looks at every record: which instruments' figures wait for a rate.
    void RescanRatesAwaited();

    CAlgorithmRegistry m_Registry{*this};
    CTradingDayStat m_StatCFFEX;
    CTradingDayStat m_StatAll;
    std::set<const Order*> m_CountedOpenOrders;
    std::set<const Order*> m_CountedCancelOrders;
    std::map<InstrumentID, int> m_CancelCountByInstrument;
    // The instruments whose figures wait for a rate, and what changed since they were
    // brought up to date: every record (a snapshot, a new day, rates cleared), rates that
    // came, the instruments of returns.
    struct RatesToCheck {
        InstrumentID id;
        VxDataType::CVxEnumHedgeFlag hedge;
        bool margin;
    };
    static constexpr std::size_t kMostRatesToCheck = 1000;
    std::set<MarginRate::Key> m_MarginRatesAwaited;
    std::set<InstrumentID> m_CommissionRatesAwaited;
    std::vector<RatesToCheck> m_RatesToCheck;
    bool m_bRescanRates = true;
    bool m_bRatesArrived = false;
    unsigned m_RateClears = 0;
    // ("CORE_MARKETDATA", "OnQuote", 1) with the instrument of the quote posted last.
    Dispatcher::CTopic m_QuoteTopic{Dispatcher::Item("CORE_MARKETDATA", "OnQuote", 1)};
};
