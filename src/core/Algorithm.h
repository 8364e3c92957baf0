// The money and position rules of the trading core: one CAlgorithm object per kind of
// instrument and exchange (see AlgorithmRegistry.h). The calculations share one
// contract: the out money is set (0 when nothing can be computed), `delta` grows by the
// new value minus the value the record held, and the result tells whether a value was
// computed; they store nothing. The bookkeeping operations store records and move their
// contributions into the positions and the account.
#pragma once

#include <vector>

#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"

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

    explicit CAlgorithm(CCoreStorage& storage) : m_Storage(storage) {}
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

    // ---- Calculations.

    // Margin frozen by a working opening order.
    virtual bool CalcFrozenMargin(const Order& order, Money& out, double& delta);
    // Margin occupied by one open detail.
    virtual bool CalcDetailMargin(const Detail& detail, Money& out, double& delta);
    // Commission frozen by a working order.
    virtual bool CalcFrozenCommission(const Order& order, Money& out, double& delta);
    virtual bool CalcTradeCommission(const Trade& trade, Money& out, double& delta);
    // Marked to the average position price.
    virtual bool CalcPositionProfit(const Position& position, Money& out, double& delta);
    // Marked to the detail's profit reference price.
    virtual bool CalcDetailPositionProfit(const Detail& detail, Money& out, double& delta);
    // Marked to the average open price.
    virtual bool CalcPositionFloatProfit(const Position& position, Money& out, double& delta);
    // Marked to the detail's open price.
    virtual bool CalcDetailFloatProfit(const Detail& detail, Money& out, double& delta);
    // by volume × volume + volume × multiple × price × by money, with the long (direction
    // 1) or short (2) ratios. A missing price matters only when charged by money.
    virtual bool CalcMargin(Money& out, VxDataType::CVxEnumDirection direction, const Price& price,
                            const VxDataType::CVxTypeVolume& volume, const VxDataType::CVxTypeMultiple& multiple,
                            const VxDataType::CVxStructMarginRate& rate);
    // The same with the ratios of the offset: open, close (also close yesterday and
    // force close) or close today; none for an automatic or unknown offset.
    virtual bool CalcCommission(Money& out, VxDataType::CVxEnumOffsetFlag offset, const Price& price,
                                const VxDataType::CVxTypeVolume& volume, const VxDataType::CVxTypeMultiple& multiple,
                                const VxDataType::CVxStructCommissionRate& rate);

    // Adds sign × the order's frozen margin to the delta's FrozenMargin.
    virtual bool AccumFrozenMargin(int sign, const Order& order, Account& delta);
    // Adds sign × the order's remaining volume to the pending-close volumes of the
    // positions it closes (both legs of a combination order).
    virtual bool AccumPendingClose(int sign, const Order& order, std::vector<Position>& changes);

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
    const VxDataType::CVxStructInstrument* InstrumentOf(const VxDataType::CVxTypeInstrumentID& id,
                                                        const VxDataType::CVxStructInstrument* linked) const;
    const VxDataType::CVxStructQuote* QuoteOf(const VxDataType::CVxTypeInstrumentID& id,
                                              const VxDataType::CVxStructQuote* linked) const;

    CCoreStorage& m_Storage;
};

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

// Combination instruments, their leg fills and leg details (SHFE and CFFEX).
class CAlgorithmCombine : public CAlgorithmFuture {
public:
    using CAlgorithmFuture::CAlgorithmFuture;
};

class CAlgorithmCombineDCE : public CAlgorithmCombine {
public:
    using CAlgorithmCombine::CAlgorithmCombine;
};

class CAlgorithmCombineCZCE : public CAlgorithmCombine {
public:
    using CAlgorithmCombine::CAlgorithmCombine;
};
