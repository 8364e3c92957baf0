// A day traded against the simulated broker, its statement fetched through the trading
// API the next day and read with the statement reader into a report: the figures and
// lots read back are the broker's own account, positions and closes of that day.
#include <cstring>

#include "TradingHelpers.h"
#include "dialogs/data/ReportDataSet.h"
#include "dialogs/data/SettlementTextParser.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

class BrokerStatement : public DaysTest {};

// An investor's name long enough to cross the first piece boundary of the statement.
const char kLongName[] = "上海市浦东新区陆家嘴金融贸易区世纪大道一百号环球金融中心七十层投资管理有限公司";

std::string DayText(const VxDataType::CVxTypeDateTime& d) { return d.Format("%Y%m%d"); }

}  // namespace

TEST_F(BrokerStatement, ReadsBackTheBrokersAccountOfTheDay) {
    // The day: money in, two opens and a close, ending at these prices.
    Sim::BrokerOptions first = Day(2, data.Path());
    first.config.investors[0].name = kLongName;
    StartBroker(first);
    Sim::Testing::SetQuote(*broker, "rb2405", 3800, 3799, 10, 3801, 10);
    Sim::Testing::SetQuote(*broker, "m2405", 3300, 3299, 10, 3301, 10);
    auto c = LoggedIn();
    auto in = Transfer("202001", 2500.5, "123456");  // from the bank, with the fund password
    ASSERT_EQ(c->api->ReqFromBankToFutureByFuture(&in, c->NextId()), 0);
    ASSERT_TRUE(c->rec.WaitCount("OnRtnFromBankToFutureByFuture", 1));
    std::string rb = Send(*c, {"rb2405", Direction::Buy, OffsetFlag::Open, 3801, 3});
    std::string m = Send(*c, {"m2405", Direction::Sell, OffsetFlag::Open, 3299, 2});
    ASSERT_TRUE(WaitTrades(*c, rb, 1));
    ASSERT_TRUE(WaitTrades(*c, m, 1));
    std::string close = Send(*c, {"m2405", Direction::Buy, OffsetFlag::Close, 3301, 1});
    ASSERT_TRUE(WaitTrades(*c, close, 1));
    Sim::Testing::SetQuote(*broker, "rb2405", 3810, 3809, 10, 3811, 10);
    Sim::Testing::SetQuote(*broker, "m2405", 3290, 3289, 10, 3291, 10);
    const CThostFtdcTradingAccountField day = Funds(*c);
    ASSERT_NEAR(day.Deposit, 2500.5, 1e-9);
    c->Release();

    // The next morning: the statement of the day, in pieces of the field's size.
    Sim::BrokerOptions second = Day(3, data.Path());
    second.config.investors[0].name = kLongName;
    Restart(second);
    auto next = LoggedIn();
    const CThostFtdcTradingAccountField morning = Funds(*next);
    auto pieces = Fields<CThostFtdcSettlementInfoField>(next->Ask("OnRspQrySettlementInfo", [&](int id) {
        CThostFtdcQrySettlementInfoField f{};
        Put(f.TradingDay, "20240102");
        return next->api->ReqQrySettlementInfo(&f, id);
    }));
    ASSERT_GT(pieces.size(), 1u);
    std::string gbk;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::size_t size = ::strnlen(pieces[i].Content, sizeof pieces[i].Content);
        if (i + 1 < pieces.size()) {
            EXPECT_EQ(size, sizeof pieces[i].Content - 1);
        }
        gbk.append(pieces[i].Content, size);
    }
    // A piece boundary falls inside one of the long name's characters.
    int split = 0;
    for (std::size_t cut = sizeof pieces[0].Content - 1; cut < gbk.size(); cut += sizeof pieces[0].Content - 1)
        split += Platform::GbkPrefixLength(gbk, cut) != cut;
    EXPECT_GT(split, 0);
    // Joined first, then converted, as the terminal does.
    const std::string text = Platform::GbkToUtf8(gbk);
    EXPECT_NE(text.find(kLongName), std::string::npos);
    EXPECT_NE(text.find("制表时间 Creation Date：20240103"), std::string::npos);

    SettlementTextParser parser(std::vector<VxDataType::CVxStructProductAlias>{});
    parser.Parse(text);
    ASSERT_TRUE(parser.HasAccount());
    const VxDataType::CVxStructAccount& a = parser.Account();
    EXPECT_EQ(DayText(a.DateTime), "20240102");  // the trading day, not the day it was made
    const double cent = 0.005;
    EXPECT_NEAR(a.PreBalance.value, day.PreBalance, cent);
    EXPECT_NEAR(a.Deposit.value, day.Deposit - day.Withdraw, cent);
    EXPECT_NEAR(a.Commission.value, day.Commission, cent);
    EXPECT_NEAR(a.CloseProfit.value, day.CloseProfit, cent);
    EXPECT_NEAR(a.PositionProfit.value, day.PositionProfit, cent);
    EXPECT_NEAR(a.GetDynamicEquity().value, day.Balance, cent);
    EXPECT_NEAR(a.GetDynamicEquity().value, morning.PreBalance, cent);
    // The day's margin is taken at the settlement prices, as the next day's start.
    EXPECT_NEAR(a.CurrMargin.value, morning.PreMargin, cent);
    EXPECT_NEAR(a.GetAvailable().value, day.Balance - morning.PreMargin, cent);

    // The lots carried into the next day, and the lot closed.
    auto carried = Fields<CThostFtdcInvestorPositionDetailField>(next->Ask("OnRspQryInvestorPositionDetail", [&](int id) {
        CThostFtdcQryInvestorPositionDetailField q{};
        return next->api->ReqQryInvestorPositionDetail(&q, id);
    }));
    ASSERT_EQ(parser.Positions().size(), carried.size());
    for (std::size_t i = 0; i < carried.size(); ++i) {
        const auto& lot = parser.Positions()[i];
        SCOPED_TRACE(carried[i].InstrumentID);
        EXPECT_EQ(lot.InstrumentID.ToString(), carried[i].InstrumentID);
        EXPECT_EQ(lot.Direction.code == VxDataType::CVxEnumDirection::Buy, carried[i].Direction == Direction::Buy);
        EXPECT_EQ(lot.Volume.value, carried[i].Volume);
        EXPECT_EQ(lot.OpenPrice.value, carried[i].OpenPrice);
        EXPECT_EQ(DayText(lot.OpenDateTime), carried[i].OpenDate);
    }
    ASSERT_EQ(parser.ClosedLots().size(), 1u);
    const auto& closed = parser.ClosedLots()[0];
    EXPECT_EQ(closed.InstrumentID.ToString(), "m2405");
    EXPECT_EQ(closed.Direction.code, VxDataType::CVxEnumDirection::Sell);
    EXPECT_EQ(closed.Volume.value, 1);
    EXPECT_NEAR(closed.CloseProfit.value, day.CloseProfit, cent);

    // Read into a report, the day's figures are the broker's.
    ReportDataSet report;
    report.MergeStatement(parser);
    report.Compute([](const VxDataType::CVxTypeInstrumentID&, double& multiple) {
        multiple = 10;
        return true;
    });
    const ReportStatistics& s = report.Statistics();
    EXPECT_NEAR(s.StartBalance.value, day.PreBalance, cent);
    EXPECT_NEAR(s.CashInOut.value, day.Deposit - day.Withdraw, cent);
    EXPECT_NEAR(s.Commission.value, day.Commission, cent);
    EXPECT_NEAR(s.TotalProfit.value, day.CloseProfit + day.PositionProfit, cent);
    EXPECT_NEAR(s.EndBalance.value, day.Balance, cent);
    EXPECT_NEAR(s.UseMargin.value, morning.PreMargin, cent);
}
