// Journeys of reports: a traded day read back from its statement the next day, and the
// report of a week with the days it cannot have.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "Desk.h"
#include "StatementColumns.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogSettlementInfo.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// The figure the report page shows after a caption ("期末权益 1,000,000.00").
double Figure(const std::string& page, const std::string& caption) {
    std::smatch match;
    if (!std::regex_search(page, match, std::regex(caption + "\\s*(-?[0-9,]+(\\.[0-9]+)?)"))) return NAN;
    std::string digits;
    for (char c : match[1].str())
        if (c != ',') digits += c;
    return std::stod(digits);
}

// The report dialog on a day typed into both date fields.
std::string ReportOfDay(Trader& trader, const std::string& day) {
    trader.ChooseMenu({"系统", "交易报告", "交易及账户报告..."});
    HWND dialog = trader.App().m_pDlgReport->m_hWnd;
    EXPECT_TRUE(trader.WaitFor([&] { return IsWindowVisible(dialog); }, 5000)) << "no report dialog";
    trader.ClickButton(dialog, "指定");
    for (int picker : {8003, 8004}) {
        trader.Click(GetDlgItem(dialog, picker));
        trader.Press(VK_HOME);
        trader.Type(day);
    }
    trader.ClickButton(dialog, "生成报告");
    HWND page = GetDlgItem(dialog, 8001);
    EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(page).find("期末权益") != std::string::npos; }, 20000))
        << Trader::Text(page);
    trader.Picture(dialog, "report");
    return Trader::Text(page);
}

TEST(Reports, ADayTradedIsReadBackFromItsStatementTheNextDayAsTheBrokerHadIt) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "买入", "开仓", 2, Trader::PriceText(q.ask + 2 * q.tick, q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Lots", {"000001"}).empty(); }));
        q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "卖出", "平今", 2, Trader::PriceText(q.bid - 2 * q.tick, q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Lots", {"000001"}).empty(); }));
        // The broker's own account of the day, for the next day's report.
        trader.AskDesk("Note", {"funds", trader.AskDesk("Funds", {"000001"})});
        trader.Quit();
    }));
    desk.RollToNextDay();
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 30000)) << "no statement of the day";
        HWND text = GetDlgItem(statement, 7601);
        EXPECT_NE(Trader::Text(text).find("日期 Date：20261214"), std::string::npos);
        // The day's trades are a table whose bars stand one above the other.
        int barPixels = 0;
        EXPECT_EQ(TestStatement::MisplacedBarPixels(text, Trader::Text(text), barPixels), 0) << "columns zigzag";
        EXPECT_GT(barPixels, 0) << "no table in view";
        trader.ClickButton(statement, "确认");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));

        const std::string page = ReportOfDay(trader, "2026/12/14");
        auto broker = [&](const std::string& name) {
            const std::string funds = trader.AskDesk("Recall", {"funds"});
            std::smatch match;
            EXPECT_TRUE(std::regex_search(funds, match, std::regex(name + "=(-?[0-9.e+]+)"))) << name;
            return std::stod(match[1].str());
        };
        EXPECT_NEAR(Figure(page, "期初权益"), broker("preBalance"), 0.005) << page;
        EXPECT_NEAR(Figure(page, "手续费"), broker("commission"), 0.005) << page;
        EXPECT_NEAR(Figure(page, "出入金"), broker("deposit") - broker("withdraw"), 0.005) << page;
        EXPECT_NEAR(Figure(page, "总盈亏"), broker("closeProfit"), 0.005) << page;
        EXPECT_NEAR(Figure(page, "期末权益"), broker("balance"), 0.005) << page;
        EXPECT_GT(Figure(page, "手续费"), 0) << "a day without trades proves nothing";
        trader.Quit();
    }));
}

// The week's report from the menu: its curve, and each day without a statement named
// with its reason; with the broker gone every day says why, and no box is left waiting.
TEST(Reports, TheWeeksReportFromTheMenuShowsItsCurveAndNamesTheDaysItMisses) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND dialog = trader.App().m_pDlgReport->m_hWnd;
        HWND page = GetDlgItem(dialog, 8001);
        trader.ChooseMenu({"系统", "交易报告", "最近一周报告"});
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Text(page).find("期末权益") != std::string::npos; }, 20000))
            << Trader::Text(page);
        std::string text = Trader::Text(page);
        EXPECT_NE(text.find("权益曲线"), std::string::npos) << text;
        EXPECT_NE(text.find("缺少结算单的日期"), std::string::npos) << text;
        EXPECT_NE(text.find("无结算单"), std::string::npos) << text;
        trader.Picture(dialog, "week");
        trader.ClickButton(dialog, "关闭");

        EXPECT_EQ(trader.AskDesk("StopBroker"), "ok");
        trader.ChooseMenu({"系统", "交易报告", "最近一周报告"});
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Text(page).find("查询失败") != std::string::npos; }, 30000))
            << Trader::Text(page);
        trader.Picture(dialog, "week-broker-gone");
        EXPECT_TRUE(trader.Boxes().empty());
        for (const std::string& message : trader.ReadMessages())
            EXPECT_EQ(message.find("结算单"), std::string::npos) << "a box per day: " << message;
        trader.CloseMessages();
        trader.ClickButton(dialog, "关闭");
        trader.Quit();
    }));
}

}  // namespace
