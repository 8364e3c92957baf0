// The report's data set and documents: balances and the equity curve, closed-lot
// profits and the results per instrument, which statement gives the lots held, the
// totals of days of the broker's statements adding up to the fen, the XML file's
// sections, prices, missing days and escaping, and the page the shipped style sheet
// makes of it (and what a style sheet may not do).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "HeldLot.h"
#include "TempDir.h"
#include "dialogs/data/ReportDocument.h"
#include "dialogs/data/ReportPage.h"
#include "dialogs/data/SettlementTextParser.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "sim/Account.h"
#include "sim/Delivery.h"
#include "sim/Settlement.h"

using namespace VxDataType;
using Aliases = std::vector<CVxStructProductAlias>;

namespace {

CVxTypeDateTime Date(const char* yyyymmdd) {
    CVxTypeDateTime d;
    d.SetDateFromText(yyyymmdd);
    return d;
}

CVxStructAccount Account(const char* day, double preBalance, double equity) {
    CVxStructAccount a;
    a.FromApi = 1;
    a.DateTime = Date(day);
    a.PreBalance.value = preBalance;
    a.Balance.value = equity;
    return a;
}

CVxStructCloseDetail Lot(const char* instrument, int direction, double open, double close, double volume,
                         double profitByTrade = 0, const char* tradeId = "1") {
    CVxStructCloseDetail lot;
    lot.CloseDate = Date("20240105");
    lot.OpenDate = Date("20240103");
    lot.InstrumentID = CVxTypeInstrumentID(instrument);
    lot.Direction = direction;
    lot.OpenPrice.value = open;
    lot.TradePrice.value = close;
    lot.Volume.value = volume;
    lot.CloseProfitByTrade.value = profitByTrade;
    lot.TradeIDs[0] = CVxTypeTradeID(tradeId);
    return lot;
}

// A statement of the day with its balances and the given open-lot rows.
SettlementTextParser Statement(const char* day, double preBalance, double balance, const std::string& lots,
                               bool withAccount = true) {
    std::string text = std::string("日期：") + day + "\n";
    if (withAccount)
        text += "资金状况\n期初结存： " + std::to_string(preBalance) + " 期末结存： " + std::to_string(balance) + "\n";
    text += "持仓明细\n|合约|买/卖|持仓量|开仓价|\n" + lots;
    SettlementTextParser parser(Aliases{});
    parser.Parse(text);
    return parser;
}

const ReportDataSet::MultipleLookup kMultiples = [](const CVxTypeInstrumentID& id, double& multiple) {
    if (id.ToString() != "rb2405" && id.ToString() != "m2405") return false;
    multiple = 10;
    return true;
};

}  // namespace

// Money as shown: to the fen.
double Fen(double yuan) { return std::round(yuan * 100); }

TEST(ReportData, OneDayGivesATwoPointCurveWidenedToAHundred) {
    ReportDataSet data;
    data.AddCurrentDay(Account("20240105", 500, 550), {}, {});
    data.Compute(kMultiples);
    EXPECT_EQ(data.Statistics().StartBalance.value, 500);
    EXPECT_EQ(data.Statistics().EndBalance.value, 550);
    EXPECT_EQ(data.EquityMin(), 500);
    EXPECT_EQ(data.EquityMax(), 650);
    EXPECT_EQ(data.CurveText(), "10.00,90.00 110.00,63.33 ");
    EXPECT_EQ(data.FirstDateText(), "20240105");
    EXPECT_EQ(data.LastDateText(), "20240105");
}

TEST(ReportData, BalancesOverDaysAndAStatementReplacingItsDay) {
    ReportDataSet data;
    CVxStructAccount second = Account("20240103", 1100, 900);
    second.Withdraw.value = 10;
    second.CurrMargin.value = 400;
    second.Available.value = 500;
    data.AddCurrentDay(second, {}, {});
    data.MergeStatement(Statement("20240102", 999, 999, ""));
    data.MergeStatement(Statement("20240102", 1000, 1100, ""));  // the same day again replaces it
    data.Compute(kMultiples);
    ASSERT_EQ(data.Accounts().size(), 2u);
    const ReportStatistics& s = data.Statistics();
    EXPECT_EQ(s.StartBalance.value, 1000);
    EXPECT_EQ(s.EndBalance.value, 900);
    EXPECT_EQ(s.UseMargin.value, 400);
    EXPECT_EQ(s.Available.value, 500);
    EXPECT_EQ(s.CashInOut.value, -10);
    EXPECT_EQ(data.EquityMin(), 900);
    EXPECT_EQ(data.EquityMax(), 1100);
    EXPECT_EQ(data.CurveText(), "10.00,50.00 60.00,10.00 110.00,90.00 ");
}

// An account opened with its deposit: the curve starts at the money it started trading
// with, not at the balance of 0 before the deposit.
TEST(ReportData, TheCurveStartsWhereTheFirstDayStartedTrading) {
    ReportDataSet data;
    data.MergeStatement(Statement("20241216", 1000000, 1003000, ""));
    data.AddCurrentDay(Account("20241217", 1003000, 998500), {}, {});
    SettlementTextParser opening(Aliases{});
    opening.Parse("日期：20241213\n资金状况\n期初结存： 0.00 出 入 金： 1,000,000.00 期末结存： 1,000,000.00\n");
    data.MergeStatement(opening);
    data.Compute(kMultiples);
    EXPECT_EQ(data.CurveValues(), (std::vector<double>{1000000, 1000000, 1003000, 998500}));
    EXPECT_EQ(data.EquityMin(), 998500);
    EXPECT_EQ(data.EquityMax(), 1003000);
    EXPECT_EQ(data.CurveText(), "10.00,63.33 43.33,63.33 76.67,10.00 110.00,90.00 ");
    // The summary keeps the start before the deposit.
    EXPECT_EQ(data.Statistics().StartBalance.value, 0);
    EXPECT_EQ(data.Statistics().CashInOut.value, 1000000);
}

TEST(ReportData, ClosedLotProfitsAndResultsPerInstrument) {
    ReportDataSet data;
    data.AddCurrentDay(Account("20240105", 0, 0), {},
                       {Lot("rb2405", CVxEnumDirection::Buy, 3000, 3010, 2, 0, "1"),
                        Lot("rb2405", CVxEnumDirection::Sell, 3000, 3005, 1, -12.6, "2"),
                        Lot("rb2405", CVxEnumDirection::Sell, 3000, 3000, 1, 0, "3"),
                        Lot("au2412", CVxEnumDirection::Buy, 400, 410, 1, 0, "4")});
    data.Compute(kMultiples);
    const ReportStatistics& s = data.Statistics();
    EXPECT_NEAR(s.CloseProfit.value, 200 - 12.6, 1e-9);  // au2412's size is unknown: 0
    EXPECT_EQ(s.ClosedVolume.value, 5);
    EXPECT_EQ(data.TradeCount(), 4);
    EXPECT_NEAR(data.AverageProfitPerTrade(), (200 - 12.6) / 4, 1e-9);
    EXPECT_NEAR(data.AverageProfitPerHand(), (200 - 12.6) / 5, 1e-9);

    const TradeStatEntry& rb = data.InstrumentStats().at("rb2405");
    EXPECT_EQ(rb.longWinners.volume, 2);
    EXPECT_EQ(rb.longWinners.count, 1);
    EXPECT_EQ(rb.longWinners.profit, 200);
    EXPECT_EQ(rb.shortLosers.profit, -12.6);  // to the fen, so that the instruments add up
    EXPECT_EQ(rb.shortWinners.count, 1);      // a profit of 0 counts as a winner
    EXPECT_EQ(rb.Total().count, 3);
    EXPECT_EQ(rb.Total().profit, 187.4);
    EXPECT_EQ(rb.Short().PerHand(), -6.3);
    EXPECT_EQ(data.InstrumentStats().at("au2412").longWinners.profit, 0);
    double instruments = 0;
    for (const auto& [id, entry] : data.InstrumentStats()) instruments += entry.Total().profit;
    EXPECT_EQ(Fen(instruments), Fen(s.CloseProfit.value));
}

TEST(ReportData, LotsHeldComeFromTheLatestStatementWithAnAccount) {
    ReportDataSet data;
    data.MergeStatement(Statement("20240104", 1, 1, "|rb2405|买|2|3800|\n"));
    data.MergeStatement(Statement("20240102", 1, 1, "|m2405|卖|1|3300|\n|m2405|卖|4|3310|\n"));
    data.MergeStatement(Statement("20240106", 1, 1, "|m2405|卖|9|3300|\n", false));  // no statement that day
    ASSERT_EQ(data.Positions().size(), 1u);
    EXPECT_EQ(data.Positions().begin()->second.InstrumentID.ToString(), "rb2405");
    data.MergeStatement(Statement("20240105", 1, 1, ""));  // everything closed by then
    EXPECT_TRUE(data.Positions().empty());

    // With the current day the lots are the core's, whatever statements arrive.
    ReportDataSet today;
    CVxStructPositionDetail held;
    held.InstrumentID = CVxTypeInstrumentID("cu2405");
    held.Volume.value = 1;
    today.AddCurrentDay(Account("20240105", 1, 1), {held}, {});
    today.MergeStatement(Statement("20240105", 1, 1, "|rb2405|买|2|3800|\n"));
    ASSERT_EQ(today.Positions().size(), 1u);
    EXPECT_EQ(today.Positions().begin()->second.InstrumentID.ToString(), "cu2405");
}

namespace {

TradeApi::CThostFtdcTradeField Trade(const char* day, const char* instrument, const char* exchange, char direction,
                                     char offset, double price, int volume, const char* tradeId) {
    TradeApi::CThostFtdcTradeField t{};
    std::strcpy(t.InstrumentID, instrument);
    std::strcpy(t.ExchangeID, exchange);
    std::strcpy(t.TradingDay, day);
    std::strcpy(t.TradeID, tradeId);
    t.Direction = direction;
    t.OffsetFlag = offset;
    t.HedgeFlag = '1';
    t.Price = price;
    t.Volume = volume;
    return t;
}

// One account's days at the simulated broker: each day's trades, its settlement at the
// day's prices, its statement, and the lots still open carried into the next day at
// those prices, as the broker rolls its days; with the next day given, the lots of
// contracts it no longer lists are delivered at those prices instead.
struct BrokerDays {
    Sim::SimConfig config = Sim::DefaultConfig();
    double balance = 1000000;
    double commission = 0;
    Sim::PriceMap settled;  // the previous day's settlement prices
    std::vector<Sim::Detail> carried;
    std::vector<Sim::Delivery> delivered;
    std::vector<std::string> statements;

    void Settle(const char* day, const std::vector<TradeApi::CThostFtdcTradeField>& trades, const Sim::PriceMap& prices,
                const char* next = nullptr) {
        const Sim::Universe universe = Sim::Universe::Build(day);
        const Sim::Market market(universe, 7, day, settled, 0);
        Sim::Account account(config.investors[0], config.brokerId);
        account.BeginDay(day, balance, carried, "", delivered);
        for (const auto& trade : trades) account.ApplyTrade(trade, universe, market);
        for (const Sim::TradeInfo& t : account.Trades()) commission += t.commission;
        statements.push_back(Platform::Utf8ToGbk(Sim::DailyStatement(config, account, universe, prices, day)));
        balance = Sim::SettledBalance(account, universe, prices);
        const Sim::Universe following = Sim::Universe::Build(next ? next : day);
        carried.clear();
        delivered.clear();
        for (const Sim::Detail& d : account.Details()) {
            if (d.volume == 0) continue;
            if (!following.Find(d.instrument)) {
                delivered.push_back(Sim::DeliveryOf(d, day, prices.at(d.instrument), universe.Find(d.instrument)->multiple));
                continue;
            }
            carried.push_back(d);
            carried.back().lastSettlement = prices.at(d.instrument);
        }
        settled = prices;
    }
};

const ReportDataSet::MultipleLookup kBrokerMultiples = [](const CVxTypeInstrumentID& id, double& multiple) {
    static const Sim::Universe universe = Sim::Universe::Build("20240102");
    const Sim::Instrument* in = universe.Find(id.ToString());
    if (!in) return false;
    multiple = in->multiple;
    return true;
};

}  // namespace

// Three days at the broker with a lot held from before, lots closed the day they were
// opened and a day later, and lots still held: every total of the report is the sum of
// the figures it shows, the total profit is the lots' profits less what the lots held
// into the period had made before it, and the lots held are valued at the settlement
// price their row shows. Reports starting on the first and on the second day.
TEST(ReportData, TheTotalsOfDaysAtTheBrokerAddUpToTheFen) {
    BrokerDays days;
    // Bought before the period, settled at 3795 the day before.
    days.carried = {VxTest::HeldLot("rb2405", "SHFE", '0', "20231229", "9", 2, 3790, 3795)};
    days.settled = {{"rb2405", 3795.0}, {"m2405", 3300.0}};
    days.Settle("20240102",
                {Trade("20240102", "rb2405", "SHFE", '0', '0', 3801, 3, "11"),
                 Trade("20240102", "m2405", "DCE", '1', '0', 3299, 2, "12"),
                 Trade("20240102", "m2405", "DCE", '0', '1', 3301, 1, "13")},
                {{"rb2405", 3810.0}, {"m2405", 3290.0}});
    const double balanceAfterFirst = days.balance, commissionFirst = days.commission;
    days.Settle("20240103", {Trade("20240103", "rb2405", "SHFE", '1', '1', 3820, 3, "21")},
                {{"rb2405", 3805.0}, {"m2405", 3284.5}});
    days.Settle("20240104", {}, {{"rb2405", 3815.0}, {"m2405", 3287.0}});

    const struct {
        std::size_t firstStatement;
        double startBalance, commission;
        double startFloat;  // the lots held into the period, at the settlement before it
    } reports[] = {
        {0, 1000000, days.commission, (3795 - 3790) * 2 * 10},
        {1, balanceAfterFirst, days.commission - commissionFirst,
         (3810 - 3790) * 2 * 10 + (3810 - 3801) * 3 * 10 + (3299 - 3290) * 1 * 10},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.firstStatement);
        ReportDataSet data;
        for (std::size_t i = r.firstStatement; i < days.statements.size(); ++i) {
            SettlementTextParser parser(Aliases{});
            parser.Parse(days.statements[i]);
            data.MergeStatement(parser);
        }
        data.Compute(kBrokerMultiples);
        const ReportStatistics& s = data.Statistics();
        EXPECT_EQ(Fen(s.StartBalance.value), Fen(r.startBalance));
        EXPECT_EQ(Fen(s.EndBalance.value), Fen(days.balance));
        EXPECT_EQ(Fen(s.Commission.value), Fen(r.commission));
        EXPECT_EQ(s.Others.value, 0);
        EXPECT_EQ(Fen(s.StartFloatProfit.value), Fen(r.startFloat));
        EXPECT_EQ(data.UnvaluedStartLots(), 0);
        EXPECT_EQ(Fen(s.CloseProfit.value) + Fen(s.FloatProfit.value) - Fen(s.StartFloatProfit.value),
                  Fen(s.TotalProfit.value));

        // The sections: the lots closed and the lots held add up to their totals, the
        // instruments to the closed lots'.
        double closed = 0, floating = 0, instruments = 0;
        for (const auto& [key, lot] : data.ClosedLots()) closed += lot.CloseProfitByTrade.value;
        EXPECT_EQ(Fen(closed), Fen(s.CloseProfit.value));
        for (const auto& [id, entry] : data.InstrumentStats()) instruments += entry.Total().profit;
        EXPECT_EQ(Fen(instruments), Fen(s.CloseProfit.value));
        // The rb lot opened on the first day is still held with the m lot: each valued at
        // the last settlement price, from the open price beside it.
        ASSERT_EQ(data.Positions().size(), 2u);
        for (const auto& [key, d] : data.Positions()) {
            const double settle = d.InstrumentID.ToString() == "rb2405" ? 3815.0 : 3287.0;
            EXPECT_EQ(d.LastPrice.value, settle);
            const double sign = d.Direction.code == CVxEnumDirection::Buy ? 1 : -1;
            EXPECT_EQ(Fen(d.FloatProfit.value), Fen((settle - d.OpenPrice.value) * sign * d.Volume.value * 10));
            floating += d.FloatProfit.value;
        }
        EXPECT_EQ(Fen(floating), Fen(s.FloatProfit.value));
    }
}

// Lots held into their contract's last trading day (15 January 2024 for rb2401 and
// m2401) and delivered at its settlement price: reports over days at the broker before,
// across and after the delivery, and those whose last day is the current day (the day of
// the delivery, whose statement is not made yet), over days or of that day alone with the
// statement it began from, add their total profit up from the lots closed, delivered and
// held and what the lots held into the period had made before it, to the fen; the
// delivered lots are listed with the price they ended at.
TEST(ReportData, TheTotalsAddUpWithLotsDeliveredInThePeriod) {
    BrokerDays days;
    // Bought before the period, settled at 3795 the day before.
    days.carried = {VxTest::HeldLot("rb2401", "SHFE", '0', "20231229", "9", 2, 3790, 3795)};
    days.settled = {{"rb2401", 3795.0}, {"m2401", 3300.0}, {"m2405", 3300.0}};
    days.Settle("20240112",
                {Trade("20240112", "m2401", "DCE", '0', '0', 3300, 3, "11"),
                 Trade("20240112", "m2405", "DCE", '1', '0', 3299, 1, "12")},
                {{"rb2401", 3801.0}, {"m2401", 3302.0}, {"m2405", 3295.0}}, "20240115");
    days.Settle("20240115", {Trade("20240115", "m2401", "DCE", '1', '1', 3310, 1, "21")},
                {{"rb2401", 3812.0}, {"m2401", 3305.0}, {"m2405", 3290.0}}, "20240116");
    ASSERT_EQ(days.delivered.size(), 2u) << "rb2401 and m2401 end on the 15th";
    days.Settle("20240116", {}, {{"m2405", 3288.0}}, "20240117");
    days.Settle("20240117", {}, {{"m2405", 3291.0}}, "20240118");
    // From their open prices to the delivery prices: rb2401 (3812 - 3790) × 2 × 10, m2401
    // (3305 - 3300) × 2 × 10.
    const double deliveredProfit = 440 + 100;

    const struct {
        const char* name;
        std::size_t first, last;  // the statements merged
        bool today;               // the last one stands for the current day's core
        double startFloat;        // the lots held into the period, at the settlement before it
    } reports[] = {
        {"all the days", 0, 4, false, (3795 - 3790) * 2 * 10},
        {"from the last trading day", 1, 4, false,
         (3801 - 3790) * 2 * 10 + (3302 - 3300) * 3 * 10 + (3299 - 3295) * 1 * 10},
        {"from the day of the delivery", 2, 4, false,
         (3812 - 3790) * 2 * 10 + (3305 - 3300) * 2 * 10 + (3299 - 3290) * 1 * 10},
        {"to the current day of the delivery", 0, 3, true, (3795 - 3790) * 2 * 10},
        {"the current day of the delivery alone", 2, 3, true,
         (3812 - 3790) * 2 * 10 + (3305 - 3300) * 2 * 10 + (3299 - 3290) * 1 * 10},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        ReportDataSet data;
        if (r.today) {
            // The core's day as the statement of that day, not made yet, will show it.
            SettlementTextParser day(Aliases{});
            day.Parse(days.statements[r.last - 1]);
            std::vector<CVxStructPositionDetail> lots = day.Positions();
            data.AddCurrentDay(day.Account(), lots, day.ClosedLots());
        }
        for (std::size_t i = r.first; i < r.last - (r.today ? 1 : 0); ++i) {
            SettlementTextParser parser(Aliases{});
            parser.Parse(days.statements[i]);
            data.MergeStatement(parser);
        }
        if (r.today && r.first == r.last - 1) {
            // The report of the current day asks for the statement that day began from.
            SettlementTextParser before(Aliases{});
            before.Parse(days.statements[r.first - 1]);
            data.MergeDayBefore(before);
        }
        data.Compute(kBrokerMultiples);
        const ReportStatistics& s = data.Statistics();
        EXPECT_EQ(s.Others.value, 0);
        EXPECT_EQ(data.UnvaluedStartLots(), 0);
        EXPECT_EQ(Fen(s.StartFloatProfit.value), Fen(r.startFloat));
        EXPECT_EQ(Fen(s.DeliveryProfit.value), Fen(deliveredProfit));
        EXPECT_EQ(Fen(s.CloseProfit.value) + Fen(s.DeliveryProfit.value) + Fen(s.FloatProfit.value) -
                      Fen(s.StartFloatProfit.value),
                  Fen(s.TotalProfit.value));
        // The delivered lots: at the settlement price of their last day, on the next one.
        ASSERT_EQ(data.DeliveredLots().size(), 2u);
        double listed = 0;
        for (const auto& [key, lot] : data.DeliveredLots()) {
            const bool rb = lot.InstrumentID.ToString() == "rb2401";
            EXPECT_EQ(lot.TradePrice.value, rb ? 3812 : 3305);
            EXPECT_EQ(lot.Volume.value, 2);
            EXPECT_EQ(lot.Direction.code, CVxEnumDirection::Buy);
            EXPECT_EQ(lot.CloseDate.Format("%Y%m%d"), "20240116");
            listed += lot.CloseProfitByTrade.value;
        }
        EXPECT_EQ(Fen(listed), Fen(s.DeliveryProfit.value));
        // Only the short m2405 lot is held at the end.
        ASSERT_EQ(data.Positions().size(), 1u);
        EXPECT_EQ(data.Positions().begin()->second.InstrumentID.ToString(), "m2405");
    }
}

TEST(ReportDocument, SectionsPricesAndEscaping) {
    ReportDataSet data;
    CVxStructPositionDetail held, empty;
    held.InstrumentID = CVxTypeInstrumentID("rb2405");
    held.Direction = CVxEnumDirection::Sell;
    held.Volume.value = 2;
    held.OpenPrice.value = 3800;
    empty.InstrumentID = CVxTypeInstrumentID("m2405");
    empty.Volume.value = 0;
    data.AddCurrentDay(Account("20240105", 1000, 1200), {held, empty},
                       {Lot("rb2405", CVxEnumDirection::Buy, 3000, 3010, 2)});
    data.Compute(kMultiples);

    ReportContext context;
    context.investorId = "000001";
    context.investorName = "A&B's <公司>";
    context.fromText = context.toText = "20240105";
    context.completeLot = [](CVxStructCloseDetail& lot) {
        lot.ExchangeID = CVxEnumExchangeType::SHFE;
        lot.OpenPrice.decimals = lot.TradePrice.decimals = 0;
    };
    // As the dialog completes a lot: the price it comes with, else the current one.
    context.completeDetail = [](CVxStructPositionDetail& d, CVxTypePrice& current) {
        d.OpenPrice.decimals = current.decimals = 0;
        if (!current.IsValid()) current.value = 3810;
    };
    const std::string xml = BuildReportXml(data, context);
    EXPECT_EQ(xml.rfind("<?xml version='1.0' encoding='GBK' ?>", 0), 0u);
    EXPECT_NE(xml.find("<Investor id='000001' name='A&amp;B&#39;s &lt;公司&gt;'/>"), std::string::npos);
    EXPECT_NE(xml.find("<Reportperiod>20240105-20240105</Reportperiod>"), std::string::npos);
    EXPECT_NE(xml.find("<StartBalance>1,000.00</StartBalance>"), std::string::npos);
    EXPECT_NE(xml.find("<Exchange>上期所</Exchange>"), std::string::npos);
    EXPECT_NE(xml.find("<OpenBuyPrice>3000</OpenBuyPrice>\r\n\t\t\t\t\t   <OpenSellPrice></OpenSellPrice>\r\n"
                       "\t\t\t\t\t   <CloseBuyPrice></CloseBuyPrice>\r\n\t\t\t\t\t   <CloseSellPrice>3010</CloseSellPrice>"),
              std::string::npos);
    EXPECT_NE(xml.find("<CloseProfit>200.00</CloseProfit>"), std::string::npos);
    // The current day's lots are valued at their last price, and the column says so.
    EXPECT_NE(xml.find("<CloseDateTime>最新价</CloseDateTime>\r\n\t\t\t\t\t   <OpenBuyPrice> </OpenBuyPrice>\r\n"
                       "\t\t\t\t\t   <OpenSellPrice>3800</OpenSellPrice>\r\n\t\t\t\t\t   <CloseBuyPrice>3810</CloseBuyPrice>"),
              std::string::npos);
    EXPECT_NE(xml.find("<TotalProfit>0.00</TotalProfit>\r\n\t\t\t\t   <CloseProfit>200.00</CloseProfit>\r\n"
                       "\t\t\t\t   <DeliveryProfit>0.00</DeliveryProfit>\r\n"
                       "\t\t\t\t   <FloatProfit>0.00</FloatProfit>\r\n\t\t\t\t   <StartFloatProfit>0.00</StartFloatProfit>"),
              std::string::npos);
    EXPECT_EQ(xml.find("m2405"), std::string::npos);  // a lot of volume 0 is not written
    EXPECT_NE(xml.find("<Stat field='品种' name='rb2405'>"), std::string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 9), "</Report>");
    EXPECT_EQ(xml.find("MissingDays"), std::string::npos);  // none missing: the header as it always was

    // A statement's lots are valued at its settlement price, their floating profit its own.
    ReportDataSet settled;
    SettlementTextParser parser(Aliases{});
    parser.Parse("日期：20240105\n资金状况\n期初结存： 1000 期末结存： 1200\n持仓明细\n"
                 "|合约|买/卖|持仓量|开仓价|结算价|浮动盈亏|\n|rb2405|卖|2|3800|3790|200.00|\n");
    settled.MergeStatement(parser);
    settled.Compute(kMultiples);
    const std::string fromStatement = BuildReportXml(settled, context);
    EXPECT_NE(fromStatement.find("<FloatProfit>200.00</FloatProfit>"), std::string::npos);  // the section's
    EXPECT_NE(fromStatement.find("<CloseDateTime>结算价</CloseDateTime>"), std::string::npos);
    EXPECT_NE(fromStatement.find("<CloseBuyPrice>3790</CloseBuyPrice>"), std::string::npos);

    context.summary = context.closedLots = context.positions = context.tradeStat = false;
    EXPECT_EQ(BuildReportXml(data, context),
              "<?xml version='1.0' encoding='GBK' ?>\t\t\t   <?xml-stylesheet type='text/xsl' href='report.xslt' ?>"
              "\t\t\t   <Report>\t\t\t   <Summary>\t\t\t   <Investor id='000001' name='A&amp;B&#39;s &lt;公司&gt;'/>"
              "\t\t\t   <Reportperiod>20240105-20240105</Reportperiod>\t\t\t   </Summary>\r\n\t\t\t   </Report>");
}

// A statement's prices are shown at their instrument's precision: a listed instrument's
// own, and for one the core no longer lists (T2703, delivered) as the statement printed
// it, never cut to two places as money is.
TEST(ReportDocument, StatementPricesKeepTheirInstrumentsPrecision) {
    SettlementTextParser parser(Aliases{});
    parser.Parse("日期：20270312\n资金状况\n期初结存： 1000 期末结存： 1000\n交割明细\n"
                 "|交割日期|合约|买/卖|手数|开仓价|交割价|逐笔盈亏|\n|20270312|T2703|买|1|101.500|102.085|5850.00|\n"
                 "持仓明细\n|合约|买/卖|持仓量|开仓价|结算价|浮动盈亏|\n|rb2705|卖|2|3800.00|3790.00|200.00|\n");
    ReportDataSet data;
    data.MergeStatement(parser);
    data.Compute(kMultiples);
    ReportContext context;
    // As the dialog completes the lots from the core, which lists rb2705 (a tick of 1) only.
    const auto listed = [](const CVxTypeInstrumentID& id, CVxTypePrice& price) {
        if (id.ToString() == "rb2705") price.decimals = 0;
    };
    context.completeLot = [&](CVxStructCloseDetail& lot) {
        listed(lot.InstrumentID, lot.OpenPrice);
        listed(lot.InstrumentID, lot.TradePrice);
    };
    context.completeDetail = [&](CVxStructPositionDetail& d, CVxTypePrice& current) {
        listed(d.InstrumentID, d.OpenPrice);
        listed(d.InstrumentID, current);
    };
    const std::string xml = BuildReportXml(data, context);
    EXPECT_NE(xml.find("<OpenBuyPrice>101.500</OpenBuyPrice>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CloseSellPrice>102.085</CloseSellPrice>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<OpenSellPrice>3800</OpenSellPrice>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CloseBuyPrice>3790</CloseBuyPrice>"), std::string::npos) << xml;
}

namespace {

// The report in the encoding the dialog writes it (GBK) through a style sheet; the page made.
struct Page {
    bool ok = false;
    std::string html, error;
};
Page Render(const std::string& xml, const std::string& sheet) {
    VxTest::TempDir folder;
    EXPECT_TRUE(Platform::WriteFileAtomic(folder / "report.xslt", sheet));
    Page page;
    page.ok = TransformReport(Platform::Utf8ToGbk(xml), folder / "report.xslt", page.html, page.error);
    return page;
}

std::string ShippedSheet() {
    std::string sheet;
    EXPECT_TRUE(Platform::ReadWholeFile(VX_SOURCE_DIR "/resources/report.xslt", sheet));
    return sheet;
}

}  // namespace

TEST(ReportPage, TheShippedStyleSheetShowsFiguresCurveAndMissingDays) {
    ReportDataSet data;
    CVxStructPositionDetail held;
    held.InstrumentID = CVxTypeInstrumentID("rb2405");
    held.Direction = CVxEnumDirection::Buy;
    held.Volume.value = 1;
    held.OpenPrice.value = 3800;
    data.MergeStatement(Statement("20240104", 1000000, 1003200, ""));
    data.AddCurrentDay(Account("20240105", 1003200, 1012000), {held},
                       {Lot("rb2405", CVxEnumDirection::Buy, 3000, 3010, 2)});
    data.Compute(kMultiples);
    ReportContext context;
    context.investorId = "000001";
    context.investorName = "A&B's <公司>";
    context.fromText = "20240101";
    context.toText = "20240105";
    context.missingDays = {{"20240102", "查询失败：调用API出错"}, {"20240103", "无结算单 <&>"}};
    context.uncoveredDays = {{"20270104", "无结算单"}};
    context.completeLot = [](CVxStructCloseDetail& lot) { lot.OpenPrice.decimals = lot.TradePrice.decimals = 0; };
    context.completeDetail = [](CVxStructPositionDetail& d, CVxTypePrice& current) {
        d.OpenPrice.decimals = 0;
        current = CVxTypePrice(3810, 0);
    };
    const std::string xml = BuildReportXml(data, context);
    EXPECT_NE(xml.find("<MissingDays>\t\t\t   <Day date='20240102' reason='查询失败：调用API出错'/>"), std::string::npos);

    const Page page = Render(xml, ShippedSheet());
    ASSERT_TRUE(page.ok) << page.error;
    const std::string& h = page.html;
    EXPECT_NE(h.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(h.find("A&amp;B's &lt;公司&gt;"), std::string::npos);
    EXPECT_NE(h.find("报告期：20240101-20240105"), std::string::npos);
    // The missing days with their reasons, text escaped again on the page.
    EXPECT_NE(h.find("共 2 天"), std::string::npos);
    EXPECT_NE(h.find("<td>20240102</td>\n<td>查询失败：调用API出错</td>"), std::string::npos);
    EXPECT_NE(h.find("<td>无结算单 &lt;&amp;&gt;</td>"), std::string::npos);
    // Apart from them, the weekdays of a year the calendar does not cover.
    EXPECT_NE(xml.find("<UncoveredDays>\t\t\t   <Day date='20270104' reason='无结算单'/>"), std::string::npos);
    EXPECT_NE(h.find("交易日历未收录的日期（共 1 天"), std::string::npos);
    EXPECT_NE(h.find("<td>20270104</td>"), std::string::npos);
    // The figures, the curve's picture and range, the lots.
    EXPECT_NE(h.find("<td align=\"right\">1,000,000.00</td>"), std::string::npos);
    EXPECT_NE(h.find("<img src=\"ReportCurve.png\""), std::string::npos);
    EXPECT_NE(h.find("权益曲线 20240104-20240105"), std::string::npos);
    EXPECT_NE(h.find("<td align=\"right\">3010</td>"), std::string::npos);
    EXPECT_NE(h.find("<td align=\"right\">3810</td>"), std::string::npos);
    EXPECT_NE(h.find("<th align=\"left\">rb2405</th>"), std::string::npos);
    // The total profit's parts, and the lots held named by the price they are valued at.
    EXPECT_NE(h.find("其中：平仓盈亏（逐笔）</th>\n<td align=\"right\">200.00</td>"), std::string::npos) << h;
    EXPECT_NE(h.find("减：期初持仓浮动盈亏</th>"), std::string::npos);
    EXPECT_NE(h.find("<th>最新价</th>"), std::string::npos);
    EXPECT_EQ(h.find("到期交割记录"), std::string::npos) << "nothing was delivered";

    // A statement's delivered lots: among the total profit's parts, and listed.
    SettlementTextParser delivery(Aliases{});
    delivery.Parse("日期：20240116\n资金状况\n期初结存： 1000 期末结存： 1000\n交割明细\n"
                   "|交割日期|合约|买/卖|手数|开仓价|交割价|逐笔盈亏|\n|20240116|rb2401|买|2|3790|3812|440.00|\n");
    ReportDataSet delivered;
    delivered.MergeStatement(delivery);
    delivered.Compute(kMultiples);
    const Page withDelivery = Render(BuildReportXml(delivered, context), ShippedSheet());
    ASSERT_TRUE(withDelivery.ok) << withDelivery.error;
    const std::string& d = withDelivery.html;
    EXPECT_NE(d.find("加：到期交割盈亏（逐笔）</th>\n<td align=\"right\">440.00</td>"), std::string::npos) << d;
    EXPECT_NE(d.find("到期交割记录（交割盈亏 440.00，逐笔）"), std::string::npos) << d;
    EXPECT_NE(d.find("<td>rb2401</td>"), std::string::npos);
    EXPECT_NE(d.find("<td align=\"right\">3812</td>"), std::string::npos);

    // Without an account there is no curve to show.
    ReportDataSet empty;
    empty.Compute(kMultiples);
    const Page bare = Render(BuildReportXml(empty, ReportContext()), ShippedSheet());
    ASSERT_TRUE(bare.ok) << bare.error;
    EXPECT_NE(bare.html.find("账户概要"), std::string::npos);
    EXPECT_EQ(bare.html.find("<img"), std::string::npos);
    EXPECT_EQ(bare.html.find("缺少结算单"), std::string::npos);
    EXPECT_EQ(bare.html.find("交易日历未收录"), std::string::npos);
}

TEST(ReportPage, BrokenFilesAndForbiddenStyleSheetsGiveNoPage) {
    const std::string xml = "<?xml version='1.0' encoding='GBK' ?><Report><Summary/></Report>";
    VxTest::TempDir outside;
    const std::string written = outside / "written.html";
    const struct {
        const char* name;
        std::string xml, sheet;
        const char* said;  // in the processor's words
    } cases[] = {
        {"a report that is not XML", "<Report><Summary>", ShippedSheet(), "Report_User.xml"},
        {"a style sheet that is not XML", xml, "<xsl:stylesheet", "report.xslt"},
        {"a style sheet that is no style sheet", xml, "<?xml version='1.0'?><page/>", "report.xslt"},
        {"a style sheet that writes a file", xml,
         "<xsl:stylesheet version='1.1' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:template match='/'><xsl:document href='" + written + "'><p/></xsl:document></xsl:template>"
         "</xsl:stylesheet>",
         "File write for"},
        {"a style sheet that reads the network", xml,
         "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:template match='/'><xsl:copy-of select=\"document('http://127.0.0.1:9/x.xml')\"/></xsl:template>"
         "</xsl:stylesheet>",
         "Network file read for"},
        {"a style sheet that stops", xml,
         "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:template match='/'><xsl:message terminate='yes'>stop</xsl:message></xsl:template></xsl:stylesheet>",
         "stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Page page = Render(c.xml, c.sheet);
        EXPECT_FALSE(page.ok);
        EXPECT_NE(page.error.find(c.said), std::string::npos) << page.error;
    }
    EXPECT_FALSE(std::filesystem::exists(written));

    std::string html, error;
    EXPECT_FALSE(TransformReport(std::string(), outside / "none.xslt", html, error));
    EXPECT_NE(error.find("none.xslt"), std::string::npos);
}

