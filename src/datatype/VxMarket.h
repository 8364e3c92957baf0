// Market and reference records: instruments with their contract data and rate lookup,
// quotes with their derived values, trading phases, margin and commission rates, the
// investor, the broker's banks, the bank balance and bank-futures transfers.
#pragma once

#include <string>
#include <tuple>

#include "datatype/VxChangeMark.h"
#include "datatype/VxEnums.h"
#include "datatype/VxList.h"
#include "datatype/VxTypes.h"

namespace Utility {
class TieList;
}

namespace VxDataType {

// Margin rates of one instrument and hedge flag; 1e50 where unknown.
struct CVxStructMarginRate {
    using Key = std::tuple<CVxTypeInstrumentID, CVxEnumHedgeFlag>;

    int IsValid = 0;  // set when the record came from the API
    CVxTypeInstrumentID InstrumentID;
    CVxEnumHedgeFlag HedgeFlag = CVxEnumHedgeFlag::Speculation;
    CVxTypeSRatioByMoney LongMarginRatioByMoney;
    CVxTypeSRatioByVolume LongMarginRatioByVolume;
    CVxTypeSRatioByMoney ShortMarginRatioByMoney;
    CVxTypeSRatioByVolume ShortMarginRatioByVolume;

    Key GetKey() const { return Key(InstrumentID, HedgeFlag); }
    // The cache form: "InstrumentID", "HedgeFlag" and the four ratios (-1e50 when
    // missing) as child elements; the valid flag is not stored.
    void BindXml(Utility::TieList& ties);
};
using CVxMarginRateList = CVxList<CVxStructMarginRate, CVxStructMarginRate::Key, &CVxStructMarginRate::GetKey>;

// Commission rates of one instrument; 1e50 where unknown.
struct CVxStructCommissionRate {
    int IsValid = 0;
    CVxTypeInstrumentID InstrumentID;
    CVxTypeSRatioByMoney OpenRatioByMoney;
    CVxTypeSRatioByVolume OpenRatioByVolume;
    CVxTypeSRatioByMoney CloseRatioByMoney;
    CVxTypeSRatioByVolume CloseRatioByVolume;
    CVxTypeSRatioByMoney CloseTodayRatioByMoney;
    CVxTypeSRatioByVolume CloseTodayRatioByVolume;

    CVxTypeInstrumentID GetKey() const { return InstrumentID; }
    // The cache form: "InstrumentID" and the six ratios (-1e50 when missing).
    void BindXml(Utility::TieList& ties);
};
using CVxCommissionRateList = CVxList<CVxStructCommissionRate, CVxTypeInstrumentID, &CVxStructCommissionRate::GetKey>;

// Decimals of an instrument's prices: the decimal places of its tick, at most 4 (a tick
// of 1 or more gives 0, 0.2 gives 1, 0.25 and 0.05 give 2, below 0.0001 gives 4).
int PriceDecimalsOfTick(double tick);

struct CVxStructInstrument {
    CVxTypeInstrumentID InstrumentID;
    CVxTypeInstrumentID Leg1InstrumentID;  // legs of a combination
    CVxTypeInstrumentID Leg2InstrumentID;
    CVxTypeInstrumentName InstrumentName;
    CVxTypeMultiple VolumeMultiple{1.0, 0};  // contract size, never 0 or negative
    CVxTypeInstrumentID ProductID;
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    CVxEnumProductClass ProductClass = CVxEnumProductClass::Futures;
    CVxTypeDate ExpireDate;  // last trading date, YYYYMMDD
    CVxTypeVolume MaxMarketOrderVolume;
    CVxTypeVolume MaxLimitOrderVolume;
    int IsTrading = 0;  // the broker's list says it trades; 0 also once the list no longer has it
    int PositionTypeFlag = 0;      // the API's position type is '1'
    int PositionDateTypeFlag = 0;  // the API's position date type is '1'
    CVxTypePrice PriceTick{0.01, 2};
    int PriceDecimals = 2;
    int NotSHFE = 0;
    // Refreshed by every rate lookup (list columns read rates through const records).
    mutable bool MarginRateMissing = false;
    mutable bool CommissionRateMissing = false;
    const CVxMarginRateList* MarginRates = nullptr;          // the trading core's; not owned
    const CVxCommissionRateList* CommissionRates = nullptr;  // the trading core's; not owned

    CVxTypeInstrumentID GetKey() const { return InstrumentID; }

    // No longer traded: a contract past its last trading day, which the broker's list
    // marks as not trading or no longer holds. Only a record that came with the broker's
    // list (it gives the expiry date) can say so.
    bool IsExpired() const { return IsTrading == 0 && !ExpireDate.IsEmpty(); }
    // Re-derives what follows from the contract data: NotSHFE from the exchange, the
    // price decimals (also the tick's own) from the tick, and a multiple that is not
    // positive becomes 1. Call after filling the record from the API or the cache.
    void Normalize();

    // Copies the speculation rate of this instrument into `rate` when the list holds
    // one, and marks the rate missing unless a valid one was found. Without a list the
    // output and the flag stay as they are.
    void GetMarginRate(CVxStructMarginRate& rate) const;
    void GetCommissionRate(CVxStructCommissionRate& rate) const;

    // The cache form: "InstrumentID", "VolumeMultiple", "PriceTick", "ProductClass",
    // "ExchangeID", "ProductID" as child elements; nothing else is stored.
    void BindXml(Utility::TieList& ties);
};

// The words a price is refused with where it is typed and before an order goes out: a
// price with more decimals than the instrument's tick ("价格不能有小数 (最小变动价位 1)",
// "价格最多1位小数 (最小变动价位 0.2)"), or one that is not a whole number of its ticks
// ("价格不是最小变动价位的整数倍 (最小变动价位 0.2)"). Empty when the price is on the
// tick, or the instrument has no usable tick.
std::string PriceDecimalsRefusal(const CVxStructInstrument& instrument);
std::string PriceTickRefusal(const CVxStructInstrument& instrument, double price);

// For a combination instrument (product class 3) whose code is a prefix, a blank, the
// first leg, "&" and the second leg ("SP a1101&a1105"): the two legs and true.
// Otherwise false, leaving the outputs unchanged.
bool ParseCombinationLegs(const CVxStructInstrument& instrument, CVxTypeInstrumentID& leg1, CVxTypeInstrumentID& leg2);

// The latest market data of one instrument.
struct CVxStructQuote {
    mutable CVxChangeMark ChangeMark;  // of the storage's changed sets
    CVxTypeDateTime LocalTime;
    CVxTypeInstrumentID InstrumentID;
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    CVxTypePrice LastPrice;
    CVxTypePrice PreSettlementPrice;
    CVxTypePrice PreClosePrice;
    CVxTypeVolume PreOpenInterest;
    CVxTypePrice OpenPrice;
    CVxTypePrice HighestPrice;
    CVxTypePrice LowestPrice;
    CVxTypeVolume Volume;      // the day's volume
    CVxTypeVolume LastVolume;  // volume of the latest tick
    CVxTypeMoney Turnover;
    CVxTypeVolume OpenInterest;
    CVxTypePrice ClosePrice;
    CVxTypePrice SettlementPrice;
    CVxTypePrice UpperLimitPrice;
    CVxTypePrice LowerLimitPrice;
    CVxTypeDateTime UpdateTime;  // trading day and update time with milliseconds
    CVxTypePrice BidPrice1;
    CVxTypeVolume BidVolume1;
    CVxTypePrice AskPrice1;
    CVxTypeVolume AskVolume1;
    CVxTypePrice CombBidPrice;  // of a combination, worked out from its legs
    CVxTypeVolume CombBidVolume;
    CVxTypePrice CombAskPrice;
    CVxTypeVolume CombAskVolume;
    CVxStructInstrument* Instrument = nullptr;  // not owned; null until attached

    CVxTypeInstrumentID GetKey() const { return InstrumentID; }

    // "涨跌": last − previous settlement with the last price's decimals; no value unless
    // both prices are valid.
    CVxTypePrice GetChange() const;
    // "涨跌幅": last / previous settlement − 1; no value unless the last price is valid
    // and the previous settlement is a valid positive price.
    CVxTypePercent GetChangeRatio() const;
    // "持仓增减": open interest − previous open interest; no value unless both are valid.
    CVxTypeVolume GetOpenInterestChange() const;
    // "合约名": the attached instrument's name, empty without one; an expired contract's
    // name says so ("(已到期)"), so that the quote it keeps (last price, time) is not taken
    // for a market that still trades.
    CVxTypeInstrumentName GetInstrumentName() const;
    // The mark of an expired contract's quote ("(已到期)"), empty for one that trades (or
    // without an instrument): every view that shows the quote marks it alike.
    std::string GetExpiredMark() const;
    // "当日均价": turnover / volume (/ volume multiple except on CZCE) in the previous
    // settlement's format; the previous settlement while nothing traded today (an unset
    // volume counts as none) or without an instrument.
    CVxTypePrice GetAveragePrice() const;
    // The best ask; without one (unset, or no ask price and no ask volume) the previous
    // settlement before the day's first trade, else the upper limit price.
    CVxTypePrice GetAskPrice() const;
    // The best bid, with the same fall-backs (the lower limit price after trading).
    CVxTypePrice GetBidPrice() const;
};

// A trading-phase change of an exchange or instrument.
struct CVxStructInstrumentStatus {
    CVxEnumExchangeType ExchangeID = CVxEnumExchangeType::SHFE;
    CVxTypeInstrumentID InstrumentID;
    CVxEnumInstrumentStatus InstrumentStatus;
    CVxTypeDateTime EnterTime;  // the time of day the phase began
};

struct CVxStructInvestor {
    CVxTypeInvestorID InvestorID;
    CVxTypeBrokerID BrokerID;
    CVxFixedText<80, true> InvestorName;
};

// A bank the broker works with, with the investor's account there when one is registered.
struct CVxStructContractBank {
    CVxTypeBankID BankID;
    CVxFixedText<4> BankBranchID;
    CVxFixedText<100, true> BankName;
    std::string BankAccount;  // the whole account number; empty when none is registered

    CVxTypeBankID GetKey() const { return BankID; }
};

// The balance of the trader's bank account.
struct CVxStructBankAccount {
    CVxTypeBankAccount BankAccount;
    CVxTypeMoney UseAmount;    // usable, as the bank reports it
    CVxTypeMoney FetchAmount;  // can be fetched
    CVxFixedText<3> CurrencyID;

    // The four labelled lines shown when the bank balance query returns.
    std::string ToText() const;
    std::string ToString() const { return ToText(); }
};

// One bank-futures transfer.
struct CVxStructTransferDetail {
    using Key = std::tuple<CVxTypeDateTime, CVxTypeTradeSerialNo, CVxTypeBankSerial>;

    CVxTypeDateTime TradeDateTime{CVxTypeDateTime::kDefaultTime, 0, CVxTypeDateTime::KindDateTime};
    CVxEnumTradeCode TradeCode;
    CVxTypeTradeSerialNo FutureSerial;
    CVxTypeBrokerID BrokerID;
    CVxFixedText<12> AccountID;
    CVxTypeBankSerial BankSerial;
    CVxTypeBankID BankID;
    CVxFixedText<4> BankBranchID;
    CVxTypeBankAccount BankAccount;
    CVxFixedText<20> IdentifiedCardNo;
    CVxFixedText<3> CurrencyID;
    CVxTypeMoney TradeAmount;
    CVxTypeErrmsg ErrorMsg;

    Key GetKey() const { return Key(TradeDateTime, FutureSerial, BankSerial); }
};

}  // namespace VxDataType
