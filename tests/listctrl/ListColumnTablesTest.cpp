// The ten list-column tables: each caption in order bound to the right member or getter
// (checked on rows whose values are all different), alignments, the tables of the
// settings record, the core-backed columns and the default column layouts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "listctrl/columns/CoreColumns.h"
#include "listctrl/columns/ListColumnTables.h"
#include "settings/ConfigBase.h"

using namespace VxDataType;

namespace {

using Cells = std::vector<std::pair<std::string, std::string>>;

// (caption, cell text) of every column of the table for the row, in table order.
template <class S>
Cells CellsOf(const std::vector<CVxListColumnInfo<S>>& table, const S& row) {
    // Captions are paired with texts and kept in table order, so a single comparison catches a
    // column that is missing, moved, renamed or bound to the wrong member. GetText gets the whole
    // row, which lets computed columns be tested in the same way as plain members.
    Cells cells;
    for (const CVxListColumnInfo<S>& column : table) cells.emplace_back(column.Caption, column.Accessor->GetText(row));
    return cells;
}

// The alignment codes of the table as a string of digits.
template <class S>
std::string AlignmentsOf(const std::vector<CVxListColumnInfo<S>>& table) {
    // Each code becomes one character, which works only while the codes stay within 0 to 9.
    // Position i of the string belongs to column i of the table, so "02020" means that the second
    // and fourth columns have code 2.
    std::string codes;
    for (const CVxListColumnInfo<S>& column : table) codes += static_cast<char>('0' + column.Alignment);
    return codes;
}

// The tables are built once, on the first call, and then shared by the tests as a const object.
// The references to accessors that the tests take out of them therefore stay valid until the
// program ends.
const CVxListColumnTables& Tables() {
    static const CVxListColumnTables tables = [] {
        CVxListColumnTables built;
        built.BuildListColumnTables();
        return built;
    }();
    return tables;
}

// In UTC this is 01:30:15, so the expected "09:30:15" texts hold only if the formatting adds the
// eight hours of China time whatever the zone of the machine running the test.
constexpr std::int64_t kMorning = 1709602215;  // 2024-03-05 09:30:15 China time

CVxTypeMoney Money(double value) { return CVxTypeMoney(value); }

}  // namespace

// The members get values that can be told apart in the output, and gaps such as 3, 10 and 11 are
// simply not used. Most cells repeat one member; the few computed ones are worked out at the
// expected table.
TEST(ListColumnTables, AccountColumns) {
    CVxStructAccount a;
    a.FromApi = 1;  // equity and available funds as the broker gives them
    a.Available = Money(1);
    a.Balance = Money(2);
    a.FrozenMargin = Money(4);
    a.FrozenCommission = Money(5);
    a.CurrMargin = Money(6);
    a.CloseProfit = Money(7);
    a.PositionProfit = Money(8);
    a.Commission = Money(9);
    // A value above 999 is needed here to show the thousands separator, which the small amounts of
    // the other members would never reach.
    a.PreBalance = Money(12000);
    a.PreCredit = Money(13);
    a.PreMortgage = Money(14);
    a.Mortgage = Money(15);
    a.Withdraw = Money(16);
    a.Deposit = Money(17);
    a.Credit = Money(18);
    a.Reserve = Money(19);
    a.WithdrawQuota = Money(20);
    // Three cells are computed. 下单冻结 is frozen margin plus frozen commission, 4 + 5 = 9. 静态权益
    // agrees with 12000 - 13 - 14 - 16 + 17 = 11974: the previous balance less the previous credit
    // and mortgage, less the withdrawal, plus the deposit. 风险度 is margin over equity, 6 / 2 =
    // 300%.
    const Cells expected = {
        {"可用资金", "1.00"},       {"动态权益", "2.00"},         {"下单冻结", "9.00"},     {"冻结保证金", "4.00"},
        {"冻结手续费", "5.00"},     {"占用保证金", "6.00"},       {"平仓盈亏", "7.00"},     {"持仓盈亏", "8.00"},
        {"手续费", "9.00"},         {"静态权益", "11,974.00"},    {"风险度", "300.0%"},     {"上次结算准备金", "12,000.00"},
        {"上次信用额度", "13.00"},  {"上次质押金额", "14.00"},    {"质押金额", "15.00"},    {"今日出金", "16.00"},
        {"今日入金", "17.00"},      {"信用金额", "18.00"},        {"保底资金", "19.00"},    {"可取资金", "20.00"},
    };
    EXPECT_EQ(CellsOf(Tables().m_AccountColumnInfo, a), expected);
    EXPECT_EQ(AlignmentsOf(Tables().m_AccountColumnInfo), std::string(20, '2'));
}

// Figures worked out before every rate they need was in read as provisional, each by the
// rates it needs; their order and alignment stay those of the number.
TEST(ListColumnTables, FiguresAwaitingRatesReadAsProvisional) {
    CVxStructAccount a;
    a.CurrMargin = Money(130723);
    a.MarginRatesAwaited = true;
    std::set<std::string> marked;
    // The mark has three Chinese characters of three UTF-8 bytes each and two ASCII brackets, 11
    // bytes in all. The size test comes first because size() - 11 is unsigned and would wrap round
    // on a shorter text. Comparing the tail also proves that the mark follows the number.
    for (const auto& [caption, text] : CellsOf(Tables().m_AccountColumnInfo, a))
        if (text.size() > 10 && text.compare(text.size() - 11, 11, "(待费率)") == 0) marked.insert(caption);
    // Available funds, the order freeze and the risk degree are marked along with the two margin
    // figures because margin enters into them. Equity is not marked, as margin is only set aside
    // from it.
    EXPECT_EQ(marked, (std::set<std::string>{"可用资金", "下单冻结", "冻结保证金", "占用保证金", "风险度"}));
    a.MarginRatesAwaited = false;
    // The margin flag is cleared first, so the second set shows what the commission flag marks by
    // itself. Equity now joins the set, since commission is paid out of it, and the two margin
    // figures leave it.
    a.CommissionRatesAwaited = true;
    marked.clear();
    for (const auto& [caption, text] : CellsOf(Tables().m_AccountColumnInfo, a))
        if (text.find("(待费率)") != std::string::npos) marked.insert(caption);
    EXPECT_EQ(marked, (std::set<std::string>{"可用资金", "动态权益", "下单冻结", "冻结手续费", "手续费", "风险度"}));

    // The flag belongs to the single position, so two rows of one table can differ: held shows the
    // mark and other does not. Less is asked with 27 against 30 to show that a marked row still
    // sorts by its amount.
    CVxStructPosition held, other;
    held.Margin = Money(27);
    held.MarginRateAwaited = true;
    other.Margin = Money(30);
    const CVxListColumnInfo<CVxStructPosition>* margin = nullptr;
    // The column is looked up by caption and not by index, so this test survives a reordering of
    // the position table. The ASSERT that follows stops the test before a null pointer is used if
    // the caption is ever renamed.
    for (const auto& column : Tables().m_PositionColumnInfo)
        if (column.Caption == "占用保证金") margin = &column;
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->Accessor->GetText(held), "27.00(待费率)");
    EXPECT_EQ(margin->Accessor->GetText(other), "30.00");
    EXPECT_TRUE(margin->Accessor->Less(held, other));
    EXPECT_EQ(margin->Alignment, kColumnAlignRight);
}

// One order row feeds both the order table and the parked-order table, because both are tables of
// CVxStructOrder. Members that only the parked table shows, such as the order kind and the
// condition price, are set on the same row.
TEST(ListColumnTables, OrderAndParkedOrderColumns) {
    CVxStructOrder o;
    o.OrderSeqID = CVxTypeOrderSeqID(1);
    // The number is padded with blanks on the left and the cell is expected to show just "2", so
    // the column has to strip the padding. The trade numbers in the later tests are padded for the
    // same reason.
    o.OrderID = "      2";
    o.InstrumentID = "IF2403";
    o.ExchangeID = CVxEnumExchangeType::CFFEX;
    o.Direction = CVxEnumDirection::Sell;
    o.Offset = CVxEnumOffsetFlag::CloseToday;
    o.HedgeFlag = CVxEnumHedgeFlag::Hedge;
    o.Price = CVxDescriptorPrice(CVxTypePrice(3500));
    o.Volume = CVxDescriptorVolume(CVxTypeVolume(9));
    o.VolumeTotal = CVxTypeVolume(10);
    o.VolumeTraded = CVxTypeVolume(11);
    o.PriceType = CVxEnumOrderPriceType::LimitPrice;
    o.TimeCondition = CVxEnumOrderTimeConditionType::Today;
    o.OrderType = CVxEnumOrderType::Combination;
    o.InsertTime = CVxTypeDateTime(kMorning, 0, CVxTypeDateTime::KindTime);
    o.FrozenCommission = Money(16);
    o.FrozenMargin = Money(17);
    // Three seconds after the insert time, so the two time columns read 09:30:15 and 09:30:18 and
    // cannot be swapped unnoticed.
    o.LastTradeTime = CVxTypeDateTime(kMorning + 3, 0, CVxTypeDateTime::KindTime);
    o.AveragePrice = CVxTypePrice(19);
    o.IsForceClose = CVxTypeBool(1);
    o.ForceCloseReason = 1;
    o.UserProductInfo = "client";
    o.OrderKind = CVxEnumOrderKind::LocalCondition;
    o.ConditionPrice = CVxTypePrice(3600);
    // Cells whose expected text comes from the row's own getters check only that the column is
    // bound to that getter, not the wording it gives. The last cell, 撤单锁定, is empty because no
    // core link is set here to look the order up.
    const Cells expected = {
        {"序列号", "1"},           {"报单编号", "2"},         {"合约", "IF2403"},           {"交易所", "中金所"},
        {"买卖", "　卖"},          {"开平", "平今"},          {"投保", "保值"},             {"报单价格", "3500.00"},
        {"报单手数", "9"},         {"未成交手数", "10"},      {"成交手数", "11"},           {"报单价格条件", "限价"},
        {"有效期类型", "当日有效"}, {"报单类型", "组合报单"},  {"报单时间", "09:30:15"},     {"冻结手续费", "16.00"},
        {"冻结保证金", "17.00"},   {"最后成交时间", "09:30:18"}, {"成交均价", "19.00"},     {"是否强平", "1"},
        {"强平原因", CVxEnumForceCloseReason::ToString(1)},
        {"指令结果", o.GetResultText()}, {"挂单状态", o.GetStateText()}, {"详细状态", o.GetDetailText()},
        {"客户端信息", "client"},  {"撤单锁定", ""},
    };
    EXPECT_EQ(CellsOf(Tables().m_OrderColumnInfo, o), expected);
    EXPECT_EQ(AlignmentsOf(Tables().m_OrderColumnInfo), "20000002222000022020000000");

    const Cells parked = {
        {"类型", o.GetKindText()}, {"状态", o.GetParkedStateText()}, {"触发条件", o.GetConditionText()},
        {"合约", "IF2403"},        {"买卖", "　卖"},                  {"开平", "平今"},
        {"报单价格", "3500.00"},   {"报单手数", "9"},                 {"投保", "保值"},
        {"交易所", "中金所"},      {"预埋时间", "09:30:15"},
    };
    EXPECT_EQ(CellsOf(Tables().m_ParkedOrderColumnInfo, o), parked);
    EXPECT_EQ(AlignmentsOf(Tables().m_ParkedOrderColumnInfo), "00000022000");
    // The parked table was compared with GetConditionText itself, which would also match if the
    // text were wrong in both places. This line checks independently that the trigger price of
    // 3600 really appears in it.
    EXPECT_NE(o.GetConditionText().find("3600.00"), std::string::npos);

    // A sell's stop at the bid less two ticks says so; the price cell still takes a number.
    CVxStructOrder stop = o;
    // A fresh descriptor drops the fixed price of 3500 copied from o, so the cell has to describe
    // a price that follows the market.
    stop.Price = CVxDescriptorPrice();
    stop.Price.kind = CVxDescriptorPrice::DescType::Bid1;
    // The adjustment is stored as a plain count of ticks without a side. The direction of the
    // order gives it its sign in the text: the same 2 reads -2T for a sell and +2T for a buy.
    stop.Price.adjustment = 2;
    const CVxStructItemPtrBase<CVxStructOrder>& price = *Tables().m_ParkedOrderColumnInfo[6].Accessor;
    EXPECT_EQ(price.GetText(stop), "买一价-2T");
    stop.Direction = CVxEnumDirection::Buy;
    EXPECT_EQ(price.GetText(stop), "买一价+2T");
    // Typing a number replaces the description altogether: the cell then reads 3510.00 with
    // nothing left of the bid or the ticks. The input may contain a thousands separator, although
    // the price cell does not write one.
    EXPECT_TRUE(price.SetText(stop, "3,510"));
    EXPECT_EQ(price.GetText(stop), "3510.00");
}

TEST(ListColumnTables, TheTriggerPriceTakesOnlyNumbers) {
    const CVxStructItemPtrBase<CVxStructOrder>& trigger = *Tables().m_ParkedOrderColumnInfo[2].Accessor;
    ASSERT_EQ(Tables().m_ParkedOrderColumnInfo[2].Caption, "触发条件");
    CVxStructOrder o;
    o.OrderKind = CVxEnumOrderKind::LocalCondition;
    o.ConditionPrice = CVxTypePrice(3600);
    EXPECT_TRUE(trigger.SetText(o, "3,650.5"));
    EXPECT_DOUBLE_EQ(o.ConditionPrice.value, 3650.5);
    // These inputs must be refused as a whole. "3600元" starts with a valid number, so a parser
    // that stops at the first bad character would take 3600. The check after each refusal proves
    // that the earlier 3650.5 is still there and was not overwritten by zero or by part of the
    // input.
    for (const char* text : {"", "-", "abc", "3600元"}) {
        EXPECT_FALSE(trigger.SetText(o, text)) << text;
        EXPECT_DOUBLE_EQ(o.ConditionPrice.value, 3650.5) << text;
    }
}

// The quantities are chosen to be distinct and do not add up as a real position would: 5 in total
// beside 6 of yesterday and 7 of today. Each volume cell must therefore show the member it is
// bound to and not a sum.
TEST(ListColumnTables, PositionColumns) {
    CVxStructPosition p;
    p.InstrumentID = "cu2405";
    // The direction decides which of the paired columns hold a value. For a long position 总多仓, 今多仓
    // and 多头开仓价 show 5, 7 and 20.00, while their short counterparts show "-".
    p.Direction = CVxEnumDirection::Buy;
    p.HedgeFlag = CVxEnumHedgeFlag::Speculation;
    p.ExchangeID = CVxEnumExchangeType::SHFE;
    p.Position = CVxTypeVolume(5);
    p.YdVolume = CVxTypeVolume(6);
    p.TodayVolume = CVxTypeVolume(7);
    p.ClosableToday = CVxTypeVolume(12);
    p.ClosableOlder = CVxTypeVolume(13);
    p.PendingCloseToday = CVxTypeVolume(14);
    p.PendingClose = CVxTypeVolume(15);
    p.CombineFrozen = CVxTypeVolume(16);
    p.OpenPrice = CVxTypePrice(20);
    p.PositionPrice = CVxTypePrice(23);
    p.FloatProfit = Money(24);
    p.PositionProfit = Money(25);
    p.Margin = Money(27);
    p.TodayOpenVolume = CVxTypeVolume(28);
    p.TodayCloseVolume = CVxTypeVolume(29);
    // 最新差价 is measured from the position price and not from the open price: 30 - 23 = 7.00, where
    // the open price of 20 would give 10.00.
    p.LastPrice = CVxTypePrice(30);
    const Cells expected = {
        {"合约", "cu2405"},      {"买卖", "买　"},          {"投保", "投机"},          {"交易所", "上期所"},
        {"总持仓", "5"},         {"昨仓", "6"},             {"今仓", "7"},             {"总多仓", "5"},
        {"总空仓", "-"},         {"今多仓", "7"},           {"今空仓", "-"},           {"总可平今量", "12"},
        {"总可平仓量", "13"},    {"平今挂单量", "14"},      {"平仓挂单量", "15"},      {"组合冻结量", "16"},
        {"可平今量", p.GetCloseTodayAvailable().ToString()}, {"可平仓量", p.GetCloseAvailable().ToString()},
        {"可平量", p.GetTotalCloseAvailable().ToString()},   {"开仓均价", "20.00"},
        {"多头开仓价", "20.00"}, {"空头开仓价", "-"},       {"持仓均价", "23.00"},     {"浮动盈亏", "24.00"},
        {"持仓盈亏", "25.00"},   {"总盈亏", p.GetTotalProfit().ToString()},           {"占用保证金", "27.00"},
        {"今开仓量", "28"},      {"今平仓量", "29"},        {"现价", "30.00"},         {"最新差价", "7.00"},
    };
    EXPECT_EQ(CellsOf(Tables().m_PositionColumnInfo, p), expected);
    EXPECT_EQ(AlignmentsOf(Tables().m_PositionColumnInfo), "0000" + std::string(27, '2'));
}

TEST(ListColumnTables, PositionDetailAndCombinedPositionColumns) {
    CVxStructPositionDetail d;
    d.InstrumentID = "m2405";
    d.ExchangeID = CVxEnumExchangeType::DCE;
    d.Direction = CVxEnumDirection::Sell;
    d.Volume = CVxTypeVolume(4);
    d.HedgeFlag = CVxEnumHedgeFlag::Hedge;
    d.PositionDate = CVxEnumPositionDate::History;
    d.TradeID = "   77";
    d.OpenDateTime = CVxTypeDateTime(kMorning, 0, CVxTypeDateTime::KindDateTime);
    d.OpenPrice = CVxTypePrice(9);
    d.PreSettlementPrice = CVxTypePrice(10);
    d.CloseVolume = CVxTypeVolume(11);
    d.CloseProfit = Money(12);
    d.PositionProfit = Money(13);
    d.FloatProfit = Money(14);
    d.LastPrice = CVxTypePrice(15);
    d.Margin = Money(16);
    d.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
    // The cell drops the "SP " prefix and joins the legs with a slash, giving "m2405/m2409". The
    // combined position below holds the same form in InstrumentID and is shown in the same way.
    d.CombInstrumentID = "SP m2405&m2409";
    const Cells expected = {
        {"合约", "m2405"},       {"交易所", "大商所"},      {"买卖", "　卖"},          {"手数", "4"},
        {"投保", "保值"},        {"持仓类型", "昨仓"},      {"成交编号", "77"},        {"开仓时间", d.GetOpenTime().ToString()},
        {"开仓价", "9.00"},      {"昨结算", "10.00"},       {"平仓量", "11"},          {"平仓盈亏", "12.00"},
        {"持仓盈亏", "13.00"},   {"浮动盈亏", "14.00"},     {"最新价", "15.00"},       {"占用保证金", "16.00"},
        {"组合状态", "组合持仓"}, {"组合合约代码", "m2405/m2409"},
    };
    EXPECT_EQ(CellsOf(Tables().m_PositionDetailColumnInfo, d), expected);
    // The expected table took this text from the getter, so it could not notice a wrong format
    // there. Here the text is fixed: the date replaces the clock time that a same-day value would
    // be read for.
    EXPECT_EQ(d.GetOpenTime().ToString(), "2024/03/05");  // a detail of an earlier day shows its date
    EXPECT_EQ(AlignmentsOf(Tables().m_PositionDetailColumnInfo), "000200002222222200");

    CVxStructPositionCombine c;
    c.InstrumentID = "SP m2405&m2409";
    // The price of a combination is a difference between legs and may be below zero. It has to
    // appear as -12.00 and not as the "-" that stands for no value.
    c.OpenPrice = CVxTypePrice(-12);
    c.Direction = CVxEnumDirection::Buy;
    c.Volume = CVxTypeVolume(3);
    c.HedgeFlag = CVxEnumHedgeFlag::Speculation;
    const Cells combined = {{"合约", "m2405/m2409"}, {"开仓均价", "-12.00"}, {"买卖", "买　"}, {"手数", "3"}, {"投保", "投机"}};
    EXPECT_EQ(CellsOf(Tables().m_PositionCombineColumnInfo, c), combined);
    EXPECT_EQ(AlignmentsOf(Tables().m_PositionCombineColumnInfo), "02020");
}

// The trade table and the statistics table are both read from the same CVxStructTrade. The
// statistics table takes its average price from Price, so one row gives 3700.00 under 成交价格 in the
// first and under 成交均价 in the second.
TEST(ListColumnTables, TradeAndTradeStatisticsColumns) {
    CVxStructTrade t;
    t.InstrumentID = "rb2410";
    t.ExchangeID = CVxEnumExchangeType::SHFE;
    t.TradeID = "  303";
    t.OrderID = "  404";
    t.Direction = CVxEnumDirection::Sell;
    t.Offset = CVxEnumOffsetFlag::Close;
    t.Price = CVxTypePrice(3700);
    t.Volume = CVxTypeVolume(8);
    t.Commission = Money(9.5);
    t.TradeDateTime = CVxTypeDateTime(kMorning, 0, CVxTypeDateTime::KindTime);
    t.TradeType = CVxEnumTradeType::Common;
    t.HedgeFlag = CVxEnumHedgeFlag::Hedge;
    const Cells expected = {
        {"合约", "rb2410"}, {"交易所", "上期所"},   {"成交编号", "303"}, {"报单编号", "404"},
        {"买卖", "　卖"},   {"开平", "平仓"},       {"成交价格", "3700.00"}, {"成交手数", "8"},
        {"手续费", "9.50"}, {"成交时间", "09:30:15"}, {"成交类型", "普通成交"}, {"投保", "保值"},
    };
    EXPECT_EQ(CellsOf(Tables().m_TradeColumnInfo, t), expected);
    EXPECT_EQ(AlignmentsOf(Tables().m_TradeColumnInfo), "000000222000");

    const Cells statistics = {
        {"合约", "rb2410"}, {"交易所", "上期所"}, {"买卖", "　卖"}, {"开平", "平仓"},
        {"成交均价", "3700.00"}, {"成交手数", "8"}, {"手续费", "9.50"}, {"投保", "保值"},
    };
    EXPECT_EQ(CellsOf(Tables().m_TradeStatColumnInfo, t), statistics);
    EXPECT_EQ(AlignmentsOf(Tables().m_TradeStatColumnInfo), "00002220");
}

TEST(ListColumnTables, QuoteColumns) {
    CVxStructInstrument instrument;
    instrument.InstrumentName = "螺纹钢";
    instrument.VolumeMultiple = CVxTypeMultiple(10);
    CVxStructQuote q;
    // The quote only points to the instrument, which must outlive it and is therefore declared
    // first. The name column and the average price are both read through this pointer.
    q.Instrument = &instrument;
    q.InstrumentID = "rb2410";
    q.ExchangeID = CVxEnumExchangeType::SHFE;
    q.LastPrice = CVxTypePrice(3850);
    q.BidPrice1 = CVxTypePrice(7);
    q.BidVolume1 = CVxTypeVolume(8);
    q.AskPrice1 = CVxTypePrice(9);
    q.AskVolume1 = CVxTypeVolume(10);
    q.LastVolume = CVxTypeVolume(11);
    q.UpperLimitPrice = CVxTypePrice(12);
    q.LowerLimitPrice = CVxTypePrice(13);
    // Change is measured from the previous settlement and not from the previous close of 15: 3850
    // - 3500 = 350, and 350 / 3500 = 10.00%.
    q.PreSettlementPrice = CVxTypePrice(3500);
    q.PreClosePrice = CVxTypePrice(15);
    q.PreOpenInterest = CVxTypeVolume(1000);
    q.OpenPrice = CVxTypePrice(17);
    q.HighestPrice = CVxTypePrice(18);
    q.LowestPrice = CVxTypePrice(19);
    q.ClosePrice = CVxTypePrice(20);
    q.SettlementPrice = CVxTypePrice(21);
    q.Volume = CVxTypeVolume(100);
    // The average price divides turnover by volume and contract multiple: 3800000 / (100 * 10) =
    // 3800.00. Without the multiple of 10 it would come out as 38000.
    q.Turnover = Money(3800000);
    q.OpenInterest = CVxTypeVolume(1200);
    // The 500 milliseconds are there to show that the time cell leaves them out and stops at whole
    // seconds.
    q.UpdateTime = CVxTypeDateTime(kMorning, 500, CVxTypeDateTime::KindTime);
    q.CombBidPrice = CVxTypePrice(28);
    q.CombBidVolume = CVxTypeVolume(29);
    q.CombAskPrice = CVxTypePrice(30);
    q.CombAskVolume = CVxTypeVolume(31);
    const Cells expected = {
        {"合约", "rb2410"},      {"合约名", "螺纹钢"},       {"交易所", "上期所"},       {"最新价", "3850.00"},
        {"涨跌", "350.00"},      {"涨跌幅", "10.00%"},       {"买价", "7.00"},           {"买量", "8"},
        {"卖价", "9.00"},        {"卖量", "10"},             {"现量", "11"},             {"涨停价", "12.00"},
        {"跌停价", "13.00"},     {"昨结算", "3500.00"},      {"昨收盘", "15.00"},        {"昨持仓量", "1000"},
        {"今开盘", "17.00"},     {"最高价", "18.00"},        {"最低价", "19.00"},        {"今收盘", "20.00"},
        {"结算价", "21.00"},     {"当日均价", q.GetAveragePrice().ToString()},         {"成交量", "100"},
        {"成交额", "3,800,000.00"}, {"持仓量", "1200"},      {"持仓增减", "200"},        {"行情更新时间", "09:30:15"},
        {"组合买价", "28.00"},   {"组合买量", "29"},         {"组合卖价", "30.00"},      {"组合卖量", "31"},
        {"撤单次数", "0"},
    };
    EXPECT_EQ(CellsOf(Tables().m_QuoteColumnInfo, q), expected);
    EXPECT_EQ(q.GetAveragePrice().ToString(), "3800.00");
    EXPECT_EQ(AlignmentsOf(Tables().m_QuoteColumnInfo), "000" + std::string(23, '2') + "0" + "2222" + "0");
}

TEST(ListColumnTables, InstrumentColumns) {
    CVxMarginRateList margins;
    CVxStructMarginRate margin;
    margin.IsValid = 1;
    margin.InstrumentID = "IF2403";
    margin.LongMarginRatioByMoney = 0.12;
    margin.ShortMarginRatioByMoney = 0.14;
    // A fee of zero gives an empty cell, while the short side's 5 gives "5". This differs from the
    // "-" that the end of this test expects when there are no rates at all.
    margin.LongMarginRatioByVolume = 0;
    margin.ShortMarginRatioByVolume = 5;
    margins.Set(margin);
    CVxCommissionRateList commissions;
    CVxStructCommissionRate commission;
    commission.IsValid = 1;
    commission.InstrumentID = "IF2403";
    // Ratios are shown as percentages without padding zeros: 0.000023 reads "0.0023%" and 0.00023
    // reads "0.023%". Rounding to two decimals would turn the first into 0.00%.
    commission.OpenRatioByMoney = 0.000023;
    commission.CloseRatioByMoney = 0.000024;
    commission.CloseTodayRatioByMoney = 0.00023;
    commission.OpenRatioByVolume = 1;
    commission.CloseRatioByVolume = 2;
    commission.CloseTodayRatioByVolume = 3;
    commissions.Set(commission);

    CVxStructInstrument i;
    i.InstrumentID = "IF2403";
    i.InstrumentName = "沪深300指数2403";
    i.ExchangeID = CVxEnumExchangeType::CFFEX;
    i.VolumeMultiple = CVxTypeMultiple(300);
    i.PriceTick = CVxTypePrice(0.2, 1);
    i.MaxMarketOrderVolume = CVxTypeVolume(6);
    i.MaxLimitOrderVolume = CVxTypeVolume(7);
    i.ProductClass = CVxEnumProductClass::Futures;
    i.ExpireDate = "20240315";
    i.ProductID = "IF";
    // The instrument holds pointers to the rate lists and not copies, so both lists have to stay
    // alive for as long as the cells are read.
    i.MarginRates = &margins;
    i.CommissionRates = &commissions;
    const Cells expected = {
        {"合约", "IF2403"},          {"合约名", "沪深300指数2403"}, {"交易所", "中金所"},      {"合约乘数", "300"},
        {"最小价格变动单位", "0.2"}, {"市价单最大下单量", "6"},     {"限价单最大下单量", "7"}, {"品种类型", "期货"},
        {"最后日期", "20240315"},    {"品种代码", "IF"},            {"多头保证金率", "12%"},   {"空头保证金率", "14%"},
        {"多头保证金费", ""},        {"空头保证金费", "5"},         {"开仓手续费", "1"},       {"平仓手续费", "2"},
        {"平今手续费", "3"},         {"开仓手续费率", "0.0023%"},   {"平仓手续费率", "0.0024%"}, {"平今手续费率", "0.023%"},
    };
    EXPECT_EQ(CellsOf(Tables().m_InstrumentColumnInfo, i), expected);
    EXPECT_EQ(AlignmentsOf(Tables().m_InstrumentColumnInfo), "0002222000" + std::string(10, '2'));

    // Without rates every rate cell shows no value.
    i.MarginRates = nullptr;
    i.CommissionRates = nullptr;
    Cells cells = CellsOf(Tables().m_InstrumentColumnInfo, i);
    // The first ten columns describe the contract itself and do not depend on rates; the ten from
    // index 10, 多头保证金率, on do. The index is printed with a failure because the texts are all the
    // same.
    for (std::size_t column = 10; column < cells.size(); ++column) EXPECT_EQ(cells[column].second, "-") << column;
}

TEST(ListColumnTables, TheSettingsRecordBuildsTheTablesOnlyWhenLoading) {
    // The reporter is replaced before the loading record is constructed, since construction is
    // when the absent file would be reported. It is put back after both records exist, so that
    // later tests do not inherit the silent one.
    CConfigBase::SetErrorReporter([](const std::string&, const std::string&) {});  // no constant.xml here
    CConfigBase loaded(true);
    CConfigBase copy(false);
    CConfigBase::SetErrorReporter(nullptr);
    const std::vector<std::size_t> sizes = {
        loaded.m_AccountColumnInfo.size(),        loaded.m_OrderColumnInfo.size(),
        loaded.m_PositionColumnInfo.size(),       loaded.m_TradeColumnInfo.size(),
        loaded.m_TradeStatColumnInfo.size(),      loaded.m_QuoteColumnInfo.size(),
        loaded.m_InstrumentColumnInfo.size(),     loaded.m_PositionDetailColumnInfo.size(),
        loaded.m_PositionCombineColumnInfo.size(), loaded.m_ParkedOrderColumnInfo.size(),
    };
    // The counts follow the order of the list above and not the order of the tests. Adding a
    // column to a table means changing its count here as well as its expected cells and alignment
    // string.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 26, 31, 12, 8, 32, 20, 18, 5, 11}));
    EXPECT_TRUE(copy.m_AccountColumnInfo.empty() && copy.m_OrderColumnInfo.empty() && copy.m_QuoteColumnInfo.empty() &&
                copy.m_ParkedOrderColumnInfo.empty() && copy.m_InstrumentColumnInfo.empty());

    // Building again replaces rather than appends.
    loaded.BuildListColumnTables();
    EXPECT_EQ(loaded.m_QuoteColumnInfo.size(), 32u);
}

TEST(ListColumnTables, CaptionsAreUniqueWithinATableAndMeanTheirOwnTable) {
    // A set keeps one copy of each caption, so its size falls below the table's as soon as one is
    // repeated. This matters because saved columns are matched to the table by caption alone, and
    // a repeated one would be ambiguous.
    auto unique = [](const auto& table) {
        std::set<std::string> captions;
        for (const auto& column : table) captions.insert(column.Caption);
        return captions.size() == table.size();
    };
    const CVxListColumnTables& t = Tables();
    EXPECT_TRUE(unique(t.m_AccountColumnInfo) && unique(t.m_OrderColumnInfo) && unique(t.m_PositionColumnInfo) &&
                unique(t.m_TradeColumnInfo) && unique(t.m_TradeStatColumnInfo) && unique(t.m_QuoteColumnInfo) &&
                unique(t.m_InstrumentColumnInfo) && unique(t.m_PositionDetailColumnInfo) &&
                unique(t.m_PositionCombineColumnInfo) && unique(t.m_ParkedOrderColumnInfo));
    // "冻结保证金" is the account's FrozenMargin but the order's own frozen margin.
    CVxStructAccount account;
    account.FrozenMargin = Money(1);
    CVxStructOrder order;
    order.FrozenMargin = Money(2);
    EXPECT_EQ(t.m_AccountColumnInfo[3].Accessor->GetText(account), "1.00");
    EXPECT_EQ(t.m_OrderColumnInfo[16].Accessor->GetText(order), "2.00");
    // "报单时间" and "预埋时间" read the same member.
    order.InsertTime = CVxTypeDateTime(kMorning, 0, CVxTypeDateTime::KindTime);
    EXPECT_EQ(t.m_OrderColumnInfo[14].Accessor->GetText(order), t.m_ParkedOrderColumnInfo[10].Accessor->GetText(order));
    // Computed columns refuse edits.
    CVxStructAccount before = account;
    // Column 1 is 动态权益. The edit must return false and also leave the row as it was, which the
    // comparison with the copy taken beforehand checks.
    EXPECT_FALSE(t.m_AccountColumnInfo[1].Accessor->SetText(account, "5"));
    EXPECT_EQ(t.m_AccountColumnInfo[1].Accessor->GetText(account), t.m_AccountColumnInfo[1].Accessor->GetText(before));
}

TEST(ListColumnTables, CoreBackedColumns) {
    // The columns are taken by index, so the two ASSERTs on the captions guard the rest of the
    // test: if a table is reordered, it stops there instead of testing some other column.
    const CVxStructItemPtrBase<CVxStructOrder>& lock = *Tables().m_OrderColumnInfo[25].Accessor;
    const CVxStructItemPtrBase<CVxStructQuote>& cancels = *Tables().m_QuoteColumnInfo[31].Accessor;
    ASSERT_EQ(Tables().m_OrderColumnInfo[25].Caption, "撤单锁定");
    ASSERT_EQ(Tables().m_QuoteColumnInfo[31].Caption, "撤单次数");

    CVxStructOrder stored;
    stored.UniqueID = CVxOrderUniqueID(0x4001);
    stored.OrderStatus = CVxEnumOrderStatus::NoTrade;
    stored.CancelLock = true;
    CVxStructOrder row = stored;  // the list's copy
    // The row and the stored order now disagree on purpose. A cell that reads "1" can have got it
    // only from the stored order.
    row.CancelLock = false;

    // Without a link nothing is known.
    SetCoreColumnLink(CCoreColumnLink());
    CVxStructQuote quote;
    quote.InstrumentID = "IF2403";
    EXPECT_EQ(lock.GetText(row), "");
    EXPECT_EQ(cancels.GetText(quote), "0");

    CCoreColumnLink link;
    // The lambda holds a reference to the local stored order, so the link must be taken down
    // before this test returns. Any other id gets null, which is the case of the unknown order
    // further down.
    link.FindOrder = [&stored](CVxOrderUniqueID id) { return id == stored.UniqueID ? &stored : nullptr; };
    link.CancelCount = [](const CVxTypeInstrumentID& id) { return id == CVxTypeInstrumentID("IF2403") ? 3 : 0; };
    SetCoreColumnLink(link);

    // The flag is the stored order's, shown only while the order works.
    EXPECT_EQ(lock.GetText(row), "1");
    for (int status : {CVxEnumOrderStatus::AllTraded, CVxEnumOrderStatus::Canceled, CVxEnumOrderStatus::NotTouched}) {
        // Only the row's status changes here; the stored order stays at NoTrade. An empty cell
        // therefore shows that the status is judged on the row, while the flag is read from the
        // stored order.
        row.OrderStatus = status;
        EXPECT_EQ(lock.GetText(row), "") << status;
    }
    row.OrderStatus = CVxEnumOrderStatus::PartTraded;
    // Only "1" sets the lock; any other text clears it and is still accepted. The inputs alternate
    // so that every step flips the stored flag, starting from locked, and an edit that did nothing
    // would fail at once.
    for (const auto& [text, locked] : std::vector<std::pair<std::string, bool>>{
             {"0", false}, {"1", true}, {"2", false}, {"1", true}, {"abc", false}}) {
        EXPECT_TRUE(lock.SetText(row, text));
        EXPECT_EQ(stored.CancelLock, locked) << text;
        EXPECT_EQ(lock.GetText(row), locked ? "1" : "0") << text;
    }
    EXPECT_FALSE(row.CancelLock);  // the row itself is not written

    // An order the core does not store: no text, an edit changes nothing.
    CVxStructOrder unknown = row;
    unknown.UniqueID = CVxOrderUniqueID(99);
    // The flag starts cleared, so a "1" that reached the wrong order would be visible on the next
    // check.
    stored.CancelLock = false;
    lock.SetText(unknown, "1");
    EXPECT_FALSE(stored.CancelLock);
    EXPECT_EQ(lock.GetText(unknown), "");

    EXPECT_EQ(cancels.GetText(quote), "3");
    EXPECT_EQ(Tables().m_QuoteColumnInfo[31].Alignment, 0);
    CVxStructQuote other;
    other.InstrumentID = "IF2406";
    // The column sorts by the count behind the text: IF2406 has 0 cancels and comes before IF2403
    // with 3.
    EXPECT_TRUE(cancels.Less(other, quote));
    EXPECT_FALSE(cancels.SetText(quote, "5"));
    // An empty link puts back the state the other tests count on, where 撤单锁定 is empty and 撤单次数
    // reads 0, and lets go of the reference to the stored order.
    SetCoreColumnLink(CCoreColumnLink());
}

TEST(ListColumnTables, DefaultColumnLayoutsAreEightPixelsPerGbkByte) {
    CVxListColumnLayouts layouts;
    // An entry already present under the list's name must be replaced and not added to, which the
    // size of 32 proves. The second entry belongs to another list and has to stay.
    layouts["ListCtrl报价表"] = {CVxListColumnDisplay{"old", 1}};
    layouts["ListCtrl其它"] = {CVxListColumnDisplay{"kept", 1}};
    RegisterDefaultColumns("ListCtrl报价表", layouts, Tables().m_QuoteColumnInfo);
    const std::vector<CVxListColumnDisplay>& columns = layouts["ListCtrl报价表"];
    ASSERT_EQ(columns.size(), 32u);
    EXPECT_EQ(columns[0].Name, "合约");
    // 合约 is two characters of two GBK bytes, so the width is 8 * 4 + 20 = 52. Counting the UTF-8
    // bytes of the source text, three for each character, would give 68.
    EXPECT_EQ(columns[0].Width, 8 * 4 + 20);
    EXPECT_EQ(columns[26].Name, "行情更新时间");
    EXPECT_EQ(columns[26].Width, 8 * 12 + 20);
    EXPECT_EQ(layouts["ListCtrl其它"].size(), 1u);

    RegisterDefaultColumnCaptions("ListCtrlX", layouts, {"OTC组合衍生", "买　"});
    EXPECT_EQ(layouts["ListCtrlX"][0].Width, 8 * 11 + 20);  // ASCII counts one byte each
    EXPECT_EQ(layouts["ListCtrlX"][1].Width, 8 * 4 + 20);   // the ideographic space is two
}
