// The settlement statement reader: a statement printed by the simulated broker for a
// day with a carried lot, opens and a close, and hand-made statements with missing
// sections, odd spacing, GBK bytes, other headings and titles.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/data/SettlementTextParser.h"
#include "platform/TextCodec.h"
#include "sim/Account.h"
#include "sim/Settlement.h"

using namespace VxDataType;
using Aliases = std::vector<CVxStructProductAlias>;

namespace {

TradeApi::CThostFtdcTradeField Trade(const char* instrument, const char* exchange, char direction, char offset,
                                     double price, int volume, const char* tradeId) {
    TradeApi::CThostFtdcTradeField t{};
    std::strcpy(t.InstrumentID, instrument);
    std::strcpy(t.ExchangeID, exchange);
    std::strcpy(t.TradingDay, "20240102");
    std::strcpy(t.TradeID, tradeId);
    t.Direction = direction;
    t.OffsetFlag = offset;
    t.HedgeFlag = '1';
    t.Price = price;
    t.Volume = volume;
    return t;
}

std::string WithNul() { return std::string("资金状况\n期初结存： 5\n") + '\0' + "期末结存： 9\n"; }

std::string Day(const CVxTypeDateTime& d) { return d.Format("%Y%m%d"); }

}  // namespace

TEST(StatementParser, ReadsTheSimulatedBrokersStatement) {
    const Sim::SimConfig config = Sim::DefaultConfig();
    const Sim::Universe universe = Sim::Universe::Build("20240102");
    const Sim::Market market(universe, 7, "20240102", {{"rb2405", 3795.0}, {"m2405", 3300.0}}, 0);
    Sim::Account account(config.investors[0], config.brokerId);
    Sim::Detail carried;
    carried.instrument = "rb2405";
    carried.exchange = "SHFE";
    carried.direction = '0';
    carried.openDate = "20231229";
    carried.tradeId = "9";
    carried.volume = 2;
    carried.openPrice = 3790;
    carried.lastSettlement = 3795;
    account.BeginDay("20240102", 1000000, {carried});
    account.ApplyTrade(Trade("rb2405", "SHFE", '0', '0', 3801, 3, "11"), universe, market);
    account.ApplyTrade(Trade("m2405", "DCE", '1', '0', 3299, 2, "12"), universe, market);
    account.ApplyTrade(Trade("m2405", "DCE", '0', '1', 3301, 1, "13"), universe, market);
    const Sim::PriceMap settle{{"rb2405", 3810.0}, {"m2405", 3290.0}};
    const std::string statement = Sim::DailyStatement(config, account, universe, settle);

    // The broker sends GBK; the reader takes it as it comes.
    SettlementTextParser parser(Aliases{});
    parser.Parse(Platform::Utf8ToGbk(statement));

    ASSERT_TRUE(parser.HasAccount());
    const CVxStructAccount& a = parser.Account();
    EXPECT_EQ(Day(a.DateTime), "20240102");
    EXPECT_EQ(a.FromApi, 1);
    const double commission = 3801 * 3 * 10 * 0.0001 + 2 * 1.5 + 1 * 1.5;
    const double closeProfit = (3299 - 3301) * 10;
    const double marked = (3810 - 3795) * 2 * 10 + (3810 - 3801) * 3 * 10 + (3299 - 3290) * 1 * 10;
    EXPECT_NEAR(a.PreBalance.value, 1000000, 0.005);
    EXPECT_NEAR(a.Commission.value, commission, 0.005);
    EXPECT_NEAR(a.CloseProfit.value, closeProfit, 0.005);
    EXPECT_NEAR(a.PositionProfit.value, marked, 0.005);
    EXPECT_NEAR(a.GetDynamicEquity().value, Sim::SettledBalance(account, universe, settle), 0.005);
    EXPECT_NEAR(a.CurrMargin.value, 3810 * 5 * 10 * 0.10 + 3290 * 1 * 10 * 0.08, 0.005);
    EXPECT_NEAR(a.GetAvailable().value, a.Balance.value - a.CurrMargin.value, 0.005);
    EXPECT_EQ(a.Deposit.value, 0);

    // The open lots in the broker's order; the summary of positions after them is no lot.
    ASSERT_TRUE(parser.HasPositions());
    ASSERT_EQ(parser.Positions().size(), 3u);
    const CVxStructPositionDetail& old = parser.Positions()[0];
    EXPECT_EQ(old.InstrumentID.ToString(), "rb2405");
    EXPECT_EQ(old.ExchangeID.code, CVxEnumExchangeType::SHFE);
    EXPECT_EQ(Day(old.OpenDateTime), "20231229");
    EXPECT_EQ(old.Direction.code, CVxEnumDirection::Buy);
    EXPECT_EQ(old.HedgeFlag.code, CVxEnumHedgeFlag::Speculation);
    EXPECT_EQ(old.Volume.value, 2);
    EXPECT_EQ(old.OpenPrice.value, 3790);
    EXPECT_NEAR(old.PositionProfit.value, (3810 - 3795) * 2 * 10, 0.005);
    EXPECT_NEAR(old.Margin.value, 3810 * 2 * 10 * 0.10, 0.005);
    EXPECT_EQ(parser.Positions()[1].Volume.value, 3);
    const CVxStructPositionDetail& shortLot = parser.Positions()[2];
    EXPECT_EQ(shortLot.InstrumentID.ToString(), "m2405");
    EXPECT_EQ(shortLot.ExchangeID.code, CVxEnumExchangeType::DCE);
    EXPECT_EQ(shortLot.Direction.code, CVxEnumDirection::Sell);
    // Trade ids count the cells read: 13 columns a row, starting after 1.
    EXPECT_EQ(old.TradeID.ToString(), "15");
    EXPECT_EQ(shortLot.TradeID.ToString(), "41");

    // The close: the row shows the buying trade, the lot is the short one it closed.
    ASSERT_TRUE(parser.HasClosedLots());
    ASSERT_EQ(parser.ClosedLots().size(), 1u);
    const CVxStructCloseDetail& lot = parser.ClosedLots()[0];
    EXPECT_EQ(lot.InstrumentID.ToString(), "m2405");
    EXPECT_EQ(lot.Direction.code, CVxEnumDirection::Sell);
    EXPECT_EQ(Day(lot.CloseDate), "20240102");
    EXPECT_EQ(Day(lot.OpenDate), "20240102");
    EXPECT_EQ(lot.Volume.value, 1);
    EXPECT_EQ(lot.OpenPrice.value, 3299);
    EXPECT_EQ(lot.TradePrice.value, 3301);
    EXPECT_NEAR(lot.CloseProfit.value, -20, 0.005);
    EXPECT_EQ(lot.TradeIDs[0].ToString(), "2");  // the close table comes before the lots
}

TEST(StatementParser, HandMadeStatements) {
    // Funds, a trade section under its other spelling, positions by product name and
    // delivery month, a closed lot, numbers with separators, tabs and runs of blanks.
    const std::string text =
        "制表日期：20100901\r\n"
        "日期： 20100812\r\n"
        "资金状况\r\n"
        "期初结存：\t100,000.00   期末结存： 101,000.50\r\n"
        "出 入 金： -5,000.00  手 续 费： 12.5  持仓盯市盈亏： 300  平仓盈亏：  -20\r\n"
        "可用资金： 50000 保证金占用：\r\n"
        "\r\n"
        "成交纪录\r\n"
        "|交易所|品种|交割期|买/卖|持仓量|开仓价格|\r\n"
        "|郑商所|白砂糖|1009|买|9|9|\r\n"
        "持仓明细\r\n"
        "---------\r\n"
        "|交易所|品种|交割期|投/保|买/卖|持仓量|开仓价格|开仓日期|\r\n"
        "|郑商所|白砂糖|1009|投|买|2|4,500|20100810|\r\n"
        "|中金所|沪深300指数|1009|保|卖|1|3000.2|20100811|\r\n"
        "|上期所|铜|1010|投|买|1|60000|20100811|\r\n"
        "|大商所\t  |  黄大豆1号 |1101|投|买|3|4000|20100811|\r\n"
        "|上期所|铜|1010|投|买|1|60000|20100811|多余|\r\n"
        "共7手\r\n"
        "平仓明细\r\n"
        "|平仓日期|交易所|合约|买/卖|手数|开仓价|昨结算|成交价|平仓盈亏|\r\n"
        "|20100812|上期所|cu1010|买|1|60000|59900|59800|1,000.00|\r\n";
    SettlementTextParser parser(Aliases{{"SR", "白糖"}});
    parser.Parse(text);

    ASSERT_TRUE(parser.HasAccount());
    const CVxStructAccount& a = parser.Account();
    EXPECT_EQ(Day(a.DateTime), "20100812");
    EXPECT_EQ(a.PreBalance.value, 100000);
    EXPECT_EQ(a.Balance.value, 101000.5);
    EXPECT_EQ(a.Deposit.value, -5000);
    EXPECT_EQ(a.Commission.value, 12.5);
    EXPECT_EQ(a.PositionProfit.value, 300);
    EXPECT_EQ(a.CloseProfit.value, -20);
    EXPECT_EQ(a.Available.value, 50000);
    EXPECT_EQ(a.CurrMargin.value, 0);  // a label in the last piece gives nothing

    std::vector<std::string> ids;
    for (const auto& d : parser.Positions()) ids.push_back(d.InstrumentID.ToString());
    EXPECT_EQ(ids, (std::vector<std::string>{"SR009", "IF1009", "cu1010", "a1101"}));
    EXPECT_EQ(parser.Positions()[0].OpenPrice.value, 4500);
    EXPECT_EQ(parser.Positions()[1].HedgeFlag.code, CVxEnumHedgeFlag::Hedge);
    EXPECT_EQ(parser.Positions()[1].Direction.code, CVxEnumDirection::Sell);
    ASSERT_EQ(parser.ClosedLots().size(), 1u);
    EXPECT_EQ(parser.ClosedLots()[0].Direction.code, CVxEnumDirection::Sell);
    EXPECT_EQ(parser.ClosedLots()[0].CloseProfit.value, 1000);
    EXPECT_EQ(parser.ProductCode("白糖"), "SR");
    EXPECT_EQ(parser.ProductCode("白砂糖"), "SR");
}

TEST(StatementParser, WhatIsMissingStaysUnread) {
    struct Case {
        const char* name;
        std::string text;
        bool account, positions, closed;
        const char* day;
    };
    const Case cases[] = {
        {"no section at all", "日期：20240102\n客户号：1\n期初结存： 5\n", false, false, false, "20240102"},
        {"no date", "资金状况\n期初结存： 5\n", true, false, false, "20000101"},
        {"unreadable date keeps the default", "日期：2024AB02\n", false, false, false, "20000101"},
        {"titles but no row fits", "持仓明细\n|合约|买卖|持仓量|开仓价|\n|rb2405|买|1|\n", false, false, false, "20000101"},
        {"a label glued to its number", "资金状况\n期初结存：100000.00 期末结存： 7\n", true, false, false, "20000101"},
        {"text cut at NUL", WithNul(), true, false, false, "20000101"},
        {"only the trade section", "成交记录\n|合约|买卖|手数|成交价|\n|rb2405|买|1|3800|\n", false, false, false, "20000101"},
    };
    for (const Case& c : cases) {
        SettlementTextParser parser(Aliases{});
        parser.Parse(c.text);
        EXPECT_EQ(parser.HasAccount(), c.account) << c.name;
        EXPECT_EQ(parser.HasPositions(), c.positions) << c.name;
        EXPECT_EQ(parser.HasClosedLots(), c.closed) << c.name;
        EXPECT_EQ(Day(parser.Account().DateTime), c.day) << c.name;
    }
    SettlementTextParser glued(Aliases{});
    glued.Parse("资金状况\n期初结存：100000.00 期末结存： 7\n");
    EXPECT_EQ(glued.Account().PreBalance.value, 0);  // the next piece is the next label
    EXPECT_EQ(glued.Account().Balance.value, 7);
    SettlementTextParser cut(Aliases{});
    cut.Parse(WithNul());
    EXPECT_EQ(cut.Account().Balance.value, 0);
}
