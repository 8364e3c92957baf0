// Trade, position and closed-position records: trades, positions with their closable
// volumes and profits, position details, combined positions, closed positions, the
// pairing record of combination trades and the legs of user-defined combinations.
#pragma once

#include <tuple>

#include "datatype/VxChangeMark.h"
#include "datatype/VxEnums.h"
#include "datatype/VxList.h"
#include "datatype/VxMarket.h"
#include "datatype/VxTypes.h"

namespace Utility {
class TieList;
}

namespace VxDataType {

struct CVxStructTrade {
    using Key = std::tuple<CVxTypeInstrumentID, CVxTypeTradeID, CVxEnumDirection>;
    // The key under which the trade summary adds trades up.
    using StatKey = std::tuple<CVxTypeInstrumentID, CVxEnumDirection, CVxEnumOffsetFlag, CVxEnumHedgeFlag>;

    mutable CVxChangeMark ChangeMark;  // of the storage's changed sets
    CVxTypeInstrumentID InstrumentID;
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    CVxTypeTradeID TradeID;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxTypeOrderSysID OrderID;  // of the order traded
    CVxEnumOffsetFlag Offset = CVxEnumOffsetFlag::Open;
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxTypePrice Price;
    CVxTypeVolume Volume;
    CVxTypeDateTime TradeDateTime;
    CVxEnumTradeType TradeType = CVxEnumTradeType::Common;
    CVxFixedText<12> OrderRef;
    CVxTypeMoney Commission;  // computed by the trading core
    // Of a closing trade, once the core closed lots with it: how many of the lots it
    // closed count as opened on the trading day and how many earlier (the commission is
    // charged by them; CFFEX counts by the day's opens, not by the lots taken); unset
    // before.
    CVxTypeVolume ClosedTodayVolume;
    CVxTypeVolume ClosedEarlierVolume;
    // Of an opening trade where the exchange charges both legs of a day trade (DCE): how
    // many of its lots closes of the same day counted against it; those are charged at
    // the close-today (day-trade) ratios, the others at the open ratios. Unset elsewhere.
    CVxTypeVolume DayTradeVolume;
    CVxStructInstrument* Instrument = nullptr;  // not owned

    Key GetKey() const { return Key(InstrumentID, TradeID, Direction); }
    StatKey GetKeyStat() const { return StatKey(InstrumentID, Direction, Offset, HedgeFlag); }
};

// One position per instrument, direction, hedge flag and exchange.
struct CVxStructPosition {
    using Key = std::tuple<CVxTypeInstrumentID, CVxEnumDirection, CVxEnumHedgeFlag, CVxEnumExchangeType>;

    // What the price pass reads and writes on every tick comes first, together.
    CVxTypeInstrumentID InstrumentID;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    bool FromApi = false;
    mutable CVxChangeMark ChangeMark;  // of the storage's changed sets
    CVxStructQuote* Quote = nullptr;            // not owned
    CVxStructInstrument* Instrument = nullptr;  // not owned
    CVxTypeVolume Position{0};
    CVxTypePrice LastPrice;
    CVxTypePrice OpenPrice;
    CVxTypePrice PositionPrice;
    CVxTypeMoney FloatProfit;
    CVxTypeMoney PositionProfit;
    CVxTypeMoney Margin;
    CVxTypeVolume YdPosition;  // as the API gave it at the start of the day
    CVxTypeVolume YdVolume{0};
    CVxTypeVolume TodayVolume{0};
    CVxTypeVolume ClosableToday{0};
    CVxTypeVolume ClosableOlder{0};
    CVxTypeVolume PendingCloseToday{0};  // held by working close-today orders
    CVxTypeVolume PendingClose{0};       // held by other working close orders
    CVxTypeVolume CombineFrozen{0};
    CVxTypeMoney OpenCost;
    CVxTypeMoney PositionCost;
    CVxTypeMoney CloseProfit;
    CVxTypeVolume TodayOpenVolume{0};
    CVxTypeVolume TodayCloseVolume{0};
    CVxTypeVolume TodayOpenRemain{0};  // opened today by seen trades and not closed again
    CVxTypeVolume RoundTripVolume{0};  // of today's opens closed again today
    CVxTypeMoney RoundTripAmount;      // CFFEX: that closed part × multiple × closing price
    CVxTypePrice PreSettlementPrice;
    CVxTypeMoney PreMargin;
    // Its margin was worked out without its margin rate (the trading core sets this).
    bool MarginRateAwaited = false;

    Key GetKey() const { return Key(InstrumentID, Direction, HedgeFlag, ExchangeID); }
    bool AwaitsMarginRate() const { return MarginRateAwaited; }

    CVxTypeVolume GetTotalLong() const;    // "总多仓": Position when long, else no value
    CVxTypeVolume GetTotalShort() const;   // "总空仓"
    CVxTypeVolume GetTodayLong() const;    // "今多仓": TodayVolume when long
    CVxTypeVolume GetTodayShort() const;   // "今空仓"
    CVxTypePrice GetLongOpenPrice() const;   // "多头开仓价"
    CVxTypePrice GetShortOpenPrice() const;  // "空头开仓价"
    // "可平今量": on SHFE what is closable today less working close-today orders, never
    // below 0; 0 on other exchanges.
    CVxTypeVolume GetClosableTodayNow() const;
    // "可平量": all closable volume less all working close orders.
    CVxTypeVolume GetClosableNow() const;
    // "可平仓量": GetClosableNow less GetClosableTodayNow.
    CVxTypeVolume GetClosableOlderNow() const;
    CVxTypeMoney GetTotalProfit() const;  // "总盈亏"
    // "最新差价": LastPrice − PositionPrice with the instrument's price decimals (the
    // last price's without an instrument); no value unless both prices are valid.
    CVxTypePrice GetPriceDiff() const;

    // The names under which other parts of the program ask the same.
    CVxTypeVolume GetLongVolume() const { return GetTotalLong(); }
    CVxTypeVolume GetShortVolume() const { return GetTotalShort(); }
    CVxTypeVolume GetTodayLongVolume() const { return GetTodayLong(); }
    CVxTypeVolume GetTodayShortVolume() const { return GetTodayShort(); }
    CVxTypeVolume GetCloseTodayAvailable() const { return GetClosableTodayNow(); }
    CVxTypeVolume GetTotalCloseAvailable() const { return GetClosableNow(); }
    CVxTypeVolume GetCloseAvailable() const { return GetClosableOlderNow(); }
    CVxTypePrice GetLastPriceSpread() const { return GetPriceDiff(); }
};

inline CVxStructPosition::Key MakePositionKey(const CVxStructPosition& position) { return position.GetKey(); }

// What is still held of one opening trade.
struct CVxStructPositionDetail {
    using Key = std::tuple<CVxTypeInstrumentID, CVxEnumDirection, CVxEnumPositionDetailCombineType, CVxTypeDateTime,
                           CVxTypeTradeID, CVxTypeTradeID, CVxEnumPositionDetailCombineType>;

    // What the price pass reads and writes on every tick comes first, together, so that
    // revaluing a detail touches as few cache lines as can be.
    mutable CVxChangeMark ChangeMark;  // of the storage's changed sets
    CVxEnumPositionDate PositionDate = CVxEnumPositionDate::Today;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxEnumPositionDetailCombineType CombineType = CVxEnumPositionDetailCombineType::Plain;
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    CVxTypeVolume Volume;  // still held
    CVxTypePrice LastPrice;
    CVxTypeMoney PositionProfit;
    CVxTypeMoney FloatProfit;
    CVxTypeMoney Margin;
    CVxTypePrice PositionPrice;  // the price it is held at (see UpdatePositionPrice)
    CVxTypePrice OpenPrice;
    CVxTypePrice PreSettlementPrice;
    CVxStructQuote* Quote = nullptr;            // not owned
    CVxStructInstrument* Instrument = nullptr;  // not owned
    CVxTypeInstrumentID InstrumentID;
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxTypeTradeID TradeID;  // the opening trade
    CVxTypeOrderSysID OrderSysID;
    CVxTypeDateTime OpenDateTime{CVxTypeDateTime::kDefaultTime, 0, CVxTypeDateTime::KindDateTime};
    CVxTypeVolume OpenVolume{0};  // when it was reported
    CVxTypeVolume CloseVolume{0};
    CVxTypeMoney CloseAmount;
    CVxTypeMoney CloseProfit;
    CVxTypeInstrumentID CombInstrumentID;  // the combination it belongs to
    CVxTypeTradeID CombTradeID;
    int LegID = 0;  // 0 first leg, 1 second
    // Its margin was worked out without its margin rate (the trading core sets this).
    bool MarginRateAwaited = false;

    bool AwaitsMarginRate() const { return MarginRateAwaited; }
    // On DCE the third element is always 1 (plain), so a detail keeps its key when it
    // enters or leaves a combination; the last element is always its own state.
    Key GetKey() const;
    // "开仓时间": the time for a detail opened today, the date for an earlier one.
    CVxTypeDateTime GetOpenTime() const;
    // PositionPrice: for a detail of an earlier day the previous settlement price when
    // there is one, otherwise (and for today's details) the open price.
    void UpdatePositionPrice();
};

struct CVxStructPositionCombine {
    using Key = std::tuple<CVxTypeInstrumentID, CVxEnumDirection, CVxEnumHedgeFlag>;

    mutable CVxChangeMark ChangeMark;  // of the storage's changed sets
    CVxTypeInstrumentID InstrumentID;
    CVxTypeInstrumentID Leg1InstrumentID;
    CVxTypeInstrumentID Leg2InstrumentID;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;  // of the first leg
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxTypeVolume Volume;
    CVxTypePrice OpenPrice;  // first leg's open price less the second's, averaged

    Key GetKey() const { return Key(InstrumentID, Direction, HedgeFlag); }
};

// A closed position from a settlement statement or from matching a close to details.
struct CVxStructCloseDetail {
    CVxTypeDateTime CloseDate;
    CVxTypeDateTime OpenDate;
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    CVxTypeInstrumentID InstrumentID;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxTypeVolume Volume;
    CVxTypePrice OpenPrice;
    CVxTypePrice PreSettlementPrice;  // the price the close profit by date is reckoned from
    CVxTypePrice TradePrice;
    CVxTypeMoney CloseProfit;         // by date
    CVxTypeMoney CloseProfitByTrade;  // against the open price
    CVxTypeTradeID TradeIDs[2];       // the opening and the closing trade
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxStructInstrument* Instrument = nullptr;  // not owned
};

// The record in which the trading core pairs the two leg trades of a combination
// trade; the core gives the fields their meaning.
struct CVxStructCombineTrade {
    int ID = 0;    // time in seconds × 512 + a wrapping 9-bit counter
    int Flag = 1;
    CVxStructTrade Leg1Trade;
    CVxStructTrade Leg2Trade;
    CVxTypeInstrumentID CombInstrumentID;
    CVxTypePrice Leg1Price;
    CVxTypePrice Leg2Price;
    CVxTypePrice CombPrice;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    CVxTypeTradeID TradeID;
    CVxEnumOffsetFlag Offset = CVxEnumOffsetFlag::Open;
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxTypeVolume Volume;
    CVxTypeDateTime TradeDateTime;
    CVxEnumTradeType TradeType = CVxEnumTradeType::Common;
    CVxTypeMoney Commission;
    CVxStructInstrument* Instrument = nullptr;  // not owned
};

// One leg of a user-defined combination (declared; nothing builds one yet).
struct CVxCustomCombineInstrumentItem {
    CVxTypeInstrumentID LegInstrumentID;
    CVxEnumDirection LegDirection = CVxEnumDirection::Buy;
    CVxTypeMultiple LegMultiple;

    CVxTypeInstrumentID GetKey() const { return LegInstrumentID; }
    void BindXml(Utility::TieList& ties);
};
using CVxCustomCombineLegList =
    CVxList<CVxCustomCombineInstrumentItem, CVxTypeInstrumentID, &CVxCustomCombineInstrumentItem::GetKey>;

// A user-defined combination (declared; nothing creates, loads or saves one yet).
struct CVxCustomCombineInstrument {
    CVxTypeInstrumentID CombineInstrumentID;
    CVxCustomCombineLegList Legs;
    CVxTypeVolume SingleStepVolume;
    CVxTypePrice PriceInRange;
    CVxTypeSecond NoTradeSeconds;

    void BindXml(Utility::TieList& ties);
};

}  // namespace VxDataType
