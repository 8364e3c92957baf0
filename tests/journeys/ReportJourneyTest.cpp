// Journeys of reports: a traded day read back from its statement the next day, the
// report of a week with the days it cannot have, a week of a year the trading calendar
// does not cover until the trader adds it, and five trading days across a weekend
// whose report adds up to the broker's statements, with dates typed and picked in the
// calendar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "Desk.h"
#include "ShippedCalendar.h"
#include "SimControl.h"
#include "StatementColumns.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/ReportCurve.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"
#include "settings/Folders.h"
#include "sim/BrokerCore.h"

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
        trader.OrderByPanel("rb2705", "买入", "开仓", 2, Trader::PriceText(q.BuyThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Lots", {"000001"}).empty(); }));
        q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "卖出", "平今", 2, Trader::PriceText(q.SellThrough(), q.tick));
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

// The week's report from the menu: its curve, and no day named missing for an account
// opened today (the days before its first statement are none it misses); with the broker
// gone every day says why, and no box is left waiting.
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
        EXPECT_EQ(text.find("缺少结算单的日期"), std::string::npos) << text;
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

// A week of the year after the calendar's last: its weekdays without a statement may be
// holidays, so the report names them as days the calendar does not cover, and the
// terminal says once, at the log-in, that the year's holidays are not known. Once the
// trader's own calendar file in the user folder names the year's holidays, they are
// trading days the report misses, and nothing more is said.
TEST(Reports, AWeekPastTheCalendarsLastYearIsNamedAsNotCoveredUntilTheTraderAddsTheYear) {
    // A Monday in the third week of the first year the shipped calendar does not name.
    const int year = VxTest::ShippedCalendar().Years().back() + 1;
    std::int64_t monday = Calendar::DayOf(year, 1, 15);
    while (Calendar::WeekdayOf(monday) != 1) ++monday;
    const std::string notice = "交易日历中没有 " + std::to_string(year) + " 年的节假日安排";
    Desk::Options options;
    options.tradingDay = Calendar::DayText(monday);
    Desk desk(options);
    // The week's report with the broker gone: no day's statement can be had, and each
    // weekday says so (the account opened on the Friday before: with the broker there, the
    // days before its first statement would be none it misses).
    auto weekReport = [](Trader& trader) {
        HWND dialog = trader.App().m_pDlgReport->m_hWnd;
        HWND page = GetDlgItem(dialog, 8001);
        EXPECT_EQ(trader.AskDesk("StopBroker"), "ok");
        trader.ChooseMenu({"系统", "交易报告", "最近一周报告"});
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(page).find("期末权益") != std::string::npos; }, 30000))
            << Trader::Text(page);
        trader.Picture(dialog, "week-past-the-calendar");
        trader.CloseMessages();
        EXPECT_EQ(trader.AskDesk("StartBroker"), "ok");
        return Trader::Text(page);
    };
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        EXPECT_TRUE(trader.WaitForMessage(notice)) << trader.ShownMessage();
        trader.CloseMessages();
        const std::string text = weekReport(trader);
        EXPECT_NE(text.find("交易日历未收录的日期（共 5 天"), std::string::npos) << text;
        EXPECT_NE(text.find(Calendar::DayText(monday - 7)), std::string::npos) << text;
        EXPECT_EQ(text.find("缺少结算单"), std::string::npos) << text;
        for (const std::string& message : trader.ReadMessages())
            EXPECT_EQ(message.find(notice), std::string::npos) << "said twice";
        trader.Quit();
    }));
    ASSERT_TRUE(Platform::WriteFileAtomic(desk.UserFile("TradingCalendar.xml"),
                                          "<calendar><year value='" + std::to_string(year) + "'><closed from='" +
                                              std::to_string(year) + "0101' to='" + std::to_string(year) +
                                              "0101' name='元旦'/></year></calendar>"));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        const std::string text = weekReport(trader);
        EXPECT_NE(text.find("缺少结算单的日期（共 5 天"), std::string::npos) << text;
        EXPECT_EQ(text.find("交易日历未收录"), std::string::npos) << text;
        for (const std::string& message : trader.ReadMessages())
            EXPECT_EQ(message.find(notice), std::string::npos) << message;
        trader.Quit();
    }));
}

}  // namespace

namespace {

// A number as statements and the page print it ("-1,234.50").
double Number(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ') digits += c;
    return digits.empty() ? NAN : std::stod(digits);
}

// A figure of a statement's account summary: the number after the label's colon.
double StatementFigure(const std::string& statement, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(statement, match, std::regex(label + "[^：\n]*：\\s*(-?[0-9,]+\\.[0-9]+)"))) return NAN;
    return Number(match[1].str());
}

// The rows of a statement's table under its heading, each a map from the column's
// Chinese title to the cell; the total row has no instrument.
std::vector<std::map<std::string, std::string>> StatementTable(const std::string& statement, const std::string& heading) {
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream lines(statement.substr(statement.find(heading)));
    std::string line;
    std::vector<std::string> titles;
    int tableLines = 0;
    while (std::getline(lines, line)) {
        if (line.empty() && tableLines > 0) break;
        if (line.empty() || line[0] != '|') continue;
        std::vector<std::string> cells;
        std::istringstream split(line.substr(1));
        for (std::string cell; std::getline(split, cell, '|');) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        if (++tableLines == 1) titles = cells;
        if (tableLines <= 2) continue;  // the Chinese and the English titles
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < titles.size() && i < cells.size(); ++i) row[titles[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Money to the fen, for comparing figures as shown.
long long Fen(double yuan) { return std::llround(yuan * 100); }

// The rows of a table on the report page under its heading: the page's text holds a
// line per cell (an empty cell an empty line), `columns` cells a row; a row begins with
// one of `firsts`.
std::vector<std::vector<std::string>> PageTable(const std::string& page, const std::string& heading, std::size_t columns,
                                                const std::regex& first) {
    std::vector<std::string> lines;
    std::istringstream text(page.substr(page.find(heading)));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = 1 + columns; at + columns <= lines.size() && std::regex_match(lines[at], first); at += columns)
        rows.emplace_back(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(at + columns));
    return rows;
}

// The equity the curve's first point stands at in the picture the page shows: the grid
// lines are the round amounts of the axis over the range the page names, the first
// point lies at the plot's left edge. NAN when the picture does not show that axis.
double FirstPointOfTheCurve(const std::string& page) {
    std::smatch range;
    EXPECT_TRUE(std::regex_search(page, range, std::regex("权益曲线 [0-9-]+ （(-?[0-9]+) 至 (-?[0-9]+)）"))) << page;
    if (range.empty()) return NAN;
    const EquityAxis axis = RoundEquityAxis(std::stod(range[1].str()), std::stod(range[2].str()));
    const RECT plot = LayOutEquityCurve(ReportDataSet()).plot;
    HBITMAP picture = LoadBitmapFile(Utility::GetUserTempFilePath(kReportCurveFile));
    if (!picture) return NAN;
    // Grid lines: rows of the grid's grey somewhere across the plot (the lowest one is
    // the frame's darker grey).
    std::vector<int> grid;
    for (int y = plot.top; y <= plot.bottom; ++y) {
        for (int x = plot.left + 10; x < plot.right - 10; x += 37) {
            const COLORREF pixel = GetBitmapPixel(picture, x, y);
            if (pixel != RGB(214, 214, 214) && pixel != RGB(150, 150, 150)) continue;
            grid.push_back(y);
            break;
        }
    }
    // The first point: the middle of the curve's red at the left edge.
    std::vector<int> red;
    for (int y = plot.top - 4; y <= plot.bottom + 4; ++y)
        if (GetBitmapPixel(picture, plot.left, y) == RGB(200, 30, 30)) red.push_back(y);
    DeleteObject(picture);
    const long ticks = std::lround((axis.high - axis.low) / axis.step) + 1;
    EXPECT_EQ(static_cast<long>(grid.size()), ticks) << "grid lines of the axis " << axis.low << " to " << axis.high;
    if (grid.empty() || red.empty()) return NAN;
    EXPECT_EQ(grid.front(), plot.top);
    EXPECT_EQ(grid.back(), plot.bottom);
    const double y = (red.front() + red.back()) / 2.0;
    return axis.high - (y - plot.top) / (plot.bottom - plot.top) * (axis.high - axis.low);
}

// What one pixel of the picture's height is worth on the axis the page names.
double PixelWorth(const std::string& page) {
    std::smatch range;
    if (!std::regex_search(page, range, std::regex("权益曲线 [0-9-]+ （(-?[0-9]+) 至 (-?[0-9]+)）"))) return NAN;
    const EquityAxis axis = RoundEquityAxis(std::stod(range[1].str()), std::stod(range[2].str()));
    const RECT plot = LayOutEquityCurve(ReportDataSet()).plot;
    return (axis.high - axis.low) / (plot.bottom - plot.top);
}

// A report of the dialog's choices run with "生成报告"; the page once it is shown.
std::string RunReport(Trader& trader, HWND dialog) {
    HWND view = GetDlgItem(dialog, 8001);
    trader.ClickButton(dialog, "生成报告");
    EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(view).find("期末权益") != std::string::npos; }, 20000))
        << Trader::Text(view);
    return Trader::Text(view);
}

}  // namespace

// Five trading days, Thursday to the next Wednesday: lots opened, closed the next day and
// the same day, held over the weekend. On the Thursday after, the trader types the first
// day of a range and picks its last in the calendar, which speaks Chinese and starts its
// weeks on Monday; the report adds up to the broker's statements to the fen: no weekend
// is missing, every section's total is the sum of its rows and the parts of the total
// profit are the report's, the lots held show the settlement price their profit is
// measured to, and the curve starts at the first day's balance on an axis of round
// amounts. The week's report shows its range in the date fields, and a range from before
// the account was opened names the trading days it misses and starts its curve at the
// deposit.
TEST(Reports, FiveTradingDaysAcrossAWeekendAddUpToTheBrokersStatements) {
    Desk::Options options;
    options.tradingDay = "20261210";  // a Thursday
    Desk desk(options);
    // Thursday: two lots of rb bought, one IF sold.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "买入", "开仓", 2, Trader::PriceText(q.BuyThrough(), q.tick));
        q = trader.Quote("IF2703");
        trader.OrderByPanel("IF2703", "卖出", "开仓", 1, Trader::PriceText(q.SellThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "2"; }));
        trader.Quit();
    }));
    auto settleAt = [&](const std::string& instrument, double move) {
        desk.GetBroker()->Run([&](Sim::BrokerCore& core) {
            const Sim::Instrument* in = core.GetUniverse().Find(instrument);
            core.CatchUp(in->index);
            const Sim::Quote q = core.GetMarket().Get(in->index);
            Sim::Testing::SetQuote(core, instrument, q.last + move * in->tick, q.last + (move - 1) * in->tick, 5,
                          q.last + (move + 1) * in->tick, 5);
        });
    };
    settleAt("rb2705", 7);
    settleAt("IF2703", -11);
    desk.RollToNextDay();
    // Friday: one of Thursday's rb lots sold.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "卖出", "平仓", 1, Trader::PriceText(q.SellThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "1"; }));
        trader.Quit();
    }));
    settleAt("rb2705", -4);
    settleAt("IF2703", 6);
    desk.RollToNextDay();  // over the weekend
    // Monday: a lot bought and sold again.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "买入", "开仓", 1, Trader::PriceText(q.BuyThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "1"; }));
        q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "卖出", "平今", 1, Trader::PriceText(q.SellThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "2"; }));
        trader.Quit();
    }));
    for (int day = 0; day < 3; ++day) {  // Tuesday and Wednesday held, then Thursday
        settleAt("rb2705", day % 2 ? 5 : -3);
        settleAt("IF2703", day % 2 ? -8 : 9);
        desk.RollToNextDay();
    }
    ASSERT_EQ(desk.GetBroker()->TradingDay(), "20261217");

    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.ChooseMenu({"系统", "交易报告", "交易及账户报告..."});
        HWND dialog = trader.App().m_pDlgReport->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(dialog); }, 5000)) << "no report dialog";
        HWND from = GetDlgItem(dialog, 8003), to = GetDlgItem(dialog, 8004), view = GetDlgItem(dialog, 8001);
        // Before any report the fields show the trading day, not the machine's date.
        EXPECT_EQ(Trader::Text(from), "2026/12/17");
        EXPECT_EQ(Trader::Text(to), "2026/12/17");

        // Friday to Wednesday: the first day typed, the last picked in the calendar.
        trader.ClickButton(dialog, "指定");
        trader.Click(from);
        trader.Type("20261211");
        EXPECT_EQ(Trader::Text(from), "2026/12/11");
        EXPECT_EQ(trader.CalendarTexts(to),
                  (std::vector<std::string>{"十二月", "2026", "周一", "周二", "周三", "周四", "周五", "周六", "周日"}));
        trader.CalendarPicture(to, "calendar");
        trader.ChooseInCalendar(to, 2026, 12, 16);
        EXPECT_EQ(Trader::Text(to), "2026/12/16");
        std::string page = RunReport(trader, dialog);
        trader.Picture(dialog, "five-days");
        EXPECT_NE(page.find("报告期：20261211-20261216"), std::string::npos) << page;
        EXPECT_EQ(page.find("缺少结算单"), std::string::npos) << "the weekend is no day to miss";

        // The broker's statements of the days.
        std::map<std::string, std::string> statements;
        for (const char* day : {"20261210", "20261211", "20261214", "20261215", "20261216"}) {
            statements[day] = trader.AskDesk("Statement", {"000001", day});
            ASSERT_NE(statements[day].find("日期 Date：" + std::string(day)), std::string::npos) << day;
        }
        double commission = 0, moved = 0, total = 0, unexplained = 0;
        for (const char* day : {"20261211", "20261214", "20261215", "20261216"}) {
            const std::string& s = statements[day];
            commission += StatementFigure(s, "手 续 费");
            moved += StatementFigure(s, "出 入 金");
            total += StatementFigure(s, "平仓盈亏") + StatementFigure(s, "持仓盯市盈亏");
            unexplained += StatementFigure(s, "期末结存") -
                           (StatementFigure(s, "期初结存") + StatementFigure(s, "出 入 金") + StatementFigure(s, "平仓盈亏") +
                            StatementFigure(s, "持仓盯市盈亏") - StatementFigure(s, "手 续 费"));
        }
        const double start = StatementFigure(statements["20261211"], "期初结存");
        EXPECT_EQ(Fen(Figure(page, "期初权益")), Fen(start)) << page;
        EXPECT_EQ(Fen(Figure(page, "期末权益")), Fen(StatementFigure(statements["20261216"], "期末结存")));
        EXPECT_EQ(Fen(Figure(page, "手续费")), Fen(commission));
        EXPECT_EQ(Fen(Figure(page, "出入金")), Fen(moved));
        EXPECT_EQ(Fen(Figure(page, "总盈亏")), Fen(total));
        // Nothing is left over: the statements' figures, fees in whole fen, add up, and so
        // does the report of them.
        EXPECT_EQ(Fen(unexplained), 0);
        EXPECT_EQ(Fen(Figure(page, "其他")), 0);
        EXPECT_GT(commission, 0) << "days without trades prove nothing";

        // The total profit's parts: the lots closed, the lots held at the end less what
        // the lots held at the start had made before (the statements' floating profits of
        // the Wednesday and of the Thursday before the period).
        const double closed = Figure(page, "其中：平仓盈亏（逐笔）");
        const double heldAtEnd = Figure(page, "加：期末持仓浮动盈亏");
        const double heldAtStart = Figure(page, "减：期初持仓浮动盈亏");
        auto floating = [&](const std::string& day) -> double {
            for (const auto& row : StatementTable(statements[day], "持仓明细"))
                if (row.at("合约").empty()) return Number(row.at("浮动盈亏"));  // the total row
            return NAN;
        };
        EXPECT_EQ(Fen(heldAtEnd), Fen(floating("20261216")));
        EXPECT_EQ(Fen(heldAtStart), Fen(floating("20261210")));
        EXPECT_NE(Fen(heldAtStart), 0) << "lots held into the period prove the part";
        EXPECT_EQ(Fen(closed) + Fen(heldAtEnd) - Fen(heldAtStart), Fen(total));

        // The closed lots add up to their section's total, and so do the trade statistics.
        const std::regex exchange("上期所|大商所|郑商所|中金所");
        long long closedRows = 0;
        const auto closes = PageTable(page, "平仓记录（", 10, exchange);
        EXPECT_EQ(closes.size(), 2u);
        for (const auto& row : closes) closedRows += Fen(Number(row[9]));
        EXPECT_EQ(closedRows, Fen(Figure(page, "平仓记录（平仓盈亏")));
        EXPECT_EQ(Fen(Figure(page, "平仓记录（平仓盈亏")), Fen(closed));
        const auto totals = PageTable(page, "交易统计", 6, std::regex("合计"));
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(Fen(Number(totals[0][3])), Fen(closed));
        // Each instrument's row: its name, count, lots, net profit, per trade and per lot.
        long long instruments = 0;
        std::istringstream stats(page.substr(page.find("交易统计")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(stats, line);) lines.push_back(line);
        for (std::size_t i = 0; i + 3 < lines.size(); ++i)
            if (std::regex_match(lines[i], std::regex("[A-Za-z]+[0-9]+"))) instruments += Fen(Number(lines[i + 3]));
        EXPECT_EQ(instruments, Fen(closed));

        // The lots held: at the Wednesday's settlement price, their floating profit from the
        // open price beside it, as the statement has them, adding up to the section's total.
        const auto held = PageTable(page, "期末持仓（", 10, exchange);
        ASSERT_EQ(held.size(), 2u) << page;
        EXPECT_NE(page.find("卖开价\n结算价\n浮动盈亏（逐笔）"), std::string::npos) << "the price column's name";
        long long heldRows = 0;
        for (const auto& row : held) {
            SCOPED_TRACE(row[1]);
            const bool bought = !row[4].empty();
            const double open = Number(bought ? row[4] : row[5]), price = Number(row[6]);
            const double multiple = row[1].rfind("IF", 0) == 0 ? 300 : 10;
            EXPECT_EQ(Fen(Number(row[7])), Fen((price - open) * (bought ? 1 : -1) * Number(row[2]) * multiple));
            bool found = false;
            for (const auto& lot : StatementTable(statements["20261216"], "持仓明细")) {
                if (lot.at("合约") != row[1]) continue;
                found = true;
                EXPECT_EQ(Fen(Number(lot.at("结算价"))), Fen(price));
                EXPECT_EQ(Fen(Number(lot.at("浮动盈亏"))), Fen(Number(row[7])));
            }
            EXPECT_TRUE(found);
            heldRows += Fen(Number(row[7]));
        }
        EXPECT_EQ(heldRows, Fen(heldAtEnd));

        // The curve starts at the first day's balance, on an axis of round amounts.
        EXPECT_NEAR(FirstPointOfTheCurve(page), start, PixelWorth(page));

        // The week's report: the date fields show the range it covers, and no weekend is
        // missing.
        trader.ChooseMenu({"系统", "交易报告", "最近一周报告"});
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Text(view).find("报告期：20261210-20261217") != std::string::npos &&
                                                Trader::Text(view).find("期末权益") != std::string::npos; },
                                   20000))
            << Trader::Text(view);
        EXPECT_EQ(Trader::Text(from), "2026/12/10");
        EXPECT_EQ(Trader::Text(to), "2026/12/17");
        page = Trader::Text(view);
        EXPECT_EQ(page.find("缺少结算单"), std::string::npos) << page;
        EXPECT_NE(page.find("最新价"), std::string::npos) << "the lots of today are valued at their last price";
        EXPECT_EQ(Fen(Figure(page, "其中：平仓盈亏（逐笔）")) + Fen(Figure(page, "加：期末持仓浮动盈亏")) -
                      Fen(Figure(page, "减：期初持仓浮动盈亏")),
                  Fen(Figure(page, "总盈亏")))
            << page;
        trader.Picture(dialog, "week");

        // From the Monday before the account was opened: the Monday and Tuesday, before
        // the account's first statement, are not missing, nor is the weekend, and the
        // curve starts at the deposit, not at 0.
        trader.ClickButton(dialog, "指定");
        trader.Click(from);
        trader.Type("2026/12/5");
        trader.Press(VK_TAB);
        trader.Click(to);
        trader.Type("20261211");
        page = RunReport(trader, dialog);
        trader.Picture(dialog, "since-opening");
        EXPECT_EQ(page.find("缺少结算单"), std::string::npos) << page;
        EXPECT_EQ(Fen(Figure(page, "期初权益")), 0);
        EXPECT_EQ(Fen(Figure(page, "出入金")), Fen(1000000));
        EXPECT_NEAR(FirstPointOfTheCurve(page), 1000000, PixelWorth(page));
        trader.Quit();
    }));
}
