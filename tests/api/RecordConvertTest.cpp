// Record conversion: API fields into program records (instruments, quotes, orders,
// trades, positions, details, account, rates, bank records), the code mappings, and
// orders into the API's insertion and action.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "api/RecordConvert.h"
#include "platform/TextCodec.h"

using namespace TradeApi;
using namespace VxDataType;

namespace {

// Fills a fixed-size API field as the API would deliver it, with N deduced from the array so no
// caller passes a size. At most N - 1 bytes are copied, so the last byte stays zero and the text
// is terminated; longer text is cut by bytes, not by characters.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
    // Needed because the copy below writes no terminator and tests reuse fields: "INE" put over
    // "CFFEX" would otherwise read "INEEX".
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A minimal instrument whose unset fields are all zero. The multiple of 10 and the exchange DCE
// are defaults that a test overwrites when it is about them.
CThostFtdcInstrumentField Instrument(const char* id, char productClass, double tick) {
    CThostFtdcInstrumentField f{};
    Put(f.InstrumentID, id);
    Put(f.ExchangeID, "DCE");
    f.ProductClass = productClass;
    f.PriceTick = tick;
    f.VolumeMultiple = 10;
    return f;
}

TEST(RecordConvert, InstrumentDecimalsFollowTheTicksDecimalPlaces) {
    // The count comes from the tick's decimal digits, not its size: 2.5 gives 1 and 0.25 gives 2,
    // while 1 and 5 give 0. Four is the ceiling, so 0.00001 with its five places gives 4, and a
    // tick of 0, which has no digits to count, gives 4 as well.
    const struct {
        double tick;
        int decimals;
    } cases[] = {{0.2, 1}, {0.01, 2}, {1, 0}, {5, 0}, {0.5, 1}, {0.25, 2}, {2.5, 1}, {0.00001, 4}, {0, 4}};
    for (const auto& c : cases) {
        CVxStructInstrument r;
        Api::ConvertInstrument(Instrument("a1205", '1', c.tick), r);
        EXPECT_EQ(r.PriceDecimals, c.decimals) << c.tick;
        EXPECT_EQ(r.PriceTick.decimals, c.decimals) << c.tick;
    }
}

TEST(RecordConvert, OnlyLongFuturesIdsBecomeCombinations) {
    // Neither the id's length nor the API class decides alone. The spread id under class '1'
    // becomes 3 while the short "rb1205" under the same class stays 1, and the twelve-character
    // option id under class '2' stays 2. An API class of '3' is a combination already.
    const struct {
        const char* id;
        char apiClass;
        int programClass;
    } cases[] = {{"SP a1205&a1209", '1', 3}, {"rb1205", '1', 1}, {"m1205-C-2500", '2', 2}, {"SPC a1205&m1205", '3', 3}};
    for (const auto& c : cases) {
        CVxStructInstrument r;
        Api::ConvertInstrument(Instrument(c.id, c.apiClass, 1), r);
        EXPECT_EQ(r.ProductClass.code, c.programClass) << c.id;
    }
}

TEST(RecordConvert, InstrumentFieldsAndDefaults) {
    CThostFtdcInstrumentField f = Instrument("IF1201", '1', 0.2);
    Put(f.ExchangeID, "CFFEX");
    // The API's texts are GBK and the records hold UTF-8, so the name is encoded here and must
    // come back as the same characters below.
    Put(f.InstrumentName, Platform::Utf8ToGbk("沪深300指数1201"));
    Put(f.ExpireDate, "20120120");
    f.VolumeMultiple = 0;
    // Sets one of the two position flags; PositionDateType stays zero, which is why
    // PositionDateTypeFlag is expected false below.
    f.PositionType = '1';
    f.MaxLimitOrderVolume = 20;
    CVxStructInstrument r;
    Api::ConvertInstrument(f, r);
    EXPECT_EQ(r.InstrumentID.ToString(), "IF1201");
    EXPECT_EQ(r.InstrumentName.ToString(), "沪深300指数1201");
    EXPECT_EQ(r.ExchangeID.code, CVxEnumExchangeType::CFFEX);
    EXPECT_DOUBLE_EQ(r.VolumeMultiple.value, 1.0);  // 0 or less gives 1
    EXPECT_EQ(r.ExpireDate.ToString(), "20120120");
    EXPECT_TRUE(r.PositionTypeFlag);
    EXPECT_FALSE(r.PositionDateTypeFlag);
    EXPECT_DOUBLE_EQ(r.MaxLimitOrderVolume.value, 20);
    EXPECT_TRUE(r.NotSHFE);

    Put(f.ExchangeID, "INE");  // unknown: the constructor's exchange stays
    // A second record is needed here: r already holds CFFEX, so it could not show that an unknown
    // exchange leaves the constructor's value in place.
    CVxStructInstrument unknown;
    Api::ConvertInstrument(f, unknown);
    EXPECT_EQ(unknown.ExchangeID.code, CVxEnumExchangeType::SHFE);
}

TEST(RecordConvert, QuoteMarksMissingPricesAndKeepsMilliseconds) {
    CThostFtdcDepthMarketDataField f{};
    Put(f.InstrumentID, "rb1205");
    Put(f.ExchangeID, "SHFE");
    Put(f.TradingDay, "20240105");
    Put(f.UpdateTime, "09:30:01");
    // More than a second on purpose: the record keeps 1500 modulo 1000, which is 500, and the
    // seconds stay at 01 with no carry.
    f.UpdateMillisec = 1500;
    // Zero is read differently by field: a last price or ask price of 0 means there is none and
    // becomes kNoValue, while an open price of 0 stays 0. AskPrice1 is zero from the initializer.
    f.LastPrice = 0;
    f.OpenPrice = 0;
    f.BidPrice1 = 4000;
    f.BidVolume1 = 3;
    f.Volume = 12;
    CVxStructQuote q;
    Api::ConvertQuote(f, q);
    EXPECT_EQ(q.LastPrice.value, kNoValue);
    EXPECT_EQ(q.AskPrice1.value, kNoValue);
    EXPECT_DOUBLE_EQ(q.OpenPrice.value, 0);
    EXPECT_DOUBLE_EQ(q.BidPrice1.value, 4000);
    EXPECT_DOUBLE_EQ(q.BidVolume1.value, 3);
    EXPECT_DOUBLE_EQ(q.Volume.value, 12);
    EXPECT_EQ(q.UpdateTime.milliseconds, 500);
    // The quote's time of day carries no date, so the date comes from TradingDay.
    EXPECT_EQ(q.UpdateTime.Format("%Y%m%d %H:%M:%S"), "20240105 09:30:01");
}

// A resting sell order of three lots as the API returns it, the base that the order tests alter
// field by field. Its reference is a plain number, which ConvertOrder also takes as the order's
// UniqueID.
CThostFtdcOrderField Order() {
    CThostFtdcOrderField f{};
    Put(f.InstrumentID, "rb1205");
    Put(f.ExchangeID, "SHFE");
    Put(f.OrderRef, "16385");
    f.SessionID = 5;
    f.Direction = '1';
    f.CombOffsetFlag[0] = '3';
    f.CombHedgeFlag[0] = '1';
    f.OrderPriceType = '2';
    f.LimitPrice = 4010;
    f.VolumeTotalOriginal = 3;
    f.OrderStatus = '3';
    f.OrderSubmitStatus = '3';
    f.TimeCondition = '3';
    f.OrderType = '0';
    f.ContingentCondition = '1';
    Put(f.StatusMsg, Platform::Utf8ToGbk("未成交"));
    return f;
}

TEST(RecordConvert, OrderFields) {
    CVxStructOrder r;
    Api::ConvertOrder(Order(), r);
    EXPECT_EQ(r.UniqueID.value, 16385u);
    EXPECT_EQ(r.SessionID, 5);
    EXPECT_EQ(r.OrderRef.ToString(), "16385");
    EXPECT_EQ(r.Direction.code, CVxEnumDirection::Sell);
    EXPECT_EQ(r.Offset.code, CVxEnumOffsetFlag::CloseToday);
    EXPECT_EQ(r.Price.kind.code, CVxDescriptorPrice::DescType::Limit);
    EXPECT_DOUBLE_EQ(r.Price.price.value, 4010);
    EXPECT_TRUE(r.Price.fixed);
    EXPECT_DOUBLE_EQ(r.Volume.volume.value, 3);
    EXPECT_TRUE(r.Volume.fixed);
    EXPECT_EQ(r.OrderStatus.code, CVxEnumOrderStatus::NoTrade);
    EXPECT_EQ(r.SubmitStatus.code, CVxEnumOrderSubmitStatus::Accepted);
    EXPECT_EQ(r.TimeCondition.code, CVxEnumOrderTimeConditionType::Today);
    EXPECT_EQ(r.OrderType.code, CVxEnumOrderType::Normal);
    EXPECT_EQ(r.StatusMsg.text, "未成交");
    // An order return carries a status text but no error number, and -1 stands for that.
    EXPECT_EQ(r.StatusMsg.code, -1);
    EXPECT_EQ(r.OrderKind.code, CVxEnumOrderKind::Ordinary);
}

TEST(RecordConvert, OrderCodes) {
    CThostFtdcOrderField f = Order();
    // A session of 0 is taken as no session, and the record says -1 for it.
    f.SessionID = 0;
    f.OrderStatus = 'a';
    // 'A' asks for ask price 1 plus two ticks, so the record gets the kind Ask1 with an adjustment
    // of 2. Such a price follows the quote, hence fixed is false even though LimitPrice still
    // holds 4010.
    f.OrderPriceType = 'A';
    f.ContingentCondition = 'E';
    f.StopPrice = 3990;
    CVxStructOrder r;
    Api::ConvertOrder(f, r);
    EXPECT_EQ(r.SessionID, -1);
    EXPECT_EQ(r.OrderStatus.code, CVxEnumOrderStatus::NoStatus);
    EXPECT_EQ(r.Price.kind.code, CVxDescriptorPrice::DescType::Ask1);
    EXPECT_EQ(r.Price.adjustment.value, 2);
    EXPECT_FALSE(r.Price.fixed);
    EXPECT_EQ(r.OrderKind.code, CVxEnumOrderKind::ServerCondition);
    EXPECT_EQ(r.ConditionPriceSource.code, 2);  // bid price 1
    EXPECT_EQ(r.ConditionCompare.code, CVxEnumCompareType::GreaterEqual);
    EXPECT_DOUBLE_EQ(r.ConditionPrice.value, 3990);

    f.OrderPriceType = '3';  // best price: a fixed price at the limit price
    // Converts into the same record on purpose: the kind Ask1 left by the first conversion has to
    // be replaced by Limit.
    Api::ConvertOrder(f, r);
    EXPECT_EQ(r.Price.kind.code, CVxDescriptorPrice::DescType::Limit);
    EXPECT_DOUBLE_EQ(r.Price.price.value, 4010);

    // A combination order by its id; an option's long id is no combination.
    Put(f.InstrumentID, "SP a1205&a1209");
    Api::ConvertOrder(f, r);
    EXPECT_EQ(r.OrderType.code, CVxEnumOrderType::Combination);
    // A new record, so that the Combination type just stored in r cannot be mistaken for the
    // result of this conversion.
    CVxStructOrder option;
    Put(f.InstrumentID, "m1205-C-2500");
    Api::ConvertOrder(f, option);
    EXPECT_EQ(option.OrderType.code, CVxEnumOrderType::Normal);
}

TEST(RecordConvert, TradePositionAndDetails) {
    CThostFtdcTradeField t{};
    Put(t.InstrumentID, "a1205");
    Put(t.ExchangeID, "DCE");
    Put(t.TradeID, "  123");
    // The trading day and the calendar date differ, as they do in a night session: 21:05 on the
    // 4th belongs to the 5th. The record joins TradingDay with TradeTime, so its stamp is not the
    // calendar moment of the trade.
    Put(t.TradingDay, "20240105");
    Put(t.TradeDate, "20240104");
    Put(t.TradeTime, "21:05:00");
    t.Direction = '0';
    t.OffsetFlag = '1';
    t.HedgeFlag = '2';
    t.Volume = 2;
    t.TradeType = '4';
    CVxStructTrade trade;
    Api::ConvertTrade(t, trade);
    EXPECT_EQ(trade.ExchangeID.code, CVxEnumExchangeType::DCE);
    EXPECT_EQ(trade.Offset.code, CVxEnumOffsetFlag::Close);
    EXPECT_EQ(trade.HedgeFlag.code, CVxEnumHedgeFlag::Hedge);
    EXPECT_EQ(trade.TradeType.code, CVxEnumTradeType::CombinationDerived);
    EXPECT_EQ(trade.TradeDateTime.Format("%Y%m%d %H:%M:%S"), "20240105 21:05:00");  // the trading day

    CThostFtdcInvestorPositionField p{};
    Put(p.InstrumentID, "a1205");
    Put(p.ExchangeID, "DCE");
    p.PosiDirection = '3';
    // '2' marks a position from earlier days, so the 4 lots of Position go to YdVolume and
    // TodayVolume stays 0. YdPosition is carried over separately, which is why the two differ here
    // (4 and 5).
    p.PositionDate = '2';
    p.Position = 4;
    p.YdPosition = 5;
    CVxStructPosition position;
    Api::ConvertPosition(p, position);
    EXPECT_TRUE(position.FromApi);
    EXPECT_EQ(position.Direction.code, CVxEnumDirection::Sell);
    EXPECT_EQ(position.ExchangeID.code, CVxEnumExchangeType::DCE);
    EXPECT_DOUBLE_EQ(position.YdVolume.value, 4);
    EXPECT_DOUBLE_EQ(position.TodayVolume.value, 0);
    EXPECT_DOUBLE_EQ(position.YdPosition.value, 5);

    CThostFtdcInvestorPositionDetailField d{};
    Put(d.InstrumentID, "a1205");
    Put(d.OpenDate, "20240103");
    d.Direction = '1';
    d.Volume = 3;
    // The same '4' that made the trade CombinationDerived marks a position detail as a
    // CombinationLeg.
    d.TradeType = '4';
    d.LastSettlementPrice = 4100;
    CVxStructPositionDetail detail;
    Api::ConvertPositionDetail(d, detail);
    EXPECT_EQ(detail.CombineType.code, CVxEnumPositionDetailCombineType::CombinationLeg);
    EXPECT_DOUBLE_EQ(detail.Volume.value, 3);
    EXPECT_DOUBLE_EQ(detail.PreSettlementPrice.value, 4100);
    EXPECT_EQ(detail.OpenDateTime.Format("%Y%m%d"), "20240103");

    // A combine detail names both the leg and the combination it belongs to. It is a
    // CombinationLeg without any trade type to say so, and its volume comes from TotalAmt.
    CThostFtdcInvestorPositionCombineDetailField c{};
    Put(c.InstrumentID, "a1209");
    Put(c.CombInstrumentID, "SP a1205&a1209");
    c.LegID = 1;
    c.TotalAmt = 2;
    CVxStructPositionDetail leg;
    Api::ConvertCombineDetail(c, leg);
    EXPECT_EQ(leg.LegID, 1);
    EXPECT_EQ(leg.CombineType.code, CVxEnumPositionDetailCombineType::CombinationLeg);
    EXPECT_EQ(leg.CombInstrumentID.View(), "SP a1205&a1209");
    EXPECT_DOUBLE_EQ(leg.Volume.value, 2);
}

TEST(RecordConvert, AccountRatesAndBankRecords) {
    CThostFtdcTradingAccountField a{};
    a.Balance = 1000;
    a.Credit = 100;
    a.PreBalance = 900;
    CVxStructAccount account;
    Api::ConvertAccount(a, account);
    EXPECT_EQ(account.FromApi, 1);
    EXPECT_DOUBLE_EQ(account.Balance.value, 900);  // balance less credit
    EXPECT_DOUBLE_EQ(account.Credit.value, 100);

    CThostFtdcInstrumentMarginRateField m{};
    Put(m.InstrumentID, "rb");
    // '3' gives Hedge here, as '2' did for the trade above, so the API's code cannot be read back
    // from the record's flag.
    m.HedgeFlag = '3';
    m.LongMarginRatioByMoney = 0.1;
    CVxStructMarginRate margin;
    Api::ConvertMarginRate(m, margin);
    EXPECT_EQ(margin.IsValid, 1);
    EXPECT_EQ(margin.HedgeFlag.code, CVxEnumHedgeFlag::Hedge);
    EXPECT_DOUBLE_EQ(margin.LongMarginRatioByMoney.value, 0.1);

    CThostFtdcTransferSerialField s{};
    Put(s.TradeCode, "102001");
    Put(s.TradeDate, "20240105");
    Put(s.TradeTime, "10:00:00");
    s.TradeAmount = 1000.5;
    CVxStructTransferDetail transfer;
    Api::ConvertTransferDetail(s, transfer);
    EXPECT_EQ(transfer.TradeCode.code, CVxEnumTradeCode::BankToFuture);
    EXPECT_DOUBLE_EQ(transfer.TradeAmount.value, 1000.5);

    // A contract bank keeps the account it has; the register gives the whole account.
    CThostFtdcContractBankField b{};
    Put(b.BankID, "3");
    Put(b.BankBrchID, "0001");
    Put(b.BankName, Platform::Utf8ToGbk("中国银行"));
    CVxStructContractBank bank;
    bank.BankAccount = "kept";
    Api::ConvertContractBank(b, bank);
    EXPECT_EQ(bank.BankID.ToString(), "3");
    EXPECT_EQ(bank.BankBranchID.ToString(), "0001");
    EXPECT_EQ(bank.BankName.ToString(), "中国银行");
    EXPECT_EQ(bank.BankAccount, "kept");
    CThostFtdcAccountregisterField r{};
    Put(r.BankID, "3");
    Put(r.BankBranchID, "0002");
    // Forty digits, to show that a long account number reaches the record whole.
    const std::string number(40, '8');
    Put(r.BankAccount, number);
    CVxStructContractBank registered;
    Api::ConvertAccountRegister(r, registered);
    EXPECT_EQ(registered.BankID.ToString(), "3");
    EXPECT_EQ(registered.BankBranchID.ToString(), "0002");
    EXPECT_EQ(registered.BankAccount, number);
    // The name was left empty in the register's field, and the record's name stays empty too.
    EXPECT_TRUE(registered.BankName.IsEmpty());

    // Six digits and the terminator. The mapping also runs from the program's code to the API's: 4
    // gives "202002", and 7 has no counterpart, so the call returns false.
    char code[7] = {};
    EXPECT_TRUE(Api::TradeCodeToApi(4, code));
    EXPECT_STREQ(code, "202002");
    EXPECT_FALSE(Api::TradeCodeToApi(7, code));
}

// A sell order ready for ConvertInputOrder, with the volume left to the caller. FromGroup(1, 1) is
// the number 16385, the first id of group 1, which the field tests expect back as request number
// and reference.
CVxStructOrder Insert(double volume) {
    CVxStructOrder order;
    order.UniqueID = CVxOrderUniqueID::FromGroup(1, 1);
    order.Action = CVxEnumOrderAction::Insert;
    order.InstrumentID = "rb1205";
    order.Direction = CVxEnumDirection::Sell;
    order.Offset = CVxEnumOffsetFlag::Close;
    order.PriceType = CVxEnumOrderPriceType::LimitPrice;
    order.TimeCondition = CVxEnumOrderTimeConditionType::Today;
    order.Price = CVxDescriptorPrice(CVxTypePrice(4000));
    order.Volume = CVxDescriptorVolume(CVxTypeVolume(volume));
    return order;
}

TEST(RecordConvert, InputOrderVolumeAbsorbsOnlyTinyShortfalls) {
    // A volume is cut to whole lots, but one that computation left a hair short is lifted first.
    // The cases place the tolerance between 5e-11 and 2e-10: 2.99999999995 is sent as 3, while
    // 2.9999999998 is sent as 2.
    const struct {
        double volume;
        int sent;
    } cases[] = {{2.99999999995, 3}, {3, 3}, {2.9999999998, 2}, {2.99999999, 2}, {2.99999999999, 3}};
    for (const auto& c : cases) {
        CThostFtdcInputOrderField f{};
        ASSERT_TRUE(Api::ConvertInputOrder(Insert(c.volume), f));
        EXPECT_EQ(f.VolumeTotalOriginal, c.sent) << c.volume;
    }
    // No lot count at all: refused rather than converted into some integer.
    for (double volume : {kNoValue, -kNoValue, 3e9, 0.0, -1.0, 0.5}) {
        // 3e9 does not fit a 32-bit int, and 0.5 leaves no whole lot. Converting an out-of-range
        // double to int is undefined in C++, so the range has to be tested before the conversion.
        CThostFtdcInputOrderField f{};
        EXPECT_FALSE(Api::ConvertInputOrder(Insert(volume), f)) << volume;
    }
}

TEST(RecordConvert, InputOrderFields) {
    CThostFtdcInputOrderField f{};
    ASSERT_TRUE(Api::ConvertInputOrder(Insert(2), f));
    EXPECT_STREQ(f.InstrumentID, "rb1205");
    EXPECT_EQ(f.Direction, '1');
    EXPECT_EQ(f.CombOffsetFlag[0], '1');
    // Insert sets no hedge flag, so '1' is what an order gets by default.
    EXPECT_EQ(f.CombHedgeFlag[0], '1');
    EXPECT_EQ(f.OrderPriceType, '2');
    EXPECT_EQ(f.TimeCondition, '3');
    EXPECT_DOUBLE_EQ(f.LimitPrice, 4000);
    // The same number travels as request id and as order reference, so an answer can be matched to
    // its order by either.
    EXPECT_EQ(f.RequestID, 16385);
    EXPECT_STREQ(f.OrderRef, "16385");

    // A server conditional order carries its condition: the watched price against the
    // trigger price, held by the broker until it is met.
    CVxStructOrder conditional = Insert(1);
    conditional.OrderKind = CVxEnumOrderKind::ServerCondition;
    conditional.ConditionPriceSource = COptionEnumPriceSelector::Bid;
    conditional.ConditionCompare = CVxEnumCompareType::LessEqual;
    conditional.ConditionPrice = CVxTypePrice(3980.0);
    CThostFtdcInputOrderField held{};
    ASSERT_TRUE(Api::ConvertInputOrder(conditional, held));
    EXPECT_EQ(held.ContingentCondition, 'H');  // bid 1 at or below
    EXPECT_DOUBLE_EQ(held.StopPrice, 3980);
    conditional.ConditionPrice = CVxTypePrice();  // no trigger price: nothing to send
    CThostFtdcInputOrderField refused{};
    EXPECT_FALSE(Api::ConvertInputOrder(conditional, refused));
    EXPECT_EQ(refused.RequestID, 0);

    CVxStructOrder cancel = Insert(1);
    cancel.Action = CVxEnumOrderAction::Cancel;
    cancel.ExchangeID = CVxEnumExchangeType::DCE;
    // The leading spaces belong to the exchange's order number and must reach the API unchanged,
    // as checked below; a trimmed id would be a different text.
    cancel.OrderID = "  778";
    CThostFtdcInputOrderActionField action{};
    // Each converter refuses the other's work by returning false: a cancel is no insertion, and
    // the action 3 below is not sent as an order action either.
    EXPECT_FALSE(Api::ConvertInputOrder(cancel, f));
    EXPECT_TRUE(Api::ConvertOrderAction(cancel, action));
    EXPECT_EQ(action.ActionFlag, '0');
    EXPECT_STREQ(action.ExchangeID, "DCE");
    EXPECT_STREQ(action.OrderSysID, "  778");
    cancel.Action = 3;
    EXPECT_FALSE(Api::ConvertOrderAction(cancel, action));
}

TEST(RecordConvert, ClockOffsetsStayWithinHalfADay) {
    // Offsets are seconds, folded by whole days of 86400 into the range -43200 to 43199. A raw
    // -86390, two clocks on either side of midnight, becomes -86390 + 86400 = 10. Exactly half a
    // day could go either way and is fixed as negative: 43200 - 86400 = -43200.
    const struct {
        long long raw;
        int normalized;
    } cases[] = {{10, 10}, {-10, -10}, {-86390, 10}, {86390, -10}, {43199, 43199}, {43200, -43200}, {-43200, -43200}};
    for (const auto& c : cases) EXPECT_EQ(Api::NormalizeClockOffset(c.raw), c.normalized) << c.raw;
}

}  // namespace
