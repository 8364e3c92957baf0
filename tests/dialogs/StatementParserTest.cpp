// The settlement statement reader: a statement printed by the simulated broker for a
// day with a carried lot, opens and a close, and hand-made statements with missing
// sections, odd spacing, GBK bytes, other headings and titles.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "HeldLot.h"
#include "StatementCells.h"
#include "dialogs/data/SettlementTextParser.h"
#include "platform/TextCodec.h"
#include "sim/Account.h"
#include "sim/Delivery.h"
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
    account.BeginDay("20240102", 1000000, {VxTest::HeldLot("rb2405", "SHFE", '0', "20231229", "9", 2, 3790, 3795)});
    account.ApplyTrade(Trade("rb2405", "SHFE", '0', '0', 3801, 3, "11"), universe, market);
    account.ApplyTrade(Trade("m2405", "DCE", '1', '0', 3299, 2, "12"), universe, market);
    account.ApplyTrade(Trade("m2405", "DCE", '0', '1', 3301, 1, "13"), universe, market);
    const Sim::PriceMap settle{{"rb2405", 3810.0}, {"m2405", 3290.0}};
    const std::string statement = Sim::DailyStatement(config, account, universe, settle, "20240103");

    // The broker sends GBK, made the next day; the reader takes it as it comes.
    SettlementTextParser parser(Aliases{});
    parser.Parse(Platform::Utf8ToGbk(statement));

    ASSERT_TRUE(parser.HasAccount());
    const CVxStructAccount& a = parser.Account();
    EXPECT_EQ(Day(a.DateTime), "20240102");  // the trading day, not the day it was made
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
    // Its prices, and its floating profit from the open price to the settlement price.
    EXPECT_EQ(old.PreSettlementPrice.value, 3795);
    EXPECT_EQ(old.LastPrice.value, 3810);
    EXPECT_NEAR(old.FloatProfit.value, (3810 - 3790) * 2 * 10, 0.005);
    EXPECT_NEAR(old.Margin.value, 3810 * 2 * 10 * 0.10, 0.005);
    EXPECT_EQ(parser.Positions()[1].Volume.value, 3);
    const CVxStructPositionDetail& shortLot = parser.Positions()[2];
    EXPECT_EQ(shortLot.InstrumentID.ToString(), "m2405");
    EXPECT_EQ(shortLot.ExchangeID.code, CVxEnumExchangeType::DCE);
    EXPECT_EQ(shortLot.Direction.code, CVxEnumDirection::Sell);
    // Trade ids count the cells read: 14 columns a row, after the closed lot's 2.
    EXPECT_EQ(old.TradeID.ToString(), "16");
    EXPECT_EQ(shortLot.TradeID.ToString(), "44");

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

// The simulated broker's statement of the day after a last trading day: the long rb2401
// and short m2401 lots that ended on 15 January 2024 at its settlement prices are read
// as delivered, each with the side it held, its price, lots and profits, and none of
// them as closed or held; the product's name is that of its later contracts.
TEST(StatementParser, ReadsTheLotsTheBrokerDelivered) {
    const Sim::SimConfig config = Sim::DefaultConfig();
    const Sim::Universe universe = Sim::Universe::Build("20240116");
    ASSERT_EQ(universe.Find("rb2401"), nullptr);
    const Sim::Detail rb = VxTest::HeldLot("rb2401", "SHFE", '0', "20231229", "", 2, 3790, 0);
    const Sim::Detail m = VxTest::HeldLot("m2401", "DCE", '1', "20240112", "", 1, 3300, 0);
    Sim::Account account(config.investors[0], config.brokerId);
    account.BeginDay("20240116", 1000000, {}, "20240115",
                     {Sim::DeliveryOf(rb, "20240115", 3812, 10), Sim::DeliveryOf(m, "20240115", 3305, 10)});
    const std::string statement = Sim::DailyStatement(config, account, universe, {}, "20240117");
    EXPECT_NE(statement.find("|螺纹钢 "), std::string::npos) << statement;

    SettlementTextParser parser(Aliases{});
    parser.Parse(Platform::Utf8ToGbk(statement));
    EXPECT_FALSE(parser.HasClosedLots());
    EXPECT_FALSE(parser.HasPositions());
    ASSERT_TRUE(parser.HasDeliveries());
    ASSERT_EQ(parser.Deliveries().size(), 2u);
    const struct {
        const char* instrument;
        int exchange, direction;
        double volume, open, price, byTrade;
        const char* opened;
    } expected[] = {
        {"rb2401", CVxEnumExchangeType::SHFE, CVxEnumDirection::Buy, 2, 3790, 3812, (3812 - 3790) * 2 * 10, "20231229"},
        {"m2401", CVxEnumExchangeType::DCE, CVxEnumDirection::Sell, 1, 3300, 3305, (3300 - 3305) * 10, "20240112"},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const CVxStructCloseDetail& lot = parser.Deliveries()[i];
        const auto& e = expected[i];
        SCOPED_TRACE(e.instrument);
        EXPECT_EQ(lot.InstrumentID.ToString(), e.instrument);
        EXPECT_EQ(lot.ExchangeID.code, e.exchange);
        EXPECT_EQ(lot.Direction.code, e.direction);
        EXPECT_EQ(lot.Volume.value, e.volume);
        EXPECT_EQ(lot.OpenPrice.value, e.open);
        EXPECT_EQ(lot.PreSettlementPrice.value, e.price);
        EXPECT_EQ(lot.TradePrice.value, e.price);
        EXPECT_EQ(lot.CloseProfit.value, 0);
        EXPECT_NEAR(lot.CloseProfitByTrade.value, e.byTrade, 0.005);
        EXPECT_EQ(Day(lot.CloseDate), "20240116");
        EXPECT_EQ(Day(lot.OpenDate), e.opened);
    }
}

// The simulated broker's statement of a day with transfers and a hedging lot: one line
// per transfer that moved money (deposit 10000, withdrawal 3000; a refused one is no
// line), the hedge flags spelled out as real statements print them, and the reader
// still takes the net figure of the summary and each lot's flag.
TEST(StatementParser, TransfersAndSpelledOutHedgeFlags) {
    const Sim::SimConfig config = Sim::DefaultConfig();
    const Sim::Universe universe = Sim::Universe::Build("20240102");
    const Sim::Market market(universe, 7, "20240102", {{"rb2405", 3795.0}}, 0);
    Sim::Account account(config.investors[0], config.brokerId);
    account.BeginDay("20240102", 1000000, {});
    auto transfer = [&](const char* code, double amount, int error) {
        TradeApi::CThostFtdcTransferSerialField t{};
        std::strcpy(t.TradeCode, code);
        std::strcpy(t.TradingDay, "20240102");
        t.TradeAmount = amount;
        t.ErrorID = error;
        account.ApplyTransfer(t);
    };
    transfer("202001", 10000, 0);
    transfer("202002", 3000, 0);
    transfer("202001", 500, 136);  // the bank refused it
    TradeApi::CThostFtdcTradeField hedging = Trade("rb2405", "SHFE", '0', '0', 3801, 1, "11");
    hedging.HedgeFlag = '3';
    account.ApplyTrade(hedging, universe, market);
    account.ApplyTrade(Trade("rb2405", "SHFE", '1', '0', 3800, 2, "12"), universe, market);
    const std::string statement =
        Sim::DailyStatement(config, account, universe, {{"rb2405", 3810.0}}, "20240103");

    // The section's rows, split at "|" and blanks: date, type, deposit, withdrawal, note.
    const std::size_t section = statement.find("出入金明细 Deposit/Withdrawal");
    ASSERT_NE(section, std::string::npos) << statement;
    ASSERT_LT(section, statement.find("成交记录"));
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(statement.substr(section, statement.find("成交记录") - section));
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> cells = VxTest::StatementCells(line);
        if (cells.size() == 5 && cells[0] == "20240102") rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), 2u) << statement;
    EXPECT_EQ(rows[0][2], "10000.00");
    EXPECT_EQ(rows[0][3], "0.00");
    EXPECT_EQ(rows[1][2], "0.00");
    EXPECT_EQ(rows[1][3], "3000.00");
    EXPECT_NE(statement.find("|共2条"), std::string::npos);
    EXPECT_NE(statement.find("投机"), std::string::npos);
    EXPECT_NE(statement.find("套保"), std::string::npos);

    SettlementTextParser parser(Aliases{});
    parser.Parse(Platform::Utf8ToGbk(statement));
    ASSERT_TRUE(parser.HasAccount());
    EXPECT_NEAR(parser.Account().Deposit.value, 7000, 0.005);
    ASSERT_EQ(parser.Positions().size(), 2u);
    EXPECT_EQ(parser.Positions()[0].HedgeFlag.code, CVxEnumHedgeFlag::Hedge);
    EXPECT_EQ(parser.Positions()[1].HedgeFlag.code, CVxEnumHedgeFlag::Speculation);

    // A day without transfers has no such section.
    Sim::Account quiet(config.investors[0], config.brokerId);
    quiet.BeginDay("20240102", 1000000, {});
    EXPECT_EQ(Sim::DailyStatement(config, quiet, universe, {}, "20240103").find("出入金明细"), std::string::npos);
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

namespace {

// A statement in the Chinese layout: a print date and a signature date after the
// trading date, rows by instrument id, an empty line and a total between the rows.
const char kChineseStatement[] =
    "                     模拟期货公司\n"
    "日期：20100812\n"
    "客户号：000001    客户名称：张三\n"
    "                     资金状况\n"
    "期初结存：         100,000.00    期末结存：      101,000.50\n"
    "出 入 金：          -5,000.00    手 续 费：           12.50\n"
    "持仓盯市盈亏：         300.00    平仓盈亏：        6,733.00\n"
    "可用资金：          50,000.00    保证金占用：      51,000.50\n"
    "                     持仓明细\n"
    "|交易所|合约|开仓日期|投/保|买/卖|持仓量|开仓价|盯市盈亏|保证金|\n"
    "|上期所|cu1010|20100811|投|买|1|60,000.00|300.00|30000.00|\n"
    "\n"
    "|郑商所|SR009|20100810|保|卖|2|4500.00|0.00|21000.50|\n"
    "共3手\n"
    "                     平仓明细\n"
    "|平仓日期|交易所|合约|开仓日期|买/卖|手数|开仓价|昨结算|成交价|平仓盈亏|\n"
    "|20100812|上期所|cu1010|20100811|买|1|60000|59900|59800|-20|\n"
    "打印日期：20100901\n"
    "客户签字：        日期：20100903\n";

// The same kind of statement as today's counters print it: labels with English names,
// doubled and ASCII colons, a creation date after the trading date, English title rows,
// totals inside the tables, an empty column, and a summary of positions as wide as the
// open-lot table.
const char kBilingualStatement[] =
    "                                         宏源期货有限公司\n"
    "                                                                制表时间 Creation Date：20240103\n"
    "----------------------------------------------------------------------------------------------------\n"
    "                              交易结算单(盯市) Settlement Statement(MTM)\n"
    "客户号 Client ID：  000001          客户名称 Client Name：张三\n"
    "日期 Date：20240102\n"
    "\n"
    "                   资金状况  币种：人民币  Account Summary  Currency：CNY\n"
    "----------------------------------------------------------------------------------------------------\n"
    "期初结存 Balance b/f：                 19995085.19  基础保证金 Initial Margin：                 0.00\n"
    "出 入 金 Deposit/Withdrawal：            -1,000.00  期末结存 Balance c/f：               19994405.19\n"
    "平仓盈亏 Realized P/L：                     500.00  质 押 金 Pledge Amount：                    0.00\n"
    "持仓盯市盈亏 MTM P/L：                     -150.00  客户权益 Client Equity：：            19994405.19\n"
    "期权执行盈亏 Exercise P/L：                   0.00  货币质押保证金占用 FX Pledge Occ.：          0.00\n"
    "手 续 费 Commission：                        30.00  保证金占用 Margin Occupied：             12345.00\n"
    "货币质押变化金额 Chg in FX Pledge:            0.00  可用资金 Fund Avail.:              19982060.19\n"
    "风 险 度 Risk Degree：                       0.06%  应追加资金 Margin Call：                     0.00\n"
    "\n"
    "                                   成交记录 Transaction Record\n"
    "----------------------------------------------------------------------------------------------------\n"
    "|成交日期| 交易所 |  品种  |  合约  |买/卖|投/保| 成交价 |手数|成交额|开平|手续费|平仓盈亏|\n"
    "|  Date  |Exchange|Product |Instrument| B/S | S/H | Price  |Lots|Turnover|O/C|Fee|Realized P/L|\n"
    "|20240102|上期所|螺纹钢|rb2405|卖|投|3820.000|2|76400.00|平|7.64|500.00|\n"
    "\n"
    "                                   平仓明细 Position Closed\n"
    "----------------------------------------------------------------------------------------------------\n"
    "| 平仓日期 | 交易所 |  品种  |  合约  |开仓日期 |买/卖| 手数 |    开仓价     |  昨结算  |  成交价  |  平仓盈亏  |     权利金收支      |\n"
    "|Close Date|Exchange|Product |Instrument|Open Date| B/S | Lots |Pos. Open Price|Prev. Sttl|Trans. Price|Realized P/L|Premium Received/Paid|\n"
    "----------------------------------------------------------------------------------------------------\n"
    "|  20240102|上期所  |螺纹钢  |rb2405  | 20231229|卖   |     2|       3790.000|  3795.000|  3820.000|      500.00|                 0.00|\n"
    "----------------------------------------------------------------------------------------------------\n"
    "|共 1条    |        |        |        |         |     |     2|               |          |          |      500.00|                 0.00|\n"
    "\n"
    "                                   持仓明细 Positions Detail\n"
    "----------------------------------------------------------------------------------------------------\n"
    "| 交易所 | 品种 | 合约 |开仓日期 | 投/保 |买/卖|持仓量 |    开仓价     |  昨结算  |  结算价  | 浮动盈亏 | 盯市盈亏 | 保证金 | 期权市值 |\n"
    "|Exchange|Product|Instrument|Open Date| S/H | B/S |Positon|Pos. Open Price|Prev. Sttl|Settlement Price|Accum. P/L|MTM P/L|Margin|Market Value(Options)|\n"
    "----------------------------------------------------------------------------------------------------\n"
    "|上期所  |螺纹钢|rb2405| 20240102|投 |买   |      3|       3801.000|  3795.000|  3796.000|   -150.00|   -150.00|11388.00|     0.00|\n"
    "|郑商所  |白糖  |SR405 | 20240102|保 |卖   |      1|       6400.000|  6410.000|  6400.000|      0.00|      0.00|  957.00|         |\n"
    "----------------------------------------------------------------------------------------------------\n"
    "|共 4手  |      |      |         |   |     |      4|               |          |          |   -150.00|   -150.00|12345.00|     0.00|\n"
    "\n"
    "                                   持仓汇总 Positions\n"
    "----------------------------------------------------------------------------------------------------\n"
    "| 品种 | 合约 |买持|买均价|卖持|卖均价|昨结算|今结算|持仓盯市盈亏|保证金占用|投/保|多头期权市值|空头期权市值|持仓量|\n"
    "|螺纹钢|rb2405|3|3801.000|0|0.000|3795.000|3796.000|-150.00|11388.00|投|0.00|0.00|3|\n";

struct Lot {
    std::string instrument;
    int direction;  // of the position held or closed
    double volume, openPrice;
    std::string openDay;
};

struct Closed {
    Lot lot;
    std::string closeDay;
    double closePrice, profit;
};

struct Figures {
    double preBalance, deposit, closeProfit, positionProfit, commission, balance, margin, available;
};

// The statement as the terminal receives it: the broker's GBK pieces cut in the middle of
// the character `inside`, joined before anything converts them.
std::string GbkPiecesJoined(const std::string& utf8, const std::string& inside) {
    const std::string gbk = Platform::Utf8ToGbk(utf8);
    const std::size_t cut = gbk.find(Platform::Utf8ToGbk(inside)) + 1;
    const std::string first = gbk.substr(0, cut), second = gbk.substr(cut);
    // Converted one by one, the pieces would lose the character.
    EXPECT_NE(Platform::GbkToUtf8(first) + Platform::GbkToUtf8(second), utf8);
    return first + second;
}

}  // namespace

TEST(StatementParser, BothLayoutsGiveTheDaysFiguresAndLots) {
    const Lot cu{"cu1010", CVxEnumDirection::Buy, 1, 60000, "20100811"};
    const Lot sr{"SR009", CVxEnumDirection::Sell, 2, 4500, "20100810"};
    const Closed cuClosed{{"cu1010", CVxEnumDirection::Sell, 1, 60000, "20100811"}, "20100812", 59800, -20};
    const Lot rb{"rb2405", CVxEnumDirection::Buy, 3, 3801, "20240102"};
    const Lot sugar{"SR405", CVxEnumDirection::Sell, 1, 6400, "20240102"};
    const Closed rbClosed{{"rb2405", CVxEnumDirection::Buy, 2, 3790, "20231229"}, "20240102", 3820, 500};
    const Figures chinese{100000, -5000, 6733, 300, 12.5, 101000.5, 51000.5, 50000};
    const Figures bilingual{19995085.19, -1000, 500, -150, 30, 19994405.19, 12345, 19982060.19};
    struct Case {
        const char* name;
        std::string text;
        const char* day;
        Figures figures;
        std::vector<Lot> lots;
        std::vector<Closed> closed;
    };
    const Case cases[] = {
        {"Chinese labels", kChineseStatement, "20100812", chinese, {cu, sr}, {cuClosed}},
        {"Chinese labels in GBK", Platform::Utf8ToGbk(kChineseStatement), "20100812", chinese, {cu, sr}, {cuClosed}},
        {"bilingual labels", kBilingualStatement, "20240102", bilingual, {rb, sugar}, {rbClosed}},
        {"bilingual, a piece boundary inside a character", GbkPiecesJoined(kBilingualStatement, "结"), "20240102",
         bilingual, {rb, sugar}, {rbClosed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettlementTextParser parser(Aliases{});
        parser.Parse(c.text);
        ASSERT_TRUE(parser.HasAccount());
        const CVxStructAccount& a = parser.Account();
        EXPECT_EQ(Day(a.DateTime), c.day);
        const Figures& f = c.figures;
        EXPECT_DOUBLE_EQ(a.PreBalance.value, f.preBalance);
        EXPECT_DOUBLE_EQ(a.Deposit.value, f.deposit);
        EXPECT_DOUBLE_EQ(a.CloseProfit.value, f.closeProfit);
        EXPECT_DOUBLE_EQ(a.PositionProfit.value, f.positionProfit);
        EXPECT_DOUBLE_EQ(a.Commission.value, f.commission);
        EXPECT_DOUBLE_EQ(a.Balance.value, f.balance);
        EXPECT_DOUBLE_EQ(a.CurrMargin.value, f.margin);
        EXPECT_DOUBLE_EQ(a.GetAvailable().value, f.available);
        EXPECT_DOUBLE_EQ(a.GetDynamicEquity().value, f.balance);

        ASSERT_EQ(parser.Positions().size(), c.lots.size());
        for (std::size_t i = 0; i < c.lots.size(); ++i) {
            const CVxStructPositionDetail& d = parser.Positions()[i];
            EXPECT_EQ(d.InstrumentID.ToString(), c.lots[i].instrument);
            EXPECT_EQ(d.Direction.code, c.lots[i].direction);
            EXPECT_EQ(d.Volume.value, c.lots[i].volume);
            EXPECT_EQ(d.OpenPrice.value, c.lots[i].openPrice);
            EXPECT_EQ(Day(d.OpenDateTime), c.lots[i].openDay);
        }
        ASSERT_EQ(parser.ClosedLots().size(), c.closed.size());
        for (std::size_t i = 0; i < c.closed.size(); ++i) {
            const CVxStructCloseDetail& lot = parser.ClosedLots()[i];
            const Closed& want = c.closed[i];
            EXPECT_EQ(lot.InstrumentID.ToString(), want.lot.instrument);
            EXPECT_EQ(lot.Direction.code, want.lot.direction);
            EXPECT_EQ(lot.Volume.value, want.lot.volume);
            EXPECT_EQ(lot.OpenPrice.value, want.lot.openPrice);
            EXPECT_EQ(Day(lot.OpenDate), want.lot.openDay);
            EXPECT_EQ(Day(lot.CloseDate), want.closeDay);
            EXPECT_EQ(lot.TradePrice.value, want.closePrice);
            EXPECT_EQ(lot.CloseProfit.value, want.profit);
        }
    }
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
        {"labels followed by words", "资金状况\n平仓盈亏 Realized P/L： Realized  期初结存 Balance b/f： n/a\n", false, false,
         false, "20000101"},
        {"a label with nothing after it", "资金状况\n期初结存 Balance b/f：\n", false, false, false, "20000101"},
        {"an English title row and a total", "持仓明细\n|合约|买/卖|持仓量|开仓价|\n|Instrument|B/S|Lots|Price|\n|共1手||1||\n",
         false, false, false, "20000101"},
        {"rules and notes before the titles",
         "平仓明细\n|----|----|----|----|\n说明 见 附 表 一\n|合约|买/卖|手数|成交价|\n|rb2405|买|1|3800|\n", false, false, true,
         "20000101"},
        {"only a creation date", "制表时间 Creation Date：20240103\n制表日期：20240103\n", false, false, false, "20000101"},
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
    EXPECT_EQ(glued.Account().PreBalance.value, 100000);  // the number right after the colon
    EXPECT_EQ(glued.Account().Balance.value, 7);
    SettlementTextParser cut(Aliases{});
    cut.Parse(WithNul());
    EXPECT_EQ(cut.Account().Balance.value, 0);
}
