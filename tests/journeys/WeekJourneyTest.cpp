// Journeys of a trader's week rather than one fixed day: the broker changes the trading
// day in the evening while the terminal stays up, a statement the trader does not
// confirm, an outage whose quotes come back before trading, a terminal killed while it
// held local orders, and a broker that comes back after weeks away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "Desk.h"
#include "StatementCells.h"
#include "Trader.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/DialogTextBox.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "views/ViewBanner.h"
#include "views/ViewLog.h"
#include "views/ViewOrderParked.h"
#include "views/ViewPosition.h"
#include "views/ViewStatusbar.h"
#include "views/ViewTrade.h"

namespace {

using namespace Journey;
using namespace Platform;

// The number after a label of the statement's account summary.
double StatementFigure(const std::string& statement, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(statement, match, std::regex(label + " *([-0-9.]+)"))) return NAN;
    return std::stod(match[1].str());
}

// A figure of the account query's text ("+ 平仓盈亏：　　　　  -15,470.00"), to the fen.
double QueriedFigure(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label + "：");
    if (at == std::string::npos) return NAN;
    std::string digits;
    for (std::size_t i = text.find_first_of("-0123456789", at + label.size()); i < text.size(); ++i) {
        if (text[i] == ',') continue;
        if (text[i] != '-' && text[i] != '.' && (text[i] < '0' || text[i] > '9')) break;
        digits += text[i];
    }
    return digits.empty() ? NAN : std::stod(digits);
}

// A cell of an instrument's row in a table of the statement ("持仓明细"), by its column.
std::string StatementCell(const std::string& statement, const std::string& table, const std::string& instrument,
                          std::size_t column) {
    std::istringstream lines(statement.substr(std::min(statement.size(), statement.find(table))));
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> cells = VxTest::StatementCells(line);
        if (cells.size() > column && std::find(cells.begin(), cells.end(), instrument) != cells.end())
            return cells[column];
    }
    return "";
}

// The texts of the trade list's "成交编号", sorted.
std::vector<std::string> TradeIds(Trader& trader) {
    auto& list = trader.App().m_pViewTrade->TradeList();
    std::vector<std::string> ids;
    for (int r = 0; r < list.GetItemCount(); ++r) ids.push_back(Trader::Cell(list, r, "成交编号"));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The event log's lines holding a text.
int LoggedLines(Trader& trader, const std::string& text) {
    auto& log = trader.App().m_pViewLog->List();
    int n = 0;
    for (int r = 0; r < log.GetItemCount(); ++r) n += Trader::Cell(log, r, "信息").find(text) != std::string::npos;
    return n;
}

// Buys or sells at a price through the book; waits for the broker's fill.
void Trade(Trader& trader, const std::string& instrument, const std::string& direction, const std::string& offset,
           int volume) {
    const std::string count = trader.AskDesk("TradeCount", {"000001"});
    const Trader::BrokerQuote q = trader.Quote(instrument);
    const double price = direction == "买入" ? q.BuyThrough() : q.SellThrough();
    trader.OrderByPanel(instrument, direction, offset, volume, Trader::PriceText(price, q.tick));
    ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) != count; }))
        << instrument << " did not trade: " << trader.AskDesk("Orders", {"000001"});
}

// A row of the positions list: "总持仓/昨仓/今仓", or "" without one.
std::string Held(Trader& trader, const std::string& instrument) {
    auto& list = trader.App().m_pViewPosition->PositionList();
    const int row = Trader::FindRow(list, "合约", instrument);
    if (row < 0) return "";
    return Trader::Cell(list, row, "总持仓") + "/" + Trader::Cell(list, row, "昨仓") + "/" +
           Trader::Cell(list, row, "今仓");
}

// A local order set through the conditional-order dialog from the standard panel: one of
// the dialog's three kinds, with the condition "最新价 ≤ trigger" for a conditional one.
void KeepLocally(Trader& trader, HWND panel, const std::string& kind, const std::string& trigger = std::string()) {
    trader.WhenDialog([&](HWND dialog) {
        trader.ClickButton(dialog, kind);
        if (!trigger.empty()) {
            trader.ChooseInCombo(GetDlgItem(dialog, CDialogOrderCondition::IDC_SELECTOR), "最新价");
            trader.ChooseInCombo(GetDlgItem(dialog, CDialogOrderCondition::IDC_COMPARE), "≤");
            trader.TypeInto(GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER), trigger);
        }
        trader.ClickButton(dialog, "确定");
    });
    trader.ClickButton(panel, "预埋/条件");
}

// A day traded on SHFE and CFFEX; in the evening the broker changes the trading day
// while the terminal stays up. The terminal takes up the new day as a fresh log-in would:
// the previous day's statement to confirm, positions split into yesterday's and today's,
// the money the statement carried over, only the new day's trades, and every new trade
// shown although the exchanges number them from 1 again.
TEST(Week, ANewTradingDayWhileTheTerminalRunsIsTakenUpAsAFreshLogInWould) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trade(trader, "rb2705", "买入", "开仓", 2);
        Trade(trader, "rb2705", "买入", "开仓", 1);
        Trade(trader, "IF2701", "买入", "开仓", 1);
        ASSERT_TRUE(trader.WaitFor([&] { return TradeIds(trader).size() == 3; }));
        const std::vector<std::string> oldDay = TradeIds(trader);
        EXPECT_TRUE(trader.BannerMatchesBroker());
        trader.CloseMessages();

        // The evening: the broker settles the day and begins the next one; its fronts drop
        // and come back.
        EXPECT_EQ(trader.AskDesk("RollDay"), "20261215");
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 60000)) << "no statement of the day";
        // The note of the lost connection, up since the fronts dropped, now says that the
        // statement waits, and stays under it.
        HWND note = trader.App().m_pDlgConnecting->m_hWnd;
        EXPECT_TRUE(IsWindowVisible(note)) << "the reconnection was not noted";
        const auto says = [&] { return Trader::Text(GetDlgItem(note, CDialogConnecting::IDC_TEXT)); };
        EXPECT_TRUE(trader.WaitFor([&] { return says().rfind("已重新连接, 结算单等待确认", 0) == 0; }, 5000)) << says();
        EXPECT_TRUE(Trader::ShownAbove(statement, note)) << "the note covers the statement";
        const std::string text = Trader::Text(GetDlgItem(statement, 7601));
        EXPECT_NE(text.find("日期 Date：20261214"), std::string::npos) << text.substr(0, 400);
        const double carried = StatementFigure(text, "期末结存 Balance c/f：");
        trader.Picture(trader.MainFrame(), "new-day-statement");
        trader.ClickButton(statement, "确认");
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Confirmed", {"000001"}) == "yes"; }));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.App().m_pViewStatusbar->GetTradeState() == "交易: 在线"; }));

        EXPECT_TRUE(trader.WaitFor([&] { return Held(trader, "rb2705") == "3/3/0" && Held(trader, "IF2701") == "1/1/0"; }))
            << "rb2705 " << Held(trader, "rb2705") << ", IF2701 " << Held(trader, "IF2701");
        EXPECT_TRUE(TradeIds(trader).empty()) << "the old day's trades are still shown";
        // 静态权益 is the balance carried over (nothing moved in or out), in whole yuan on
        // the banner.
        EXPECT_NEAR(trader.Banner("静态权益"), carried, 0.5);
        EXPECT_NEAR(trader.BrokerFunds("000001", "preBalance"), carried, 0.005);
        EXPECT_TRUE(trader.BannerMatchesBroker());
        EXPECT_GE(LoggedLines(trader, "新交易日 20261215"), 1) << "the trader was not told of the new day";

        // Three trades of the new day, numbered as the old day's were: all of them appear.
        Trade(trader, "rb2705", "买入", "开仓", 1);
        Trade(trader, "rb2705", "卖出", "平仓", 1);
        Trade(trader, "IF2701", "卖出", "平仓", 1);
        EXPECT_TRUE(trader.WaitFor([&] { return TradeIds(trader) == oldDay; }))
            << "shown: " << TradeIds(trader).size() << " trades";
        EXPECT_TRUE(trader.WaitFor([&] { return Held(trader, "rb2705") == "3/2/1" && Held(trader, "IF2701").empty(); }))
            << "rb2705 " << Held(trader, "rb2705") << ", IF2701 " << Held(trader, "IF2701");
        EXPECT_TRUE(trader.BannerMatchesBroker());
        trader.Picture(trader.MainFrame(), "new-day");
        trader.CloseMessages();
        trader.Quit();
    }));
}

// Lots held into their contract's last trading day end with it, at that day's settlement
// price. A trader away at the change of day is told at the next log-in, in the 交易通知
// box; a trader whose terminal runs is told when it takes up the new day; and the next
// day's statement lists the lots under 交割明细 with the price, the lots and what they
// made from their open prices.
TEST(Week, LotsHeldIntoTheirLastTradingDayAreToldAtTheChangeOfDayAndListedInTheNextStatement) {
    Desk::Options options;
    options.tradingDay = "20261228";  // jd2612's last trading day; fu2701's is 31 December
    Desk desk(options);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trade(trader, "jd2612", "买入", "开仓", 1);
        Trade(trader, "fu2701", "买入", "开仓", 1);
        trader.CloseMessages();
        trader.Quit();
    }));
    desk.RollToNextDay();  // while the trader is away
    EXPECT_TRUE(desk.RunTerminal(
        [](Trader& trader) {
            trader.LogIn();
            HWND notice = trader.App().m_pDlgHTML->m_hWnd;
            const auto told = [&] { return Trader::Text(GetDlgItem(notice, 1224)); };
            const auto toldOf = [&](const std::string& lots) {
                return trader.WaitFor([&] { return IsWindowVisible(notice) && told().find(lots) != std::string::npos; },
                                      20000);
            };
            const std::string settled = trader.AskDesk("Statement", {"000001", "20261228"});
            const double price = std::stod(StatementCell(settled, "持仓明细", "jd2612", 9));  // 结算价
            const double open = std::stod(StatementCell(settled, "持仓明细", "jd2612", 7));
            char delivered[64];
            std::snprintf(delivered, sizeof delivered, "按 20261228 结算价 %g 交割", price);
            EXPECT_TRUE(toldOf("jd2612 多头 1手")) << told();
            EXPECT_NE(told().find(delivered), std::string::npos) << told();
            EXPECT_TRUE(trader.WaitFor([&] { return Held(trader, "fu2701") == "1/1/0"; }));
            EXPECT_TRUE(Held(trader, "jd2612").empty());
            // The lot carried in is margined as the broker margins it once the rates are in.
            EXPECT_TRUE(trader.BannerMatchesBroker());
            trader.Picture(notice, "delivered-while-away");
            trader.ClickButton(notice, "关闭");

            // The next evening, with the terminal up: the statement of the day lists them.
            EXPECT_EQ(trader.AskDesk("RollDay"), "20261230");
            HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
            const auto shownStatement = [&](const std::string& day) {
                return trader.WaitFor(
                    [&] {
                        return IsWindowVisible(statement) &&
                               Trader::Text(GetDlgItem(statement, 7601)).find("日期 Date：" + day) != std::string::npos;
                    },
                    60000);
            };
            ASSERT_TRUE(shownStatement("20261229")) << "no statement of the day";
            const std::string text = Trader::Text(GetDlgItem(statement, 7601));
            EXPECT_EQ(StatementCell(text, "交割明细", "jd2612", 7), "1");  // 手数
            EXPECT_DOUBLE_EQ(std::stod(StatementCell(text, "交割明细", "jd2612", 10)), price);  // 交割价
            EXPECT_NEAR(std::stod(StatementCell(text, "交割明细", "jd2612", 12)), (price - open) * 10, 0.005);  // 逐笔盈亏
            trader.Picture(statement, "delivered-in-the-statement");
            trader.ClickButton(statement, "确认");
            EXPECT_EQ(trader.AskDesk("RollDay"), "20261231");
            ASSERT_TRUE(shownStatement("20261230"));
            trader.ClickButton(statement, "确认");

            // The new year's change of day ends fu2701 while the terminal runs.
            EXPECT_EQ(trader.AskDesk("RollDay"), "20270104");
            ASSERT_TRUE(shownStatement("20261231"));
            trader.ClickButton(statement, "确认");
            EXPECT_TRUE(toldOf("fu2701 多头 1手")) << told();
            EXPECT_EQ(told().find("jd2612"), std::string::npos) << "told again of the lots of another day";
            EXPECT_TRUE(trader.WaitFor([&] { return Held(trader, "fu2701").empty(); })) << Held(trader, "fu2701");
            EXPECT_GE(LoggedLines(trader, "fu2701 多头 1手"), 1) << "not in the event log";
            trader.Picture(trader.MainFrame(), "delivered-at-the-change-of-day");
            trader.ClickButton(notice, "关闭");
            trader.CloseMessages();
            trader.Quit();
        },
        std::string(), 420));
}

// 取消 on the statement: the trading screen opens saying that orders wait for the
// statement; the broker refuses an order with its own text; the next log-in shows the
// statement again, and once it is confirmed orders go out.
TEST(Week, AStatementNotConfirmedLeavesOrdersRefusedUntilTheNextLogInConfirmsIt) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 60000)) << "no statement";
        EXPECT_FALSE(IsWindowVisible(trader.MainFrame())) << "the trading screen opened before the statement";
        trader.ClickButton(statement, "取消");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        ASSERT_TRUE(trader.WaitForMessage("结算单未确认")) << trader.ShownMessage();
        EXPECT_NE(trader.ShownMessage().find("下次登录时将再次显示结算单"), std::string::npos) << trader.ShownMessage();
        EXPECT_TRUE(trader.WaitFor([&] { return trader.App().m_pViewStatusbar->GetTradeState() == "交易: 结算单未确认"; }));
        trader.Picture(trader.MainFrame(), "refused-statement");
        trader.CloseMessages();

        const Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "买入", "开仓", 1, Trader::PriceText(q.BuyThrough(), q.tick));
        ASSERT_TRUE(trader.WaitForMessage("结算结果未确认")) << trader.ShownMessage();
        EXPECT_NE(trader.ShownMessage().find("CTP:结算结果未确认"), std::string::npos) << trader.ShownMessage();
        EXPECT_EQ(trader.AskDesk("TradeCount", {"000001"}), "0");
        EXPECT_EQ(trader.AskDesk("Confirmed", {"000001"}), "no");
        trader.CloseMessages();
        trader.Quit();
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 60000)) << "not shown again";
        trader.ClickButton(statement, "确认");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Confirmed", {"000001"}) == "yes"; }));
        EXPECT_TRUE(trader.WaitFor([&] { return trader.App().m_pViewStatusbar->GetTradeState() == "交易: 在线"; }));
        Trade(trader, "rb2705", "买入", "开仓", 1);
        trader.CloseMessages();
        trader.Quit();
    }));
}

// An outage whose market-data front comes back before the trading front: a local
// conditional order whose price is met in between waits, armed, and goes out once trading
// is back, priced from the quotes then; trading is back within seconds of its front.
TEST(Week, AConditionalOrderTriggeredBeforeTradingIsBackGoesOutOnceItIs) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const double trigger = q.last - 10 * q.tick;
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, "对手价");
        KeepLocally(trader, panel, "条件(本地)，当行情满足以下条件时", Trader::PriceText(trigger, q.tick));
        auto& kept = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 1; }, 5000)) << "no kept order";
        EXPECT_EQ(Trader::Cell(kept, 0, "报单价格"), "对手价");

        // Both fronts go down for long enough that a growing back-off would keep trading
        // away long after its front returns.
        EXPECT_EQ(trader.AskDesk("TradeFront", {"down"}), "ok");
        EXPECT_EQ(trader.AskDesk("MdFront", {"down"}), "ok");
        HWND lost = trader.App().m_pDlgConnecting->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(lost); }, 20000)) << "the terminal did not notice";
        trader.Wait(16000);

        // Quotes come back first; the price falls through the trigger.
        EXPECT_EQ(trader.AskDesk("MdFront", {"up"}), "ok");
        auto& bar = *trader.App().m_pViewStatusbar;
        ASSERT_TRUE(trader.WaitFor([&] { return bar.GetQuoteState() == "行情: 在线"; }, 20000)) << bar.GetQuoteState();
        const double low = trigger - 2 * q.tick;
        EXPECT_EQ(trader.AskDesk("SetQuote", {"rb2705", Trader::PriceText(low, q.tick), Trader::PriceText(low - q.tick, q.tick),
                                              "50", Trader::PriceText(low, q.tick), "50"}),
                  "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Cell(kept, 0, "状态") == "已触发待发"; }, 10000))
            << Trader::Cell(kept, 0, "状态");
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "");
        // The market moves on before trading is back: the order takes the price of then.
        const double later = low + 40 * q.tick;
        EXPECT_EQ(trader.AskDesk("SetQuote", {"rb2705", Trader::PriceText(later, q.tick),
                                              Trader::PriceText(later - q.tick, q.tick), "50",
                                              Trader::PriceText(later, q.tick), "50"}),
                  "ok");
        trader.Wait(1000);

        EXPECT_EQ(trader.AskDesk("TradeFront", {"up"}), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Orders", {"000001"}).empty(); }, 8000))
            << "trading was not back within seconds of its front";
        std::istringstream order(trader.AskDesk("Orders", {"000001"}));
        std::string instrument, status, traded, total;
        double price = 0;
        order >> instrument >> status >> traded >> total >> price;
        EXPECT_EQ(instrument, "rb2705");
        EXPECT_GT(price, later - 5 * q.tick) << "priced at the quotes of the trigger, not of the send";
        EXPECT_LT(price, later + 5 * q.tick);
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Cell(kept, 0, "状态") == "已发送"; }));
        EXPECT_GE(LoggedLines(trader, "连接恢复后发出"), 1);
        trader.CloseMessages();
        trader.Quit();
    }));
}

// A parked order "当重新进入交易状态时" whose exchange trades again while the new day's
// statement waits for confirmation (the evening's reconnection) is not sent to be refused
// and lost: it waits armed and goes out once the statement is confirmed.
TEST(Week, AParkedOrderMetWhileTheNewDaysStatementWaitsGoesOutOnceTradingIsBack) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        EXPECT_EQ(trader.AskDesk("ExchangeStatus", {"SHFE", "1"}), "ok");
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, Trader::PriceText(q.bid - 10 * q.tick, q.tick));
        KeepLocally(trader, panel, "预埋(本地)，当重新进入交易状态时");
        auto& kept = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 1; }, 5000)) << "no kept order";
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "未发送");
        trader.CloseMessages();

        // The evening: the fronts drop and come back on the new day; its statement waits.
        EXPECT_EQ(trader.AskDesk("RollDay"), "20261215");
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 60000)) << "no statement of the day";
        EXPECT_EQ(trader.AskDesk("ExchangeStatus", {"SHFE", "2"}), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::Cell(kept, 0, "状态") == "已触发待发"; }, 10000))
            << "the order was consumed: " << Trader::Cell(kept, 0, "状态");
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "");
        EXPECT_GE(LoggedLines(trader, "结算单等待确认, 确认后发出"), 1);

        trader.ClickButton(statement, "确认");
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Orders", {"000001"}).find("rb2705") != std::string::npos; }))
            << "not sent once trading was back";
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Cell(kept, 0, "状态") == "已发送"; })) << Trader::Cell(kept, 0, "状态");
        trader.CloseMessages();
        trader.Quit();
    }));
}

// The desktop logs out while a parked order waits: the next start tells the trader which
// local orders were left unsent, as after a kill.
TEST(Week, ALogoutWithALocalOrderWaitingIsToldAtTheNextStart) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND panel = trader.FillOrderPanel("m2705", "买入", "开仓", 2, "3000");
        KeepLocally(trader, panel, "预埋(本地)，手动发出");
        const std::string kept = CConfig::GetInstance().GetUserFilePath("localorders.txt");
        ASSERT_TRUE(trader.WaitFor([&] { return std::filesystem::exists(kept); }, 5000)) << "the order was not kept";
        HWND frame = trader.MainFrame();
        trader.AskDesk("EndSession");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindow(frame); }, 10000)) << "the terminal did not end";
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(trader.WaitForMessage("已失效")) << trader.ShownMessage();
        const std::string told = trader.ShownMessage();
        EXPECT_NE(told.find("预埋单 m2705"), std::string::npos) << told;
        EXPECT_EQ(LoggedLines(trader, "本地单已失效"), 1);
        trader.CloseMessages();
        trader.Quit();
    }));
}

// A terminal killed while it holds a local stop order and a parked order: the next start
// tells the trader which of them were lost.
TEST(Week, AKilledTerminalTellsAtTheNextStartWhichLocalOrdersWereLost) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trade(trader, "rb2705", "买入", "开仓", 1);
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string stop = Trader::PriceText(q.last - 20 * q.tick, q.tick);
        HWND panel = trader.FillOrderPanel("rb2705", "卖出", "平今", 1, Trader::PriceText(q.bid - 30 * q.tick, q.tick));
        KeepLocally(trader, panel, "条件(本地)，当行情满足以下条件时", stop);
        panel = trader.FillOrderPanel("m2705", "买入", "开仓", 2, "3000");
        KeepLocally(trader, panel, "预埋(本地)，手动发出");
        auto& kept = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 2; }, 5000)) << "no kept orders";
        trader.Wait(500);  // as a trader would, before the machine goes down
        ASSERT_FALSE(::testing::Test::HasFailure());
        trader.AskDesk(kKillTerminal);
    }));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(trader.WaitForMessage("已失效")) << trader.ShownMessage();
        const std::string told = trader.ShownMessage();
        EXPECT_NE(told.find("上次运行结束时以下本地预埋单和条件单尚未发出"), std::string::npos) << told;
        EXPECT_NE(told.find("条件单(本地) rb2705"), std::string::npos) << told;
        EXPECT_NE(told.find("预埋单 m2705"), std::string::npos) << told;
        EXPECT_EQ(LoggedLines(trader, "本地单已失效"), 2);
        EXPECT_EQ(trader.App().m_pViewOrderParked->List().GetItemCount(), 0) << "restored";
        trader.Picture(trader.MainFrame(), "lost-orders");
        trader.CloseMessages();
        trader.Quit();
    }));
    // Told once: a clean exit leaves nothing to tell.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.HandleQueued();  // the start-up's word on lost orders would have come
        EXPECT_EQ(trader.ShownMessage().find("已失效"), std::string::npos) << trader.ShownMessage();
        trader.CloseMessages();
        trader.Quit();
    }));
}

// The broker comes back after 40 trading days. The statement of the day it last had
// settles the copper held at that day's price, and everything the terminal shows reckons
// from that price: the positions' 昨结算 and 持仓均价, and once the lots are closed the
// banner, the account query (查询) and the next statement agree on the close profit and the
// equity to the fen, with nothing logged against the quotes' 昨结算.
TEST(Week, ABrokerBackAfterFortyTradingDaysReckonsEverythingFromItsLastStatement) {
    Desk::Options options;
    options.tradingDay = "20261019";  // forty trading days before 20261214
    Desk desk(options);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trade(trader, "cu2702", "买入", "开仓", 3);
        trader.Quit();
    }));
    desk.StopBroker();
    desk.SetTradingDay("20261214");
    desk.StartBroker();
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 60000)) << "no statement";
        const std::string settledText = Trader::Text(GetDlgItem(statement, 7601));
        ASSERT_NE(settledText.find("日期 Date：20261019"), std::string::npos) << settledText.substr(0, 400);
        const std::string settledCell = StatementCell(settledText, "持仓明细", "cu2702", 9);  // 结算价
        ASSERT_FALSE(settledCell.empty()) << settledText;
        const double settled = std::stod(settledCell);
        trader.ClickButton(statement, "确认");
        trader.ReachTheTradingScreen();
        ASSERT_TRUE(trader.WaitFor([&] { return Held(trader, "cu2702") == "3/3/0"; })) << Held(trader, "cu2702");

        // The positions are held at the statement's price.
        auto& positions = trader.App().m_pViewPosition->PositionList();
        EXPECT_DOUBLE_EQ(std::stod(Trader::Cell(positions, Trader::FindRow(positions, "合约", "cu2702"), "持仓均价")),
                         settled);
        HWND pane = trader.App().m_pViewPosition->m_hWnd;
        trader.Click(GetDlgItem(pane, 3411));
        auto& details = trader.App().m_pViewPosition->DetailList();
        ASSERT_TRUE(trader.WaitFor([&] { return Trader::FindRow(details, "合约", "cu2702") >= 0; }));
        EXPECT_DOUBLE_EQ(std::stod(Trader::Cell(details, Trader::FindRow(details, "合约", "cu2702"), "昨结算")), settled);
        trader.Picture(trader.MainFrame(), "forty-days-later");
        trader.Click(GetDlgItem(pane, 3410));

        Trade(trader, "cu2702", "卖出", "平仓", 3);
        ASSERT_TRUE(trader.WaitFor([&] { return Held(trader, "cu2702").empty(); })) << Held(trader, "cu2702");
        const double closeProfit = trader.BrokerFunds("000001", "closeProfit");
        const double equity = trader.BrokerFunds("000001", "balance");
        EXPECT_TRUE(trader.BannerMatchesBroker());
        EXPECT_NEAR(trader.Banner("平仓盈亏"), closeProfit, 0.5) << "the banner shows whole yuan";
        EXPECT_NEAR(trader.Banner("动态权益"), equity, 0.5);

        trader.Click(GetDlgItem(trader.App().m_pViewBanner->m_hWnd, 3009));  // 查询
        HWND box = trader.App().m_pDlgTextBox->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(box) && Trader::Text(box) == "期货资金账户详情"; }));
        const std::string queried = Trader::Text(GetDlgItem(box, 7201));
        EXPECT_NEAR(QueriedFigure(queried, "平仓盈亏"), closeProfit, 0.005) << queried;
        EXPECT_NEAR(QueriedFigure(queried, "动态权益"), equity, 0.005) << queried;
        trader.ClickButton(box, "确认");

        // The evening: the day's statement says the same.
        EXPECT_EQ(trader.AskDesk("RollDay"), "20261215");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 60000)) << "no statement of the day";
        const std::string dayText = Trader::Text(GetDlgItem(statement, 7601));
        ASSERT_NE(dayText.find("日期 Date：20261214"), std::string::npos) << dayText.substr(0, 400);
        EXPECT_NEAR(StatementFigure(dayText, "平仓盈亏 Realized P/L："), QueriedFigure(queried, "平仓盈亏"), 0.005);
        EXPECT_NEAR(StatementFigure(dayText, "期末结存 Balance c/f："), QueriedFigure(queried, "动态权益"), 0.005);
        EXPECT_DOUBLE_EQ(std::stod(StatementCell(dayText, "平仓明细", "cu2702", 8)), settled);  // 昨结算
        trader.ClickButton(statement, "确认");
        trader.CloseMessages();
        trader.Quit();
    }));
    std::string log;
    ASSERT_TRUE(Platform::ReadWholeFile(desk.UserFile("vxclient.log"), log));
    EXPECT_EQ(log.find("行情的昨结算"), std::string::npos) << "the quotes' 昨结算 is not the statement's";
}

}  // namespace
