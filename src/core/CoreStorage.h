// The trading core's in-memory database: instruments, quotes, orders, trades, positions,
// position details, combined positions and closed details stored by value under their
// keys (a stored record keeps its address until it is erased), the account, the broker's
// rules and the rates, the indexes the position algorithms search, the sets of records
// changed since the last refresh publication, and the CZCE margin discount, which every
// store and setter of positions, details and combined positions keeps informed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ChangedSet.h"
#include "core/InstrumentPositions.h"
#include "core/InstrumentTable.h"
#include "core/KeyOrder.h"
#include "core/MarginDiscountCZCE.h"
#include "core/PointerSet.h"
#include "core/RecordIndex.h"
#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"

class CCoreStorage {
public:
    using Instrument = VxDataType::CVxStructInstrument;
    using Quote = VxDataType::CVxStructQuote;
    using Order = VxDataType::CVxStructOrder;
    using Trade = VxDataType::CVxStructTrade;
    using Position = VxDataType::CVxStructPosition;
    using Detail = VxDataType::CVxStructPositionDetail;
    using Combine = VxDataType::CVxStructPositionCombine;
    using CloseDetail = VxDataType::CVxStructCloseDetail;
    using Account = VxDataType::CVxStructAccount;
    using MarginRate = VxDataType::CVxStructMarginRate;
    using CommissionRate = VxDataType::CVxStructCommissionRate;
    using InstrumentID = VxDataType::CVxTypeInstrumentID;

    using InstrumentList = VxDataType::CVxList<Instrument, InstrumentID, &Instrument::GetKey>;
    using QuoteList = VxDataType::CVxList<Quote, InstrumentID, &Quote::GetKey>;
    using OrderList = VxDataType::CVxList<Order, VxDataType::CVxOrderUniqueID, &Order::GetKey>;
    using TradeList = VxDataType::CVxList<Trade, Trade::Key, &Trade::GetKey>;
    using PositionList = VxDataType::CVxList<Position, Position::Key, &Position::GetKey>;
    using DetailList = VxDataType::CVxList<Detail, Detail::Key, &Detail::GetKey>;
    using CombineList = VxDataType::CVxList<Combine, Combine::Key, &Combine::GetKey>;
    // Closed details have no key of their own: one record per closed slice, in order.
    using CloseDetailList = std::list<CloseDetail>;

    // What storing a quote changed.
    struct QuoteStoreResult {
        Quote* quote;
        bool preSettlementChanged;  // new quote, or moved by 0.001 or more
        bool lastPriceChanged;
    };

    CCoreStorage() = default;
    CCoreStorage(const CCoreStorage&) = delete;
    CCoreStorage& operator=(const CCoreStorage&) = delete;

    // ---- Store operations; each marks the stored record changed where it has a set.

    // Keeps the sequence number of an order already stored, else numbers it count + 1.
    Order* StoreOrder(const Order& order);
    Trade* StoreTrade(const Trade& trade);
    // With `existing` (a stored detail) the detail is copied over it; when its key fields
    // changed, the record and its index entries move to the new key (its address stays),
    // unless another detail holds that key (then nothing changes; logged). Without, the
    // detail is inserted or overwrites the one of its key.
    Detail* StoreDetail(const Detail& detail, Detail* existing);
    Position* StorePosition(const Position& position);
    QuoteStoreResult StoreQuote(const Quote& quote);
    // Prepares the stored record (PrepareInstrument) and attaches the rate lists; a
    // combination gets a quote, which joins the index of its legs.
    Instrument* StoreInstrument(const Instrument& instrument);
    // Links the closed detail to its instrument and appends it.
    CloseDetail* StoreCloseDetail(const CloseDetail& closeDetail);

    // ---- Lookups (null or false when missing).

    Order* FindOrder(VxDataType::CVxOrderUniqueID id);
    // The order stored last with this exchange order number; an empty number matches
    // nothing (orders not yet accepted have none).
    Order* FindOrderBySysID(const VxDataType::CVxTypeOrderSysID& sysID, VxDataType::CVxEnumExchangeType exchange);
    // A listed instrument, or one a later instrument list dropped (kept for the records
    // that still point at it).
    Instrument* FindInstrument(const InstrumentID& id);
    const Instrument* FindInstrument(const InstrumentID& id) const;
    bool GetInstrument(const InstrumentID& id, Instrument& out) const;
    Quote* GetQuote(const InstrumentID& id);
    // The stored quote's previous settlement price; 0 with 2 decimals without a quote.
    VxDataType::CVxTypePrice GetPreSettlementPrice(const InstrumentID& id) const;
    Detail* FindPositionDetail(const Detail::Key& key);
    Position* FindPosition(const Position::Key& key);
    // Copies the stored rate into `out` (whose id and hedge flag are set either way) and
    // tells whether one is stored. A missing or invalid rate of a futures instrument is
    // remembered as pending, for the rate patch to ask again.
    bool FindMarginRate(MarginRate& out, const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge);
    // The same without the copy: the stored rate or null. A valid rate found lately
    // answers again at once (the details of a position ask one after another, the price
    // pass instrument after instrument).
    const MarginRate* FindMarginRate(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge) {
        const MarginRate* found = m_FoundMarginRates[FoundMarginRateSlot(id, hedge)];
        if (found && found->HedgeFlag == hedge && SameInstrumentID(found->InstrumentID, id)) return found;
        return LookUpMarginRate(id, hedge);
    }
    bool FindCommissionRate(CommissionRate& out, const InstrumentID& id);

    // ---- Get-or-create.

    // A missing instrument is stored as a default record with that id.
    Instrument* GetOrCreateInstrument(const InstrumentID& id);
    // A missing quote is made with that id, linked, stored and marked changed.
    Quote* GetOrCreateQuote(const InstrumentID& id);
    Position* GetOrCreatePosition(const Position::Key& key);
    // A default position of the key, linked, with its last price from the quote; not stored.
    Position MakePosition(const Position::Key& key);

    // ---- Field setters: assign and mark changed.

    void SetOrderFrozenMargin(Order* order, const VxDataType::CVxTypeMoney& value) {
        order->FrozenMargin = value;
        m_ChangedOrders.Insert(order);
    }
    void SetOrderFrozenCommission(Order* order, const VxDataType::CVxTypeMoney& value) {
        order->FrozenCommission = value;
        m_ChangedOrders.Insert(order);
    }
    void SetTradeCommission(Trade* trade, const VxDataType::CVxTypeMoney& value) {
        trade->Commission = value;
        m_ChangedTrades.Insert(trade);
    }
    void SetDetailMargin(Detail* detail, const VxDataType::CVxTypeMoney& value) {
        detail->Margin = value;
        m_ChangedDetails.Insert(detail);
        TouchDiscountCZCE(*detail);
    }
    void SetDetailLastPrice(Detail* detail, const VxDataType::CVxTypePrice& value) {
        detail->LastPrice = value;
        m_ChangedDetails.Insert(detail);
    }
    void SetDetailPositionProfit(Detail* detail, const VxDataType::CVxTypeMoney& value) {
        detail->PositionProfit = value;
        m_ChangedDetails.Insert(detail);
    }
    void SetDetailFloatProfit(Detail* detail, const VxDataType::CVxTypeMoney& value) {
        detail->FloatProfit = value;
        m_ChangedDetails.Insert(detail);
    }
    void SetPositionMargin(Position* position, const VxDataType::CVxTypeMoney& value) {
        position->Margin = value;
        m_ChangedPositions.Insert(position);
        TouchDiscountCZCE(*position);
    }
    void SetPositionLastPrice(Position* position, const VxDataType::CVxTypePrice& value) {
        // Member by member: the price pass reads the value back at once (the position's
        // profits), which a copy of the whole number, two overlapping writes, keeps waiting.
        position->LastPrice.value = value.value;
        position->LastPrice.decimals = value.decimals;
        position->LastPrice.grouping = value.grouping;
        m_ChangedPositions.Insert(position);
    }
    void SetPositionPositionProfit(Position* position, const VxDataType::CVxTypeMoney& value) {
        position->PositionProfit = value;
        m_ChangedPositions.Insert(position);
    }
    void SetPositionFloatProfit(Position* position, const VxDataType::CVxTypeMoney& value) {
        position->FloatProfit = value;
        m_ChangedPositions.Insert(position);
    }
    // For writers of fields that have no setter of their own.
    void MarkOrderChanged(const Order* order) { m_ChangedOrders.Insert(order); }
    void MarkPositionChanged(const Position* position) { m_ChangedPositions.Insert(position); }
    void MarkDetailChanged(const Detail* detail) { m_ChangedDetails.Insert(detail); }

    // ---- Indexes; a key without records gets an empty set.

    std::set<Order*>& InstrumentOrders(const InstrumentID& id);
    std::set<Trade*>& InstrumentTrades(const InstrumentID& id);
    // The day's opening trades of a position with lots that no close of the day has
    // counted yet, oldest first (kept where the exchange counts closes against them).
    std::deque<Trade*>& DaysUnmatchedOpens(const Position::Key& key) { return m_DaysUnmatchedOpens[key]; }
    std::set<Detail*>& InstrumentPositionDetails(const InstrumentID& id);
    // Laid out afresh when a detail of the instrument's positions came or went since.
    // Inline: every quote asks, held or not (an instrument without positions leaves no
    // entry).
    const CInstrumentPositions& InstrumentPositions(const InstrumentID& id) {
        static const CInstrumentPositions kNone;
        CInstrumentPositions* positions = m_InstrumentPositions.find(id);
        if (!positions) return kNone;
        positions->Refresh();
        return *positions;
    }
    // An empty set for an id that is no leg (nothing is added for it: every tick asks).
    const std::set<Quote*>& LegCombinationQuotes(const InstrumentID& legID) const;
    const CPointerSet<Detail>& PositionDetails(const Position::Key& key);
    const std::set<InstrumentID>& ProductIDs() const { return m_ProductIDs; }

    // ---- Aggregates and selections of the position algorithms.

    // Adds the delta's amounts into the position of its key (made when missing) and
    // re-derives the average prices.
    bool ApplyPositionChange(const Position& delta);
    // Advances whenever a position starts or stops holding volume (or the positions are
    // cleared): the set of held instruments may have changed.
    unsigned HeldGeneration() const { return m_HeldGeneration; }
    void ApplyPositionChanges(const std::vector<Position>& deltas);
    // Adds the record into the combined position of its key, averaging its price; false
    // (nothing stored) for a volume of 0.
    bool StoreCombinePosition(const Combine& record);
    void AddCombineVolume(Combine* combine, double delta);
    // Adds the six amounts the core keeps (frozen margin and commission, margin,
    // commission, close and position profit) into the account.
    void ApplyAccountDelta(const Account& delta);
    Combine* FindCombine(const InstrumentID& id, int direction, int hedge);
    // The open details of an instrument and direction in close order, filtered by hedge
    // flag and position date (-1 any). Details found empty are left out and leave the
    // close-order index.
    std::vector<Detail*> SelectOpenDetails(const InstrumentID& id, int direction, int hedge, int date);
    // The other leg of a combination leg detail: same pair id, exchange and open day.
    Detail* FindPairedLegDetail(const Detail& leg);

    // Empties the position, detail, combined-position and closed-detail lists with
    // their index entries and changed marks (the login snapshot rebuilds them). The
    // records themselves are kept aside, unlisted, so that pointers the views received
    // stay valid.
    void ClearPositionLists();
    // Another trading day (or account) is to be loaded: empties the orders and trades with
    // their indexes and changed marks, and the position lists as ClearPositionLists does.
    // The records are kept aside, unlisted, as there.
    void ClearDayRecords();

    // ---- Combinations.

    // Writes the pair id counter over the start of `text` in lower-case hex and advances
    // it; when the old text was longer, the character after the digits becomes '_' and
    // the rest of the old text stays ("000123" with the counter at 31 gives "1f_123").
    VxDataType::CVxTypeTradeID MakeComTradeID(VxDataType::CVxTypeTradeID text);
    // The working and finished combination orders (order type 4) with the instrument as
    // a leg, in order-key order.
    std::vector<Order*> CombinationOrdersWithLeg(const InstrumentID& legID);

    // ---- Instruments, identity and rates.

    // Replaces the instrument list; instruments no longer listed are kept aside.
    void SetInstruments(const std::vector<Instrument>& instruments);
    // Advances whenever an instrument is stored or the list changes.
    unsigned InstrumentGeneration() const { return m_InstrumentGeneration; }
    void SetInvestor(const VxDataType::CVxStructInvestor& investor) { m_Investor = investor; }
    const VxDataType::CVxStructInvestor& GetInvestor() const { return m_Investor; }
    const VxDataType::CVxTypeBrokerID& GetBrokerID() const { return m_BrokerID; }
    const VxDataType::CVxTypeInvestorID& GetInvestorID() const { return m_InvestorID; }
    void SetBrokerID(const VxDataType::CVxTypeBrokerID& id) { m_BrokerID = id; }
    void SetInvestorID(const VxDataType::CVxTypeInvestorID& id) { m_InvestorID = id; }
    void ClearRateLists();
    // How many times the rate lists were cleared.
    unsigned RateClearCount() const { return m_RateClears; }
    // A detail that keeps its previous settlement (the statement's) where its quote's
    // 昨结算 says another price: logged once for each instrument and pair of prices.
    void NoteSettlementDifference(const Detail& detail, const VxDataType::CVxTypePrice& quoted);
    // Sets the trading day and the account's date.
    void SetTradingDay(const VxDataType::CVxTypeDateTime& day);
    const VxDataType::CVxTypeDateTime& GetTradingDay() const { return m_TradingDay; }

    void SetFloatProfitAlgorithm(VxDataType::CVxEnumFloatProfitAlgorithm algorithm) {
        m_FloatProfitAlgorithm = algorithm;
    }
    VxDataType::CVxEnumFloatProfitAlgorithm GetFloatProfitAlgorithm() const { return m_FloatProfitAlgorithm; }
    void SetMarginAlgorithm(VxDataType::CVxEnumMarginAlgorithm algorithm) { m_MarginAlgorithm = algorithm; }
    VxDataType::CVxEnumMarginAlgorithm GetMarginAlgorithm() const { return m_MarginAlgorithm; }
    void SetDiscountCZCE(int on) {
        // Nothing was kept while the switch was off: every pair is recomputed.
        if ((on != 0) != (m_IsDiscountCZCE != 0)) m_MarginDiscountCZCE.Invalidate();
        m_IsDiscountCZCE = on;
    }
    int GetDiscountCZCE() const { return m_IsDiscountCZCE; }
    // The CZCE margin discount of the stored positions, brought up to date with what
    // changed since it was last asked for; 0 with the broker's switch off.
    double DiscountCZCE() { return m_MarginDiscountCZCE.Update(*this); }
    void SetAvailIncludeCloseProfit(bool on) { m_AvailIncludeCloseProfit = on; }
    bool GetAvailIncludeCloseProfit() const { return m_AvailIncludeCloseProfit; }

    // Stores the rates that are new, replace an invalid one or differ in a ratio, and
    // returns them in input order.
    std::vector<MarginRate> StoreChangedMarginRates(const std::vector<MarginRate>& rates);
    // Advances whenever a margin rate is stored or the rates are cleared.
    unsigned MarginRateGeneration() const { return m_MarginRateGeneration; }
    std::vector<CommissionRate> StoreChangedCommissionRates(const std::vector<CommissionRate>& rates);
    void RemovePendingMarginRate(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge);
    void RemovePendingCommissionRate(const InstrumentID& id);
    const std::set<MarginRate::Key>& PendingMarginRates() const { return m_PendingMarginRates; }
    const std::set<InstrumentID>& PendingCommissionRates() const { return m_PendingCommissionRates; }

    // ---- The account.

    const Account& GetAccount() const { return m_Account; }
    // Replaces the whole account record and marks it changed.
    void SetAccount(const Account& account);
    // The account for the few writers of single fields; they mark it changed themselves.
    Account& MutableAccount() { return m_Account; }
    void MarkAccountChanged() { m_ChangedAccount.Insert(&m_Account); }

    // ---- The lists (read only; change them through the operations above).

    const InstrumentList& Instruments() const { return m_Instruments; }
    const QuoteList& Quotes() const { return m_Quotes; }
    const OrderList& Orders() const { return m_Orders; }
    const TradeList& Trades() const { return m_Trades; }
    const PositionList& Positions() const { return m_Positions; }
    const DetailList& Details() const { return m_Details; }
    const CombineList& Combines() const { return m_Combines; }
    const CloseDetailList& CloseDetails() const { return m_CloseDetails; }
    const VxDataType::CVxMarginRateList& MarginRates() const { return m_MarginRates; }
    const VxDataType::CVxCommissionRateList& CommissionRates() const { return m_CommissionRates; }

    // ---- Changed sets.

    const CChangedSet<Quote>& ChangedQuotes() const { return m_ChangedQuotes; }
    const CChangedSet<Account>& ChangedAccount() const { return m_ChangedAccount; }
    const CChangedSet<Trade>& ChangedTrades() const { return m_ChangedTrades; }
    const CChangedSet<Order>& ChangedOrders() const { return m_ChangedOrders; }
    const CChangedSet<Detail>& ChangedDetails() const { return m_ChangedDetails; }
    const CChangedSet<Position>& ChangedPositions() const { return m_ChangedPositions; }
    const CChangedSet<Combine>& ChangedCombines() const { return m_ChangedCombines; }
    void ClearChanged();

protected:
    // The orders for the data centre's walks that hand out stored orders.
    OrderList& MutableOrders() { return m_Orders; }

private:
    using OrderSysKey = COrderSysKey;

    const MarginRate* LookUpMarginRate(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge);
    static std::size_t FoundMarginRateSlot(const InstrumentID& id, VxDataType::CVxEnumHedgeFlag hedge) {
        // The top bits of a multiplication mix every bit of the id's hash.
        const std::uint64_t hash = CInstrumentIDHash()(id) ^ static_cast<std::uint64_t>(hedge.code);
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - kFoundMarginRateBits));
    }
    // StoreInstrument with `at`, the first listed instrument whose id is not less than
    // the instrument's; returns where it is stored.
    InstrumentList::iterator StoreInstrumentAt(const Instrument& instrument, InstrumentList::iterator at);
    void IndexOrder(Order* order, const Order* before);
    void IndexDetail(Detail* detail);
    void UnindexDetail(Detail* detail, const Detail::Key& oldKey);
    void AddProductID(const Instrument& instrument);
    // A CZCE position's or detail's margin or place changed.
    template <class Record>
    void TouchDiscountCZCE(const Record& record) {
        if (record.ExchangeID == VxDataType::CVxEnumExchangeType::CZCE) m_MarginDiscountCZCE.Touch(record.InstrumentID);
    }

    InstrumentList m_Instruments;
    InstrumentList m_DroppedInstruments;  // no longer listed, still pointed at
    QuoteList m_Quotes;
    // Every record is linked to its instrument and quote when it is stored: both lists
    // are looked up by id through hash indexes (records are never erased from them; a
    // dropped instrument keeps its address). Sixteen bytes a slot, not a node per
    // instrument: a whole market's index costs half the memory of a node-based map.
    CRecordIndex<Instrument> m_InstrumentIndex;
    CRecordIndex<Quote> m_QuoteIndex;
    OrderList m_Orders;
    TradeList m_Trades;
    PositionList m_Positions;
    DetailList m_Details;
    CombineList m_Combines;
    CloseDetailList m_CloseDetails;
    VxDataType::CVxMarginRateList m_MarginRates;
    VxDataType::CVxCommissionRateList m_CommissionRates;

    std::unordered_map<OrderSysKey, Order*, COrderSysKeyHash, COrderSysKeyEqual> m_OrdersBySysID;
    // The combination orders (order type 4) in order-key order: a rate of a leg instrument
    // revalues them, and they are few among the day's orders.
    std::map<VxDataType::CVxOrderUniqueID, Order*> m_CombinationOrders;
    // The records of an instrument and the details of a position, looked up for every
    // record stored and never walked as a whole: hash indexes, whose nodes keep their
    // addresses (a position holds its details' set by address).
    template <class Value>
    using ByInstrument = std::unordered_map<InstrumentID, Value, CInstrumentIDHash, CInstrumentIDEqual>;
    ByInstrument<std::set<Order*>> m_InstrumentOrders;
    ByInstrument<std::set<Trade*>> m_InstrumentTrades;
    ByInstrument<std::set<Detail*>> m_InstrumentDetails;
    CInstrumentTable<CInstrumentPositions> m_InstrumentPositions;
    std::unordered_map<Position::Key, CPointerSet<Detail>, CPositionKeyHash, CPositionKeyEqual> m_PositionDetails;
    std::unordered_map<Position::Key, std::deque<Trade*>, CPositionKeyHash, CPositionKeyEqual> m_DaysUnmatchedOpens;
    std::map<Detail::Key, Detail*> m_CloseOrder;
    std::map<InstrumentID, std::set<Quote*>, CInstrumentIDLess> m_LegCombinationQuotes;
    std::set<InstrumentID> m_ProductIDs;

    CChangedSet<Quote> m_ChangedQuotes;
    CChangedSet<Account> m_ChangedAccount;
    CChangedSet<Trade> m_ChangedTrades;
    CChangedSet<Order> m_ChangedOrders;
    CChangedSet<Detail> m_ChangedDetails;
    CChangedSet<Position> m_ChangedPositions;
    CChangedSet<Combine> m_ChangedCombines;

    VxDataType::CVxEnumFloatProfitAlgorithm m_FloatProfitAlgorithm{VxDataType::CVxEnumFloatProfitAlgorithm::LossOnly};
    VxDataType::CVxEnumMarginAlgorithm m_MarginAlgorithm{VxDataType::CVxEnumMarginAlgorithm::OpenPrice};
    int m_IsDiscountCZCE = 0;
    bool m_AvailIncludeCloseProfit = true;
    VxDataType::CVxTypeDateTime m_TradingDay;
    std::set<std::tuple<InstrumentID, double, double>> m_SettlementDifferences;  // logged
    VxDataType::CVxTypeBrokerID m_BrokerID;
    VxDataType::CVxTypeInvestorID m_InvestorID;
    VxDataType::CVxStructInvestor m_Investor;
    Account m_Account;
    // The margin rates by key in a hash index, and the valid rates found lately by some
    // bits of their key's hash (emptied whenever a rate is stored or the rates cleared).
    std::unordered_map<MarginRate::Key, const MarginRate*, CMarginRateKeyHash, CMarginRateKeyEqual> m_MarginRateIndex;
    static constexpr int kFoundMarginRateBits = 10;  // room for the rates of a large book
    std::array<const MarginRate*, std::size_t{1} << kFoundMarginRateBits> m_FoundMarginRates{};
    std::set<MarginRate::Key> m_PendingMarginRates;
    std::set<InstrumentID> m_PendingCommissionRates;
    int m_ComTradeIDCounter = 0x10000;
    unsigned m_InstrumentGeneration = 0;
    unsigned m_MarginRateGeneration = 0;
    unsigned m_RateClears = 0;
    unsigned m_HeldGeneration = 0;
    CMarginDiscountCZCE m_MarginDiscountCZCE;

    // Lists emptied by ClearPositionLists: their records stay where they are.
    std::list<PositionList> m_RetiredPositions;
    std::list<DetailList> m_RetiredDetails;
    std::list<CombineList> m_RetiredCombines;
    std::list<CloseDetailList> m_RetiredCloseDetails;
    std::list<OrderList> m_RetiredOrders;
    std::list<TradeList> m_RetiredTrades;
};
