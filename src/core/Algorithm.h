// The money and position rules of the trading core: one CAlgorithm object per kind of
// instrument and exchange (see AlgorithmRegistry.h). The calculations share one
// contract: the out money is set (0 when nothing can be computed), `delta` grows by the
// new value minus the value the record held, and the result tells whether a value was
// computed; they store nothing. The bookkeeping operations store records and move their
// contributions into the positions and the account.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/AlgorithmValues.h"
#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"

class CAlgorithmRegistry;
class CCoreStorage;

class CAlgorithm {
public:
    using Order = VxDataType::CVxStructOrder;
    using Trade = VxDataType::CVxStructTrade;
    using Position = VxDataType::CVxStructPosition;
    using Detail = VxDataType::CVxStructPositionDetail;
    using Account = VxDataType::CVxStructAccount;
    using Money = VxDataType::CVxTypeMoney;
    using Price = VxDataType::CVxTypePrice;

    // The registry hands records of another kind (the partner leg of a broken
    // combination) to their own algorithm; without one this object handles them.
    explicit CAlgorithm(CCoreStorage& storage, CAlgorithmRegistry* registry = nullptr)
        : m_Storage(storage), m_pRegistry(registry) {}
    virtual ~CAlgorithm() = default;
    CAlgorithm(const CAlgorithm&) = delete;
    CAlgorithm& operator=(const CAlgorithm&) = delete;

    // ---- Bookkeeping.

    // Recomputes the order's frozen amounts, stores it and moves its contribution (the
    // stored order's is removed first). A finished stored order is returned unchanged
    // when skipFinished is set.
    virtual Order* ApplyOrder(const Order& order, Order* stored, bool skipFinished);
    // Links and values the detail, stores it over `stored` (or over the detail of its
    // key) and moves its contribution into its position and the account.
    virtual Detail* ApplyDetail(const Detail& detail, Detail* stored);
    // Values the trade's commission, stores the trade, with applyPositions opens or
    // closes details, and keeps the position's counters of today's opens closed again.
    // On DCE a close counted against the day's opens charges those opens anew, at the
    // day-trade rate (ChargeDayTradeOpens).
    virtual Trade* ApplyTrade(const Trade& trade, bool applyPositions);
    // A trade that opens: a new plain detail.
    virtual bool OpenPosition(const Trade& trade);
    // A trade that closes: takes the open details of the opposite side in its exchange's
    // close order (SHFE: a close-today only today's, any other close only older ones;
    // DCE, CZCE and CFFEX: oldest first), records each closed slice, and notes on the
    // trade how many of the lots it closed count as opened today and earlier (CFFEX: as
    // many as are left of the day's opens count as today's); false when the details ran
    // out before the trade's volume.
    virtual bool ClosePosition(Trade& trade);

    // Counts `volume` lots closed today against the position's opening trades of the day
    // whose lots no close counted yet, oldest first, and charges each of them anew (the
    // change of fee added to delta).
    void ChargeDayTradeOpens(const Position::Key& key, double volume, double& delta);

    // ---- Calculations.

    // Margin frozen by a working opening order.
    virtual bool CalcFrozenMargin(const Order& order, Money& out, double& delta);
    // Margin occupied by one open detail (DetailMargin with the detail's instrument and
    // margin rate).
    virtual bool CalcDetailMargin(const Detail& detail, Money& out, double& delta);
    // Commission frozen by a working order.
    virtual bool CalcFrozenCommission(const Order& order, Money& out, double& delta);
    // A trade's commission in whole fen; a close by the lots it closed (today's at the
    // close-today ratios, earlier ones at the close ratios) once it closed them; a DCE open
    // by its lots that became day trades (at the close-today ratios) and the others.
    virtual bool CalcTradeCommission(const Trade& trade, Money& out, double& delta);
    // The profit and margin formulas are the same for every kind of instrument (final:
    // the price pass calls them for thousands of details per tick, without dispatch).
    // Marked to the average position price.
    virtual bool CalcPositionProfit(const Position& position, Money& out, double& delta) final;
    // Marked to the detail's profit reference price.
    virtual bool CalcDetailPositionProfit(const Detail& detail, Money& out, double& delta) final;
    // Marked to the average open price.
    virtual bool CalcPositionFloatProfit(const Position& position, Money& out, double& delta) final;
    // Marked to the detail's open price.
    virtual bool CalcDetailFloatProfit(const Detail& detail, Money& out, double& delta) final;
    // by volume × volume + volume × multiple × price × by money, with the long (direction
    // 1) or short (2) ratios. A missing price matters only when charged by money.
    virtual bool CalcMargin(Money& out, VxDataType::CVxEnumDirection direction, const Price& price,
                            const VxDataType::CVxTypeVolume& volume, const VxDataType::CVxTypeMultiple& multiple,
                            const VxDataType::CVxStructMarginRate& rate) final;
    // The same with the ratios of the offset: open, close (also close yesterday and
    // force close) or close today; none for an automatic or unknown offset. In whole fen.
    virtual bool CalcCommission(Money& out, VxDataType::CVxEnumOffsetFlag offset, const Price& price,
                                const VxDataType::CVxTypeVolume& volume, const VxDataType::CVxTypeMultiple& multiple,
                                const VxDataType::CVxStructCommissionRate& rate);

    // Adds sign × the order's frozen margin to the delta's FrozenMargin.
    virtual bool AccumFrozenMargin(int sign, const Order& order, Account& delta);
    // Adds sign × the order's remaining volume to the pending-close volumes of the
    // positions it closes (both legs of a combination order).
    virtual bool AccumPendingClose(int sign, const Order& order, std::vector<Position>& changes);

    // The price details are margined at: one opened before today at its previous
    // settlement price, one opened today as the broker's margin algorithm says — at its own
    // previous settlement or open price, or at a price of its instrument's quote.
    struct CMarginPriceRule {
        enum Source { PreSettlement, OpenPrice, Quoted } today = Quoted;
        Price quoted;  // with Quoted; unset when the algorithm is unknown
        const Price& Of(const Detail& detail) const {
            if (detail.PositionDate != VxDataType::CVxEnumPositionDate::Today) return detail.PreSettlementPrice;
            switch (today) {
                case PreSettlement:
                    return detail.PreSettlementPrice;
                case OpenPrice:
                    return detail.OpenPrice;
                default:
                    return quoted;
            }
        }
    };
    // The rule for the details of the instrument of this quote (none: null).
    CMarginPriceRule MarginPriceRule(const VxDataType::CVxStructQuote* quote) const;

    // What the details of one position share when the price pass revalues them at one
    // price: looked up and tested once for all of them.
    struct CDetailValuation {
        const VxDataType::CVxStructInstrument* instrument = nullptr;
        const VxDataType::CVxStructMarginRate* rate = nullptr;  // of its instrument and hedge flag
        bool priced = false;     // an instrument and a usable price: the profits can be computed
        double multiple = 0.0;   // the instrument's
        CMarginPriceRule marginPrice;
    };
    // What a valuation looks up: the position's instrument (its linked one, or the one of
    // its id), margin rate and the instrument's multiple (0 without an instrument).
    struct CValuationRecords {
        const VxDataType::CVxStructInstrument* instrument = nullptr;
        const VxDataType::CVxStructMarginRate* rate = nullptr;
        double multiple = 0.0;
    };
    // The valuation at the price with those records (the pass keeps them from tick to tick).
    CDetailValuation ValuationOf(const Position& position, const Price& price, const CValuationRecords& records) const;
    // The price pass on one open detail of the position: its last price becomes `price`;
    // its position profit (the change added to positionProfit), float profit and margin
    // (the change added to margin) are recomputed in place, as the Calc operations do.
    // The caller marks the detail changed. Inline: the pass runs it for every detail.
    inline void RevalueDetail(Detail& detail, const Price& price, const CDetailValuation& shared,
                              double& positionProfit, double& margin);
    // The price pass on a position after its details, its last price the tick's: its
    // position and float profits, as CalcPositionProfit and CalcPositionFloatProfit give
    // them, with the instrument and the price test its details share.
    inline void RevaluePositionProfits(Position& position, const CDetailValuation& shared);

    // The price a detail is margined at, by its date and the broker's margin algorithm;
    // unset when the algorithm is unknown.
    Price MarginPrice(const Detail& detail) const;
    // The price a working order freezes money at.
    Price FrozenPrice(const Order& order) const;

    // What a working order (status 2 or 3) adds, times sign, to the account and the
    // positions it closes.
    void OrderContribution(const Order& order, int sign);
    // What a detail adds, times sign, to its position and the account.
    void DetailContribution(const Detail& detail, int sign);

protected:
    // The margin of one open detail at its margin price, with its instrument and margin
    // rate given (0 and false without either); delta as the calculations above. An
    // algorithm's own rule may change the margin of combination legs only: plain details
    // are margined by the plain formula (the price pass relies on it).
    virtual bool DetailMargin(const Detail& detail, const VxDataType::CVxStructInstrument* instrument,
                              const VxDataType::CVxStructMarginRate* rate, const Price& price, Money& out,
                              double& delta);

    // Before c contracts of a combination leg are closed: the same volume of the other
    // leg becomes a plain detail and the combined position shrinks by c.
    void BreakCombination(const Detail& leg, double volume);
    Detail* ApplyDetailOfKind(const Detail& detail, Detail* stored);

    const VxDataType::CVxStructInstrument* InstrumentOf(const VxDataType::CVxTypeInstrumentID& id,
                                                        const VxDataType::CVxStructInstrument* linked) const;
    const VxDataType::CVxStructQuote* QuoteOf(const VxDataType::CVxTypeInstrumentID& id,
                                              const VxDataType::CVxStructQuote* linked) const;

    CCoreStorage& m_Storage;
    CAlgorithmRegistry* m_pRegistry;
};

inline void CAlgorithm::RevalueDetail(Detail& detail, const Price& price, const CDetailValuation& shared,
                                      double& positionProfit, double& margin) {
    using AlgorithmValues::ProfitInto;
    detail.LastPrice = price;
    // Each calculation reads the value it replaces before it writes its result. The
    // profits take `price` itself: reading back the field just copied would wait for
    // the copy to land. Both share the detail's volume × multiple.
    const bool buy = detail.Direction == VxDataType::CVxEnumDirection::Buy;
    const double volumeMultiple = detail.Volume.value * shared.multiple;
    AlgorithmValues::ProfitChange(shared.priced, buy, volumeMultiple, price.value, detail.PositionPrice,
                                  detail.PositionProfit, detail.PositionProfit, positionProfit);
    ProfitInto(shared.priced, buy, volumeMultiple, price.value, detail.OpenPrice, detail.FloatProfit);
    // Only the rules of combination legs differ from the plain margin (see DetailMargin).
    if (detail.CombineType == VxDataType::CVxEnumPositionDetailCombineType::CombinationLeg) {
        DetailMargin(detail, shared.instrument, shared.rate, shared.marginPrice.Of(detail), detail.Margin, margin);
    } else {
        AlgorithmValues::PlainDetailMargin(detail, shared.instrument, shared.rate, shared.marginPrice.Of(detail),
                                           detail.Margin, margin);
    }
}

inline void CAlgorithm::RevaluePositionProfits(Position& position, const CDetailValuation& shared) {
    // The position's profits are the detail formula on its whole volume.
    using AlgorithmValues::ProfitInto;
    const bool buy = position.Direction == VxDataType::CVxEnumDirection::Buy;
    const double volumeMultiple = position.Position.value * shared.multiple;
    const double last = position.LastPrice.value;
    ProfitInto(shared.priced, buy, volumeMultiple, last, position.PositionPrice, position.PositionProfit);
    ProfitInto(shared.priced, buy, volumeMultiple, last, position.OpenPrice, position.FloatProfit);
}

// Futures: the frozen amounts of working orders. The exchange differences live in the
// shared operations (SHFE close today, CZCE margin discount).
class CAlgorithmFuture : public CAlgorithm {
public:
    using CAlgorithm::CAlgorithm;
    bool CalcFrozenMargin(const Order& order, Money& out, double& delta) override;
    bool CalcFrozenCommission(const Order& order, Money& out, double& delta) override;
};

class CAlgorithmFutureSHFE : public CAlgorithmFuture {
public:
    using CAlgorithmFuture::CAlgorithmFuture;
};

class CAlgorithmFutureDCE : public CAlgorithmFuture {
public:
    using CAlgorithmFuture::CAlgorithmFuture;
};

class CAlgorithmFutureCZCE : public CAlgorithmFuture {
public:
    using CAlgorithmFuture::CAlgorithmFuture;
};

class CAlgorithmFutureCFFEX : public CAlgorithmFuture {
public:
    using CAlgorithmFuture::CAlgorithmFuture;
};

// Leg fills of one combination order waiting for the fills of the other leg, or a
// completed pair of fills.
struct CCombineTradePair {
    std::int32_t identifier = 0;
    VxDataType::CVxEnumExchangeType exchange;
    VxDataType::CVxTypeTradeID ComTradeID;
    VxDataType::CVxTypeInstrumentID combinationID;
    VxDataType::CVxStructTrade leg1Fill;
    VxDataType::CVxStructTrade leg2Fill;
    VxDataType::CVxTypeTradeID leg1TradeID;
    VxDataType::CVxTypeTradeID leg2TradeID;
    VxDataType::CVxTypePrice spreadPrice;
    VxDataType::CVxTypePrice leg1Price;  // no value while the first leg is missing
    VxDataType::CVxTypePrice leg2Price;
    VxDataType::CVxEnumDirection direction = VxDataType::CVxEnumDirection::Buy;
    VxDataType::CVxTypeOrderSysID OrderSysID;  // shared by the order and its leg fills
    VxDataType::CVxEnumHedgeFlag hedgeFlag = VxDataType::CVxEnumHedgeFlag::Speculation;
    VxDataType::CVxTypeVolume volume;  // pending: still unpaired; completed: the pair's
    VxDataType::CVxTypeDateTime openDateTime;
    const VxDataType::CVxStructInstrument* instrument = nullptr;
};

// Combination instruments, their leg fills and leg details (SHFE and CFFEX): working
// orders freeze the margin and commission of both legs; opening leg fills are paired
// into two leg details and a combined position.
class CAlgorithmCombine : public CAlgorithmFuture {
public:
    using CAlgorithmFuture::CAlgorithmFuture;
    bool CalcFrozenMargin(const Order& order, Money& out, double& delta) override;
    bool CalcFrozenCommission(const Order& order, Money& out, double& delta) override;
    bool OpenPosition(const Trade& trade) override;

    // Leg fills waiting for their partners, by identifier.
    const std::multimap<std::int32_t, CCombineTradePair>& PendingPairs() const { return m_Pending; }

protected:
    // The margin of a working opening order on both legs, the second leg's in `leg2Direction`
    // (or none when leg2Free); false when a leg has no price, rate or instrument.
    bool CalcLegsMargin(const Order& order, VxDataType::CVxEnumDirection leg2Direction, bool leg2Free, Money& out,
                        double& delta);

private:
    void MakePairDetails(const CCombineTradePair& pair);

    std::multimap<std::int32_t, CCombineTradePair> m_Pending;
};

class CAlgorithmCombineDCE : public CAlgorithmCombine {
public:
    using CAlgorithmCombine::CAlgorithmCombine;
};

// CZCE margins both legs in the order's direction; with the broker's CZCE discount the
// second leg is free of margin.
class CAlgorithmCombineCZCE : public CAlgorithmCombine {
public:
    using CAlgorithmCombine::CAlgorithmCombine;
    bool CalcFrozenMargin(const Order& order, Money& out, double& delta) override;

protected:
    bool DetailMargin(const Detail& detail, const VxDataType::CVxStructInstrument* instrument,
                      const VxDataType::CVxStructMarginRate* rate, const Price& price, Money& out,
                      double& delta) override;
};
