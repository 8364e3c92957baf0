// API fields to program records: code mappings and the conversion of every answer the
// gateway publishes except orders (OrderConvert.cpp).
#include "api/RecordConvert.h"

#include <cstring>

#include "api/ApiText.h"

using namespace TradeApi;
using namespace VxDataType;

namespace Api {
namespace {

// The position counts: ExchangeFromApi returns index + 1 as the program's exchange number, so SHFE
// is 1 and CFFEX is 4. Reordering the names would renumber the exchanges.
constexpr const char* kExchangeIDs[] = {"SHFE", "DCE", "CZCE", "CFFEX"};

// A price of zero means "none" in the API's market data.
double NoValuePrice(double value) { return IsZeroNumber(value) ? kNoValue : value; }

// A code other than '0' or '1' leaves the target as it was. Positions use other direction codes
// and do not come through here.
void MapDirection(char code, CVxEnumDirection& target) {
    if (code == '0') target = CVxEnumDirection::Buy;
    if (code == '1') target = CVxEnumDirection::Sell;
}

// The digit's value is the program's offset number, '3' giving 3; codes outside '0' to '4' change
// nothing.
void MapOffset(char code, CVxEnumOffsetFlag& target) {
    if (code >= '0' && code <= '4') target = code - '0';
}

// Every code but '1' counts as Hedge, unlike the two mappings above, which keep the old value on
// an unknown code.
CVxEnumHedgeFlag MapHedge(char code) {
    return code == '1' ? CVxEnumHedgeFlag::Speculation : CVxEnumHedgeFlag::Hedge;
}

}  // namespace

// The text may fill its array without a terminating zero, so its length is bounded by the size
// passed in. For an empty or unknown name the result is false and the caller's exchange number
// stays unchanged.
bool ExchangeFromApi(const char* exchangeId, std::size_t size, int& exchange) {
    const std::string_view text(exchangeId, ::strnlen(exchangeId, size));
    for (int i = 0; i < 4; ++i) {
        if (text == kExchangeIDs[i]) {
            exchange = i + 1;
            return true;
        }
    }
    return false;
}

// Codes starting with 202 and 102 are merged by direction of the transfer, so a record does not
// tell which of the two came. TradeCodeToApi therefore cannot restore a 102 code; it writes the
// 202 form.
int TradeCodeFromApi(const char (&tradeCode)[7]) {
    const std::string_view code = ApiBytes(tradeCode);
    if (code == "204002") return CVxEnumTradeCode::QueryBankBalance;
    if (code == "204999") return CVxEnumTradeCode::QueryBankDetail;
    if (code == "202001" || code == "102001") return CVxEnumTradeCode::BankToFuture;
    if (code == "202002" || code == "102002") return CVxEnumTradeCode::FutureToBank;
    return CVxEnumTradeCode::UnknownCode;
}

// The inverse for requests: codes 1 to 4 index the table, so 3 gives "202001". Any other code
// returns false and leaves the buffer as it was.
bool TradeCodeToApi(int code, char (&tradeCode)[7]) {
    static const char* const kCodes[] = {"204002", "204999", "202001", "202002"};
    if (code < 1 || code > 4) return false;
    // Six characters and the zero set next fill the seven-byte array exactly.
    std::memcpy(tradeCode, kCodes[code - 1], 6);
    tradeCode[6] = '\0';
    return true;
}

// Everything that is not Buy goes out as a sell, an unset direction included, so a caller has to
// have set it.
char DirectionToApi(int direction) { return direction == CVxEnumDirection::Buy ? '0' : '1'; }

// Hedge, and anything else that is not Speculation, is sent as '3'; MapHedge reads that back as
// Hedge.
char HedgeToApi(int hedge) { return hedge == CVxEnumHedgeFlag::Speculation ? '1' : '3'; }

// The code is written in either case, '0' standing in for an offset outside 0 to 4; only the
// return value tells the two apart.
bool OffsetToApi(int offset, char& code) {
    const bool known = offset >= 0 && offset <= 4;
    code = known ? static_cast<char>('0' + offset) : '0';
    return known;
}

// Both signs are needed: more than 8 characters and an '&'. A long option ID without '&' is
// thereby not taken for a combination.
bool IsCombinationID(const char* instrumentId, std::size_t size) {
    const std::string_view id(instrumentId, ::strnlen(instrumentId, size));
    return id.size() > 8 && id.find('&') != std::string_view::npos;
}

// Brings a difference of two times of day into -43200 to 43199 seconds, the shorter way round
// midnight. With an exchange clock at 00:00:05 and a local one at 23:59:55 the difference is
// -86390, and the result is 10.
int NormalizeClockOffset(long long seconds) {
    constexpr long long kHalfDay = 43200, kDay = 86400;
    // The remainder of a negative number is negative in C++, hence the added day and the second
    // remainder: -86390 + 43200 = -43190, plus 86400 is 43210, less 43200 is 10.
    return static_cast<int>(((seconds + kHalfDay) % kDay + kDay) % kDay - kHalfDay);
}

void ConvertInstrument(const CThostFtdcInstrumentField& f, CVxStructInstrument& r) {
    r.InstrumentID = FromApiText(f.InstrumentID);
    r.InstrumentName = FromApiText(f.InstrumentName);
    // A multiplier of zero or less is replaced by 1, so amounts calculated with it do not vanish
    // or change sign.
    r.VolumeMultiple.value = f.VolumeMultiple > 0 ? f.VolumeMultiple : 1.0;
    MapExchange(f.ExchangeID, r.ExchangeID);
    r.ProductID = FromApiText(f.ProductID);
    r.PriceTick.value = f.PriceTick;
    r.IsTrading = f.IsTrading;
    r.ExpireDate = FromApiText(f.ExpireDate);
    if (f.ProductClass >= '1' && f.ProductClass <= '5') r.ProductClass = f.ProductClass - '0';
    // Exchanges list a combination as a futures instrument with a long id; options have
    // long ids too but a class of their own.
    if (f.ProductClass == '1' && ::strnlen(f.InstrumentID, sizeof f.InstrumentID) > 8)
        r.ProductClass = CVxEnumProductClass::Combination;
    // Each flag is true for the code '1' alone; any other code reads as false.
    r.PositionTypeFlag = f.PositionType == '1';
    r.PositionDateTypeFlag = f.PositionDateType == '1';
    r.MaxMarketOrderVolume.value = f.MaxMarketOrderVolume;
    r.MaxLimitOrderVolume.value = f.MaxLimitOrderVolume;
    r.Normalize();  // price decimals from the tick, the SHFE flag
}

void ConvertQuote(const CThostFtdcDepthMarketDataField& f, CVxStructQuote& r) {
    r.InstrumentID = FromApiText(f.InstrumentID);
    MapExchange(f.ExchangeID, r.ExchangeID);
    r.LastPrice.value = NoValuePrice(f.LastPrice);
    r.PreSettlementPrice.value = NoValuePrice(f.PreSettlementPrice);
    r.PreClosePrice.value = NoValuePrice(f.PreClosePrice);
    r.PreOpenInterest.value = f.PreOpenInterest;
    // Open, highest and lowest price, like the two limit prices below, are copied as they come: a
    // zero stays a zero here and does not become "none".
    r.OpenPrice.value = f.OpenPrice;
    r.HighestPrice.value = f.HighestPrice;
    r.LowestPrice.value = f.LowestPrice;
    r.Volume.value = f.Volume;
    r.Turnover.value = f.Turnover;
    r.OpenInterest.value = f.OpenInterest;
    r.ClosePrice.value = NoValuePrice(f.ClosePrice);
    r.SettlementPrice.value = NoValuePrice(f.SettlementPrice);
    r.UpperLimitPrice.value = f.UpperLimitPrice;
    r.LowerLimitPrice.value = f.LowerLimitPrice;
    // The date part is the trading day, which in a night session can be later than the calendar
    // day.
    r.UpdateTime.SetDateFromText(ApiBytes(f.TradingDay));
    r.UpdateTime.SetTimeFromText(ApiBytes(f.UpdateTime));
    // Forces the value into 0 to 999 whatever arrives: 1500 gives 500 and -1 gives 999. Nothing is
    // carried over into the seconds.
    r.UpdateTime.milliseconds = (f.UpdateMillisec % 1000 + 1000) % 1000;
    r.BidPrice1.value = NoValuePrice(f.BidPrice1);
    r.BidVolume1.value = f.BidVolume1;
    r.AskPrice1.value = NoValuePrice(f.AskPrice1);
    r.AskVolume1.value = f.AskVolume1;
}

void ConvertTrade(const CThostFtdcTradeField& f, CVxStructTrade& r) {
    r.InstrumentID = FromApiText(f.InstrumentID);
    MapExchange(f.ExchangeID, r.ExchangeID);
    r.TradeID = FromApiText(f.TradeID);
    MapDirection(f.Direction, r.Direction);
    // The same source as OrderID in ConvertOrder, so a trade can be matched to its order by this
    // ID.
    r.OrderID = FromApiText(f.OrderSysID);
    MapOffset(f.OffsetFlag, r.Offset);
    r.HedgeFlag = MapHedge(f.HedgeFlag);
    r.Price.value = f.Price;
    r.Volume.value = f.Volume;
    r.OrderRef = FromApiText(f.OrderRef);
    r.TradeDateTime.SetDateFromText(ApiBytes(f.TradingDay));
    r.TradeDateTime.SetTimeFromText(ApiBytes(f.TradeTime));
    r.TradeDateTime.milliseconds = 0;
    // Shifted by one like the order type in ConvertOrder: '0' becomes 1 and '4' becomes 5. Other
    // codes leave the type unset.
    if (f.TradeType >= '0' && f.TradeType <= '4') r.TradeType = f.TradeType - '0' + 1;
}

void ConvertPosition(const CThostFtdcInvestorPositionField& f, CVxStructPosition& r) {
    r.FromApi = true;
    r.InstrumentID = FromApiText(f.InstrumentID);
    MapExchange(f.ExchangeID, r.ExchangeID);
    // Positions number their sides '2' and '3' where orders and trades use '0' and '1', so
    // MapDirection would not recognise them. Any other code leaves the direction as it was.
    if (f.PosiDirection == '2') r.Direction = CVxEnumDirection::Buy;
    if (f.PosiDirection == '3') r.Direction = CVxEnumDirection::Sell;
    r.HedgeFlag = MapHedge(f.HedgeFlag);
    r.YdPosition.value = f.YdPosition;
    r.Position.value = f.Position;
    // One answer describes either the holding of earlier days or today's, so only one of the two
    // volumes is filled. With date code '2' and a position of 5, YdVolume becomes 5 and
    // TodayVolume keeps its value; whoever wants both has to combine two records.
    if (f.PositionDate == '2')
        r.YdVolume.value = f.Position;
    else
        r.TodayVolume.value = f.Position;
    r.OpenCost.value = f.OpenCost;
    r.PositionCost.value = f.PositionCost;
    r.PreMargin.value = f.PreMargin;
    r.Margin.value = f.UseMargin;
    r.CloseProfit.value = f.CloseProfit;
    r.PositionProfit.value = f.PositionProfit;
    r.PreSettlementPrice.value = f.PreSettlementPrice;
}

void ConvertPositionDetail(const CThostFtdcInvestorPositionDetailField& f, CVxStructPositionDetail& r) {
    r.InstrumentID = FromApiText(f.InstrumentID);
    MapExchange(f.ExchangeID, r.ExchangeID);
    MapDirection(f.Direction, r.Direction);
    r.HedgeFlag = MapHedge(f.HedgeFlag);
    // The field's open date is all that is read; no time of day is set.
    r.OpenDateTime.SetDateFromText(ApiBytes(f.OpenDate));
    r.TradeID = FromApiText(f.TradeID);
    r.Volume.value = f.Volume;
    // Both volumes start from the same number; what was closed is kept apart in CloseVolume.
    r.OpenVolume.value = f.Volume;
    r.OpenPrice.value = f.OpenPrice;
    r.PreSettlementPrice.value = f.LastSettlementPrice;
    r.CombineType = f.TradeType == '4' ? CVxEnumPositionDetailCombineType::CombinationLeg
                                       : CVxEnumPositionDetailCombineType::Plain;
    r.CloseAmount.value = f.CloseAmount;
    r.CloseVolume.value = f.CloseVolume;
    // The API reports a detail's close profit in two ways; the by-date figure is the one kept.
    r.CloseProfit.value = f.CloseProfitByDate;
}

void ConvertCombineDetail(const CThostFtdcInvestorPositionCombineDetailField& f, CVxStructPositionDetail& r) {
    r.InstrumentID = FromApiText(f.InstrumentID);
    MapExchange(f.ExchangeID, r.ExchangeID);
    MapDirection(f.Direction, r.Direction);
    r.HedgeFlag = MapHedge(f.HedgeFlag);
    r.OpenDateTime.SetDateFromText(ApiBytes(f.OpenDate));
    r.TradeID = FromApiText(f.TradeID);
    r.Volume.value = f.TotalAmt;
    r.CombInstrumentID = FromApiText(f.CombInstrumentID);
    r.CombTradeID = FromApiText(f.ComTradeID);
    r.LegID = f.LegID;
    // A leg number other than 0 or 1 leaves the combine type as it was, whereas
    // ConvertPositionDetail sets it in either case.
    if (f.LegID == 0 || f.LegID == 1) r.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
}

void ConvertAccount(const CThostFtdcTradingAccountField& f, CVxStructAccount& r) {
    r.FromApi = 1;
    r.PreBalance.value = f.PreBalance;
    r.PreCredit.value = f.PreCredit;
    r.PreMortgage.value = f.PreMortgage;
    // Credit is taken out of the balance and kept in its own member: a balance of 1000 with a
    // credit of 200 is stored as 800 and 200. Code that needs the API's figure must add them
    // again; Available is not adjusted.
    r.Balance.value = f.Balance - f.Credit;
    r.Available.value = f.Available;
    r.Interest.value = f.Interest;
    r.Deposit.value = f.Deposit;
    r.Withdraw.value = f.Withdraw;
    r.FrozenMargin.value = f.FrozenMargin;
    r.FrozenCommission.value = f.FrozenCommission;
    r.CurrMargin.value = f.CurrMargin;
    r.Commission.value = f.Commission;
    r.CloseProfit.value = f.CloseProfit;
    r.PositionProfit.value = f.PositionProfit;
    r.WithdrawQuota.value = f.WithdrawQuota;
    r.Reserve.value = f.Reserve;
    r.Credit.value = f.Credit;
    r.Mortgage.value = f.Mortgage;
    r.DeliveryMargin.value = f.DeliveryMargin;
}

void ConvertMarginRate(const CThostFtdcInstrumentMarginRateField& f, CVxStructMarginRate& r) {
    // Marks the record as filled from an answer, so rates that are really zero can be told from a
    // record never filled.
    r.IsValid = 1;
    r.InstrumentID = FromApiText(f.InstrumentID);
    r.HedgeFlag = MapHedge(f.HedgeFlag);
    r.LongMarginRatioByMoney = f.LongMarginRatioByMoney;
    r.LongMarginRatioByVolume = f.LongMarginRatioByVolume;
    r.ShortMarginRatioByMoney = f.ShortMarginRatioByMoney;
    r.ShortMarginRatioByVolume = f.ShortMarginRatioByVolume;
}

void ConvertCommissionRate(const CThostFtdcInstrumentCommissionRateField& f, CVxStructCommissionRate& r) {
    r.IsValid = 1;
    r.InstrumentID = FromApiText(f.InstrumentID);
    r.OpenRatioByMoney = f.OpenRatioByMoney;
    r.OpenRatioByVolume = f.OpenRatioByVolume;
    r.CloseRatioByMoney = f.CloseRatioByMoney;
    r.CloseRatioByVolume = f.CloseRatioByVolume;
    r.CloseTodayRatioByMoney = f.CloseTodayRatioByMoney;
    r.CloseTodayRatioByVolume = f.CloseTodayRatioByVolume;
}

void ConvertInvestor(const CThostFtdcInvestorField& f, CVxStructInvestor& r) {
    r.InvestorID = FromApiText(f.InvestorID);
    r.BrokerID = FromApiText(f.BrokerID);
    r.InvestorName = FromApiText(f.InvestorName);
}

void ConvertInstrumentStatus(const CThostFtdcInstrumentStatusField& f, CVxStructInstrumentStatus& r) {
    MapExchange(f.ExchangeID, r.ExchangeID);
    r.InstrumentID = FromApiText(f.InstrumentID);
    // The raw status character is the stored code. The cast to unsigned char keeps a byte above
    // 127 from turning negative where char is signed.
    r.InstrumentStatus = static_cast<unsigned char>(f.InstrumentStatus);
    // Only a time of day is set; the record gets no date from this answer.
    r.EnterTime.SetTimeFromText(ApiBytes(f.EnterTime));
}

void ConvertTransferDetail(const CThostFtdcTransferSerialField& f, CVxStructTransferDetail& r) {
    r.TradeDateTime.SetDateFromText(ApiBytes(f.TradeDate));
    r.TradeDateTime.SetTimeFromText(ApiBytes(f.TradeTime));
    r.TradeDateTime.milliseconds = 0;
    // A code TradeCodeFromApi does not list becomes UnknownCode, and the rest of the entry is
    // converted all the same.
    r.TradeCode = TradeCodeFromApi(f.TradeCode);
    r.FutureSerial = f.FutureSerial;
    r.BrokerID = FromApiText(f.BrokerID);
    r.AccountID = FromApiText(f.AccountID);
    r.BankSerial = FromApiText(f.BankSerial);
    r.BankID = FromApiText(f.BankID);
    r.BankBranchID = FromApiText(f.BankBranchID);
    r.BankAccount = FromApiText(f.BankAccount);
    r.IdentifiedCardNo = FromApiText(f.IdentifiedCardNo);
    r.CurrencyID = FromApiText(f.CurrencyID);
    r.TradeAmount.value = f.TradeAmount;
    r.ErrorMsg = FromApiText(f.ErrorMsg);
}

void ConvertBankAccount(const CThostFtdcNotifyQueryAccountField& f, CVxStructBankAccount& r) {
    r.BankAccount = FromApiText(f.BankAccount);
    r.UseAmount.value = f.BankUseAmount;
    r.FetchAmount.value = f.BankFetchAmount;
    r.CurrencyID = FromApiText(f.CurrencyID);
}

// Fills the bank's name but no account. ConvertAccountRegister writes the same record type the
// other way round, so the bank and branch IDs are what the two kinds of record have in common.
void ConvertContractBank(const CThostFtdcContractBankField& f, CVxStructContractBank& r) {
    r.BankID = FromApiText(f.BankID);
    r.BankBranchID = FromApiText(f.BankBrchID);
    r.BankName = FromApiText(f.BankName);
}

// BankName is left untouched here, so a record filled by this conversion alone gets no name from
// it.
void ConvertAccountRegister(const CThostFtdcAccountregisterField& f, CVxStructContractBank& r) {
    r.BankID = FromApiText(f.BankID);
    r.BankBranchID = FromApiText(f.BankBranchID);
    r.BankAccount = FromApiText(f.BankAccount);
}

}  // namespace Api
