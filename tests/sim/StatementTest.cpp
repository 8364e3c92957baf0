// The settlement statement's layout as today's counters print it: the account summary's
// 28 figures in their pairs and order, with equity, what is available, the risk and the
// margin call worked out from the day; tables whose totals count lines; prices with the
// decimals of the product's tick.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BrokerFixture.h"
#include "StatementCells.h"
#include "sim/Account.h"
#include "sim/Settlement.h"

namespace {

using namespace TradeApi;

const char* const kStatementDay = "20240102";

TradeApi::CThostFtdcTradeField StatementTrade(const char* instrument, const char* exchange, char direction, char offset,
                                     double price, int volume, const char* tradeId) {
    TradeApi::CThostFtdcTradeField t{};
    std::strcpy(t.InstrumentID, instrument);
    std::strcpy(t.ExchangeID, exchange);
    std::strcpy(t.TradingDay, kStatementDay);
    std::strcpy(t.TradeID, tradeId);
    t.Direction = direction;
    t.OffsetFlag = offset;
    t.HedgeFlag = HedgeFlag::Speculation;
    t.Price = price;
    t.Volume = volume;
    return t;
}

// A day of 2-year treasury futures (tick 0.005) and rebar: two buys of TS, one sold
// again, a rebar lot held from the day before.
class StatementLayout : public ::testing::Test {
protected:
    StatementLayout()
        : config_(Sim::DefaultConfig()), universe_(Sim::Universe::Build(kStatementDay)),
          market_(universe_, 7, kStatementDay, {{"TS2403", 101.2}, {"rb2405", 3795.0}}, 0),
          account_(config_.investors[0], config_.brokerId) {}

    std::string Make(double preBalance, const Sim::PriceMap& settle) {
        Sim::Detail carried;
        carried.instrument = "rb2405";
        carried.exchange = "SHFE";
        carried.direction = Direction::Buy;
        carried.openDate = "20231229";
        carried.tradeId = "9";
        carried.volume = 2;
        carried.openPrice = 3790;
        carried.lastSettlement = 3795;
        account_.BeginDay(kStatementDay, preBalance, {carried});
        account_.ApplyTrade(StatementTrade("TS2403", "CFFEX", Direction::Buy, OffsetFlag::Open, 101.235, 2, "11"), universe_, market_);
        account_.ApplyTrade(StatementTrade("TS2403", "CFFEX", Direction::Buy, OffsetFlag::Open, 101.24, 1, "12"), universe_, market_);
        account_.ApplyTrade(StatementTrade("TS2403", "CFFEX", Direction::Sell, OffsetFlag::Close, 101.245, 1, "13"), universe_, market_);
        return Sim::DailyStatement(config_, account_, universe_, settle, "20240103");
    }

    // The summary's lines: from its heading to the first empty line after its rule.
    static std::vector<std::string> SummaryLines(const std::string& statement) {
        std::vector<std::string> lines;
        std::istringstream in(statement.substr(statement.find("资金状况")));
        std::string line;
        std::getline(in, line);  // the heading
        std::getline(in, line);  // the rule
        while (std::getline(in, line) && !line.empty()) lines.push_back(line);
        return lines;
    }

    // The labels of one summary line, each up to its full-width colon.
    static std::vector<std::string> Labels(const std::string& line) {
        std::vector<std::string> labels;
        std::size_t start = 0;
        for (std::size_t colon; (colon = line.find("：", start)) != std::string::npos;) {
            std::string label = line.substr(start, colon - start);
            // Before the gap is the figure of the label before it.
            const std::size_t gap = label.rfind("  ");
            if (gap != std::string::npos) label = label.substr(gap + 2);
            labels.push_back(label.substr(label.find_first_not_of(' ')));
            start = colon + std::strlen("：");
        }
        return labels;
    }

    // The lines of the table under `heading`, up to its closing rule, split into cells.
    static std::vector<std::vector<std::string>> TableLines(const std::string& statement, const std::string& heading) {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(statement.substr(statement.find(heading)));
        std::string line;
        int rules = 0;
        std::getline(in, line);
        while (std::getline(in, line) && rules < 4) {
            if (!line.empty() && line[0] == '-') {
                ++rules;
                continue;
            }
            if (rules == 2 || rules == 3) rows.push_back(VxTest::StatementCells(line));
        }
        return rows;
    }

    Sim::SimConfig config_;
    Sim::Universe universe_;
    Sim::Market market_;
    Sim::Account account_;
};

TEST_F(StatementLayout, TheSummaryHasTheCountersTwentyEightFiguresInTheirPairs) {
    const std::string s = Make(1000000, {{"TS2403", 101.25}, {"rb2405", 3810.0}});
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"期初结存 Balance b/f", "基础保证金 Initial Margin"},
        {"出 入 金 Deposit/Withdrawal", "期末结存 Balance c/f"},
        {"平仓盈亏 Realized P/L", "质 押 金 Pledge Amount"},
        {"持仓盯市盈亏 MTM P/L", "客户权益 Client Equity"},
        {"期权执行盈亏 Exercise P/L", "货币质押保证金占用 FX Pledge Occ."},
        {"手 续 费 Commission", "保证金占用 Margin Occupied"},
        {"行权手续费 Exercise Fee", "交割保证金 Delivery Margin"},
        {"交割手续费 Delivery Fee", "多头期权市值 Market value(long)"},
        {"货币质入 New FX Pledge", "空头期权市值 Market value(short)"},
        {"货币质出 FX Redemption", "市值权益 Market value(equity)"},
        {"质押变化金额 Chg in Pledge Amt", "可用资金 Fund Avail."},
        {"权利金收入 Premium received", "风 险 度 Risk Degree"},
        {"权利金支出 Premium paid", "应追加资金 Margin Call"},
        {"交割盈亏 Delivery P/L", "货币质押变化金额 Chg in FX Pledge"},
    };
    const std::vector<std::string> lines = SummaryLines(s);
    ASSERT_EQ(lines.size(), pairs.size()) << s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Labels(lines[i]), (std::vector<std::string>{pairs[i].first, pairs[i].second})) << lines[i];
    }

    // Equity is the balance; what is available is equity less margin; the risk is the
    // margin's share of equity.
    const double balance = SimTest::SummaryValue(s, "期末结存 Balance c/f：");
    const double margin = SimTest::SummaryValue(s, "保证金占用 Margin Occupied：");
    EXPECT_GT(margin, 0);
    EXPECT_DOUBLE_EQ(SimTest::SummaryValue(s, "客户权益 Client Equity："), balance);
    EXPECT_DOUBLE_EQ(SimTest::SummaryValue(s, "市值权益 Market value(equity)："), balance);
    EXPECT_NEAR(SimTest::SummaryValue(s, "可用资金 Fund Avail.："), balance - margin, 0.005);
    EXPECT_NEAR(SimTest::SummaryValue(s, "风 险 度 Risk Degree："), margin / balance * 100, 0.005);
    EXPECT_DOUBLE_EQ(SimTest::SummaryValue(s, "应追加资金 Margin Call："), 0);
}

TEST_F(StatementLayout, AnAccountShortOfMarginIsCalledForWhatIsMissing) {
    const std::string s = Make(20000, {{"TS2403", 101.25}, {"rb2405", 3810.0}});
    const double balance = SimTest::SummaryValue(s, "期末结存 Balance c/f：");
    const double margin = SimTest::SummaryValue(s, "保证金占用 Margin Occupied：");
    ASSERT_GT(margin, balance) << s;
    EXPECT_NEAR(SimTest::SummaryValue(s, "可用资金 Fund Avail.："), balance - margin, 0.005);
    EXPECT_NEAR(SimTest::SummaryValue(s, "应追加资金 Margin Call："), margin - balance, 0.005);
    EXPECT_GT(SimTest::SummaryValue(s, "风 险 度 Risk Degree："), 100);
}

// Each table's total counts its lines ("共N条"), beside the lots it adds up; prices carry
// the decimals of the tick (three for TS's 0.005), in every table.
TEST_F(StatementLayout, TotalsCountLinesAndPricesKeepTheTicksDecimals) {
    const std::string s = Make(1000000, {{"TS2403", 101.25}, {"rb2405", 3810.0}});
    struct Expected {
        const char* heading;
        std::size_t rows;
        const char* total;
        const char* lots;  // the total's second cell
    };
    // Trades: 3 lines, 4 lots. Closed: the first TS lot bought. Open lots: rb 2, TS 1 left
    // of the first buy and 1 of the second, 4 lots on 3 lines. Positions: rb and TS, 4
    // lots long.
    for (const Expected& e : {Expected{"成交记录", 3, "共3条", "4"}, Expected{"平仓明细", 1, "共1条", "1"},
                              Expected{"持仓明细", 3, "共3条", "4"}, Expected{"持仓汇总", 2, "共2条", "4"}}) {
        SCOPED_TRACE(e.heading);
        const std::vector<std::vector<std::string>> lines = TableLines(s, e.heading);
        ASSERT_EQ(lines.size(), e.rows + 1) << s;
        EXPECT_EQ(lines.back().front(), e.total);
        EXPECT_EQ(lines.back()[1], e.lots);
    }
    // Trade, open, settlement and previous settlement prices of TS.
    std::string compact;
    for (char c : s)
        if (c != ' ') compact += c;
    for (const char* price : {"|101.235|", "|101.240|", "|101.245|", "|101.250|", "|101.200|"})
        EXPECT_NE(compact.find(price), std::string::npos) << price << "\n" << s;
}

}  // namespace
