// Order records and order requests: the system's order key, the order record with its
// state texts and predicates, the local check of a conditional order, one request of a
// gesture's pack, the splitting of an insert, and the descriptor of working orders.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "datatype/VxDescriptors.h"
#include "datatype/VxEnums.h"
#include "datatype/VxMarket.h"
#include "datatype/VxTypes.h"

namespace VxDataType {

// The system's order key and the number its order reference carries: order group ×
// 0x4000 + a 14-bit sequence within the group.
class CVxOrderUniqueID {
public:
    std::uint32_t value = 0;

    constexpr CVxOrderUniqueID(std::uint32_t id = 0) : value(id) {}
    static constexpr CVxOrderUniqueID FromGroup(std::uint32_t group, std::uint32_t sequence) {
        return CVxOrderUniqueID(group * 0x4000 + (sequence & 0x3FFF));
    }
    constexpr std::uint32_t GetGroup() const { return value >> 14; }
    constexpr std::uint32_t GetSequence() const { return value & 0x3FFF; }
    std::string ToString() const { return std::to_string(value); }

    friend bool operator==(const CVxOrderUniqueID& a, const CVxOrderUniqueID& b) { return a.value == b.value; }
    friend bool operator!=(const CVxOrderUniqueID& a, const CVxOrderUniqueID& b) { return a.value != b.value; }
    friend bool operator<(const CVxOrderUniqueID& a, const CVxOrderUniqueID& b) { return a.value < b.value; }
};

// One order: reported by the API or made by the system as a request (its Action says
// what was asked). Action, SubmitStatus and OrderStatus together decide every text and
// predicate below.
struct CVxStructOrder {
    mutable CVxChangeMark ChangeMark;  // of the storage's changed sets
    CVxOrderUniqueID UniqueID;
    int SessionID = 0;  // -1 when the API gives 0
    int FrontID = 0;
    int RequestID = 0;
    CVxTypeOrderSysID OrderID;  // exchange order number
    CVxFixedText<20> OrderLocalID;
    CVxFixedText<20> TraderID;
    CVxTypeOrderSeqID OrderSeqID;  // arrival number in the trading core
    CVxFixedText<12> OrderRef;
    CVxTypeUserProductInfo UserProductInfo;
    // The mark the terminal gives every order of one local parked or conditional order
    // (the API's BusinessUnit): the broker keeps it with the order and gives it back, so
    // that the orders of a local order are found among the day's after a crash.
    CVxFixedText<20> BusinessUnit;
    CVxEnumParkedStatus ParkedStatus;
    CVxEnumOrderStatus OrderStatus;
    CVxEnumOrderSubmitStatus SubmitStatus;
    CVxEnumOrderAction Action;
    CVxTypeMsg StatusMsg;  // a positive code marks an error reply
    CVxEnumOrderKind OrderKind;
    CVxTypeInstrumentID InstrumentID;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxEnumOffsetFlag Offset = CVxEnumOffsetFlag::Open;
    CVxDescriptorPrice Price;
    CVxDescriptorVolume Volume;
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    CVxTypeVolume VolumeTraded;
    CVxTypeVolume VolumeTotal;  // still working
    CVxEnumOrderType OrderType = CVxEnumOrderType::Normal;
    CVxTypeDateTime InsertTime;
    CVxTypeDateTime CancelTime;
    CVxEnumOrderPriceType PriceType = CVxEnumOrderPriceType::AnyPrice;
    CVxEnumOrderTimeConditionType TimeCondition = CVxEnumOrderTimeConditionType::Immediate;
    COptionEnumPriceSelector ConditionPriceSource;  // price a conditional order watches
    CVxEnumCompareType ConditionCompare;
    CVxTypePrice ConditionPrice;
    CVxTypeBool IsForceClose;
    CVxEnumForceCloseReason ForceCloseReason;
    CVxTypeMoney FrozenCommission;
    CVxTypeMoney FrozenMargin;
    CVxTypeDateTime LastTradeTime;
    CVxTypePrice AveragePrice;
    bool CancelLock = false;  // "撤单锁定", set by the user on the trading core's copy
    CVxStructInstrument* Instrument = nullptr;  // not owned; null until attached
    CVxStructQuote* Quote = nullptr;            // not owned; null until attached

    CVxOrderUniqueID GetKey() const { return UniqueID; }

    // Some volume is known to have traded.
    bool HasTraded() const { return VolumeTraded.IsValid() && VolumeTraded.value > 1e-10; }

    bool IsAllTraded() const;
    bool IsFinished() const;
    // Working, unless a cancel is still waiting for its first answer.
    bool IsAlive() const;
    bool IsWorking() const;
    // An insert that was accepted (also one cancelled after part of it traded), or a
    // cancel that succeeded.
    bool IsRequestSucceeded() const;
    bool IsRequestFailed() const;
    bool IsRequestPending() const { return !IsRequestSucceeded() && !IsRequestFailed(); }
    bool IsConditionWaiting() const;
    // The local condition against the attached quote; false without one, without a
    // usable watched price or without a usable trigger price.
    bool IsConditionMet() const;

    // The names under which the order services and the trading core ask the same.
    bool IsCancelable() const { return IsAlive(); }
    bool IsFailed() const { return IsRequestFailed(); }
    bool IsPending() const { return IsWorking(); }

    std::string GetResultText() const;      // "指令结果"
    // "挂单状态"; an order resting at the day's limit price of its side (a buy at the upper,
    // a sell at the lower limit: the market is locked there) says that it queues at the
    // limit ("未成交(跌停排队)").
    std::string GetStateText() const;
    // Working (未成交 or 部分成交) at a limit price on the attached quote's limit of its side.
    bool RestsAtTheDaysLimit() const;
    std::string GetDetailText() const;      // "详细状态"
    std::string GetKindText() const;        // "类型"
    std::string GetParkedStateText() const; // "状态"
    std::string GetConditionText() const;   // "触发条件"
    // "报单价格" of a parked or conditional order: the price as it will be taken for the
    // order's direction (CVxDescriptorPrice::ToString(direction)).
    std::string GetPriceText() const;
    // Reads the number of the text into ConditionPrice (its format stays).
    void SetConditionPrice(std::string_view text);
};

// One request of a pack: an insert or a cancel.
struct CVxOrderAction {
    CVxEnumOrderAction Action;
    // For a cancel the order to cancel; for an insert the order the trading core
    // creates for it. Not owned.
    CVxStructOrder* Order = nullptr;
    CVxTypeInstrumentID InstrumentID;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxEnumOffsetFlag Offset = CVxEnumOffsetFlag::Open;
    CVxTypeVolume Volume;
    CVxTypePrice Price;  // used only for a limit order
    // The rule a limit price was taken from the quote by (IsQuoteRule), so that the order
    // takes it again from the quote when it goes out; any other kind: the price stands.
    CVxDescriptorPrice PriceRule;
    CVxEnumOrderPriceType PriceType = CVxEnumOrderPriceType::AnyPrice;  // '2' limit, else market
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxTypeMsg Result;

    CVxOrderAction() = default;
    // An insert.
    CVxOrderAction(const CVxTypeInstrumentID& instrument, CVxEnumDirection direction, CVxEnumOffsetFlag offset,
                   const CVxTypePrice& price, const CVxTypeVolume& volume, CVxEnumOrderPriceType priceType,
                   CVxEnumHedgeFlag hedgeFlag);
    // A cancel of the order.
    explicit CVxOrderAction(CVxStructOrder* order);

    // The confirmation line ("下单: 开仓 买 IF1709 2手 于价格 3500.00, 投机").
    void GetDescription(std::string& text) const;
    // The short panel text ("开仓2手", "撤原挂单"); other offsets leave the text as it is.
    void GetSummary(bool closingCancel, std::string& text) const;
};

// The requests one gesture produces, in sending order, or the reason it was refused.
struct CVxOrderActionPack {
    std::vector<CVxOrderAction> m_Actions;
    std::string m_ErrorText;
    // Told of the trading core's order made for each insert as it goes out, so that the
    // pack's maker can follow its own orders (empty: nobody follows them).
    std::function<void(const CVxStructOrder& created)> m_InsertCreated;
    // Told once when the pack is done: every request went out and had its first answer,
    // or none will go out (refused, stopped at a failure). Empty: nobody is told.
    std::function<void()> m_Finished;
    // The mark every insert of the pack carries to the broker (CVxStructOrder::BusinessUnit).
    std::string m_BusinessUnit;
    // The order the trader just typed or clicked: its first request goes out at once, and
    // the trading API's flow control may refuse it (the trader is told); a volume above
    // the exchange's largest order is refused when it is prepared. Every other request,
    // and every request of a pack the terminal makes on its own, waits for its turn
    // within the API's limits instead, and its inserts are cut into pieces the exchange
    // takes. Set before the pack is prepared; preparing keeps it.
    bool m_bTyped = false;
};

// A volume an insert can carry to the trading API: a whole number of lots (within 1e-10)
// from 1 to the largest the API's integer holds. Unset, zero, negative, fractional or
// huge volumes are not.
bool IsOrderableVolume(const CVxTypeVolume& volume);

// The most pieces one insert is split into; more means a nonsensical volume.
constexpr int kMaxSplitRequests = 10000;

// Appends inserts to the pack so that none exceeds `maximum` (pieces of the maximum,
// then the rest). A maximum that is not positive means no split. A total that is not a
// valid positive number (unset, zero, negative) or that would need more than
// kMaxSplitRequests pieces appends nothing and sets the pack's error text.
void SplitInsertVolume(CVxOrderActionPack& pack, const CVxTypeInstrumentID& instrument, CVxEnumDirection direction,
                       CVxEnumOffsetFlag offset, const CVxTypePrice& price, const CVxTypeVolume& total,
                       const CVxTypeVolume& maximum, CVxEnumOrderPriceType priceType, CVxEnumHedgeFlag hedgeFlag);

// Which working orders a cancel or modify applies to.
class CVxDescriptorOrderAlive {
public:
    class DescType : public CVxEnumBase<DescType> {
    public:
        using CVxEnumBase::CVxEnumBase;
        enum : int { GivenOrders = 0, All = 1, Instrument = 2, Direction = 3, InstrumentAndDirection = 4,
                     Earliest = 5, Latest = 6, GivenIds = 7, InstrumentDirectionClosing = 8 };
        static const CVxTextMap& GetTextMap();
    };

    DescType kind;
    std::vector<CVxOrderUniqueID> ids;   // kind GivenIds
    CVxTypeInstrumentID instrument;
    CVxEnumDirection direction = CVxEnumDirection::Buy;
    std::set<CVxStructOrder*> orders;    // kind GivenOrders; not owned

    static CVxDescriptorOrderAlive ByInstrument(const CVxTypeInstrumentID& instrument);
    static CVxDescriptorOrderAlive ByDirection(CVxEnumDirection direction);
    static CVxDescriptorOrderAlive ByInstrumentAndDirection(const CVxTypeInstrumentID& instrument,
                                                            CVxEnumDirection direction);

    static std::string KindToString(int code) { return DescType::ToString(code); }
};

}  // namespace VxDataType
