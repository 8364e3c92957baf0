// The report's data set and documents: balances and the equity curve, closed-lot
// profits and the results per instrument, which statement gives the lots held, and the
// XML file's sections, prices and escaping.
#include <gtest/gtest.h>

#include "dialogs/data/ReportDocument.h"
#include "dialogs/data/SettlementTextParser.h"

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
    EXPECT_EQ(rb.shortLosers.profit, -12);  // each lot's fraction is dropped
    EXPECT_EQ(rb.shortWinners.count, 1);    // a profit of 0 counts as a winner
    EXPECT_EQ(rb.Total().count, 3);
    EXPECT_EQ(rb.Total().profit, 188);
    EXPECT_EQ(rb.Short().PerHand(), -6);
    EXPECT_EQ(data.InstrumentStats().at("au2412").longWinners.profit, 0);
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
    context.completeDetail = [](CVxStructPositionDetail& d, CVxTypePrice& current) {
        d.OpenPrice.decimals = 0;
        current = CVxTypePrice(3810, 0);
    };
    ReportDocuments docs = BuildReportDocuments(data, context);
    const std::string& xml = docs.xml;
    EXPECT_EQ(xml.rfind("<?xml version='1.0' encoding='GBK' ?>", 0), 0u);
    EXPECT_NE(xml.find("<Investor id='000001' name='A&amp;B&#39;s &lt;公司&gt;'/>"), std::string::npos);
    EXPECT_NE(xml.find("<Reportperiod>20240105-20240105</Reportperiod>"), std::string::npos);
    EXPECT_NE(xml.find("<StartBalance>1,000.00</StartBalance>"), std::string::npos);
    EXPECT_NE(xml.find("<Exchange>上期所</Exchange>"), std::string::npos);
    EXPECT_NE(xml.find("<OpenBuyPrice>3000</OpenBuyPrice>\r\n\t\t\t\t\t   <OpenSellPrice></OpenSellPrice>\r\n"
                       "\t\t\t\t\t   <CloseBuyPrice></CloseBuyPrice>\r\n\t\t\t\t\t   <CloseSellPrice>3010</CloseSellPrice>"),
              std::string::npos);
    EXPECT_NE(xml.find("<CloseProfit>200.00</CloseProfit>"), std::string::npos);
    EXPECT_NE(xml.find("<CloseDateTime>结算价</CloseDateTime>\r\n\t\t\t\t\t   <OpenBuyPrice> </OpenBuyPrice>\r\n"
                       "\t\t\t\t\t   <OpenSellPrice>3800</OpenSellPrice>\r\n\t\t\t\t\t   <CloseBuyPrice>3810</CloseBuyPrice>"),
              std::string::npos);
    EXPECT_EQ(xml.find("m2405"), std::string::npos);  // a lot of volume 0 is not written
    EXPECT_NE(xml.find("<Stat field='品种' name='rb2405'>"), std::string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 9), "</Report>");
    EXPECT_NE(docs.html.find("A&amp;B&#39;s &lt;公司&gt;"), std::string::npos);
    EXPECT_NE(docs.html.find("<td align=\"right\">3010</td>"), std::string::npos);

    context.summary = context.closedLots = context.positions = context.tradeStat = false;
    EXPECT_EQ(BuildReportDocuments(data, context).xml,
              "<?xml version='1.0' encoding='GBK' ?>\t\t\t   <?xml-stylesheet type='text/xsl' href='report.xslt' ?>"
              "\t\t\t   <Report>\t\t\t   <Summary>\t\t\t   <Investor id='000001' name='A&amp;B&#39;s &lt;公司&gt;'/>"
              "\t\t\t   <Reportperiod>20240105-20240105</Reportperiod>\t\t\t   </Summary>\r\n\t\t\t   </Report>");
}
