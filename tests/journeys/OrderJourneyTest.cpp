// Journeys of orders: one resting and cancelled, one filled and closed again the same
// day, one from a double click on a quote, 全撤, and a modification an order panel would
// refuse.
#include <gtest/gtest.h>

#include <cmath>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "platform/ui/Window.h"
#include "options/DialogOption.h"
#include "options/OptionOrderKeyboard.h"
#include "skin/list/ListImpl.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewPosition.h"
#include "views/ViewQuoteList.h"
#include "views/ViewTrade.h"

namespace {

using namespace Journey;
using namespace Platform;

TEST(Orders, ALimitOrderBelowTheMarketRestsFreezesMarginAndIsCancelled) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string price = Trader::PriceText(q.bid - 20 * q.tick, q.tick);
        std::string confirmation;
        trader.OrderByPanel("rb2705", "买入", "开仓", 2, price, &confirmation);
        EXPECT_NE(confirmation.find("开仓"), std::string::npos) << confirmation;
        EXPECT_NE(confirmation.find("rb2705 2手"), std::string::npos) << confirmation;
        EXPECT_NE(confirmation.find(price), std::string::npos) << confirmation;

        // Working: one row, and the margin it holds back in the banner, as the broker has it.
        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 1; })) << "no working order";
        EXPECT_EQ(Trader::Cell(working, 0, "合约"), "rb2705");
        EXPECT_EQ(Trader::Cell(working, 0, "报单价格"), price);
        EXPECT_EQ(Trader::Cell(working, 0, "未成交手数"), "2");
        EXPECT_EQ(Trader::Cell(working, 0, "挂单状态"), "未成交");
        const double frozen = trader.BrokerFunds("000001", "frozenMargin");
        EXPECT_GT(frozen, 0);
        EXPECT_TRUE(trader.WaitFor([&] { return std::fabs(trader.Banner("冻结保证金") - frozen) < 1; }))
            << "the banner's frozen margin " << trader.Banner("冻结保证金") << ", the broker's " << frozen;

        // Cancelled with a double click on the row, confirmed.
        trader.ShowPane("未成交单");
        const RECT cell = Trader::CellRect(working, 0, "合约");
        std::string question;
        trader.ConfirmNext(&question);
        trader.DoubleClickAt(working.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        ASSERT_TRUE(trader.WaitFor([&] { return !question.empty(); })) << "no question before the cancel";
        EXPECT_NE(question.find("撤单"), std::string::npos) << question;
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 0; })) << "the order still works";
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "rb2705 5 0 2 " + price + "\n");
        EXPECT_TRUE(trader.WaitFor([&] { return trader.Banner("冻结保证金") == 0; }));
        trader.Quit();
    }));
}

// With 启用改单功能 on, 未成交手数 of a working 1-lot ag2706 order edited in 未成交单: to
// 501, above the exchange's largest order (500), the modification is refused before
// anything goes, naming the largest, as the order panel refuses such an order; to 20,
// above 单笔下单手数限制 (10), it asks first, as the panel does, and Cancel sends nothing.
// The broker's orders show the one order working all along. Edited to 2, it is replaced.
TEST(Orders, AModificationAnOrderPanelWouldRefuseLeavesTheOrderWorking) {
    Desk desk;
    ASSERT_TRUE(desk.ChangeSettings({{"<m_bModifyOrder>0", "<m_bModifyOrder>1"},
                                     {"<m_bConfirmBeforeModify>1", "<m_bConfirmBeforeModify>0"},
                                     {"<m_VolumeLimit>1e+50", "<m_VolumeLimit>10"}}));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("ag2706");
        const std::string price = Trader::PriceText(q.bid - 20 * q.tick, q.tick);
        trader.OrderByPanel("ag2706", "买入", "开仓", 1, price);
        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 1; })) << "no working order";
        const std::string atTheBroker = trader.AskDesk("Orders", {"000001"});
        ASSERT_EQ(atTheBroker.find("ag2706 "), 0u) << atTheBroker;
        trader.ShowPane("未成交单");
        const auto edit = [&](const std::string& lots) {
            const RECT cell = Trader::CellRect(working, 0, "未成交手数");
            trader.ClickAt(working.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            ASSERT_TRUE(trader.WaitFor([&] { return working.IsEditing(); }, 5000)) << "no editor on 未成交手数";
            trader.Type(lots);
            trader.Press(VK_RETURN);
            trader.HandleQueued();
        };

        ASSERT_NO_FATAL_FAILURE(edit("501"));
        EXPECT_TRUE(trader.WaitForMessage("下单手数超过交易所限价单最大下单量500手!", 5000)) << trader.ShownMessage();
        trader.CloseMessages();
        std::vector<Box> asked;
        trader.AnswerBoxes([&](const Box& box) {
            asked.push_back(box);
            return box.caption == "手数限制" ? IDCANCEL : IDOK;
        });
        ASSERT_NO_FATAL_FAILURE(edit("20"));
        ASSERT_EQ(asked.size(), 1u) << "no question above the volume limit";
        EXPECT_EQ(asked[0].text, "您的下单手数超过限制，是否继续下单？");
        trader.Wait(1000);
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), atTheBroker) << "the working order did not stay as it was";
        EXPECT_EQ(Trader::Cell(working, 0, "未成交手数"), "1");

        ASSERT_NO_FATAL_FAILURE(edit("2"));
        ASSERT_TRUE(trader.WaitFor([&] {
            return working.GetItemCount() == 1 && Trader::Cell(working, 0, "未成交手数") == "2";
        })) << "not replaced by an order of 2";
        trader.Quit();
    }));
}

TEST(Orders, AMarketableOrderFillsIntoAPositionAndIsClosedTheSameDay) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "买入", "开仓", 3, Trader::PriceText(q.BuyThrough(), q.tick));

        auto& positions = trader.App().m_pViewPosition->PositionList();
        ASSERT_TRUE(trader.WaitFor([&] { return positions.GetItemCount() == 1; })) << "no position";
        EXPECT_EQ(Trader::Cell(positions, 0, "合约"), "rb2705");
        EXPECT_EQ(Trader::Cell(positions, 0, "总持仓"), "3");
        EXPECT_EQ(Trader::Cell(positions, 0, "今仓"), "3");
        auto& trades = trader.App().m_pViewTrade->TradeList();
        EXPECT_TRUE(trader.WaitFor([&] { return trades.GetItemCount() >= 1; })) << "no trade";
        EXPECT_EQ(trader.AskDesk("Lots", {"000001"}), "rb2705 0 3 today\n");
        // The banner's money is the broker's.
        EXPECT_GT(trader.BrokerFunds("000001", "currMargin"), 0);
        EXPECT_GT(trader.BrokerFunds("000001", "commission"), 0);
        EXPECT_TRUE(trader.BannerMatchesBroker());

        // Closed today: 平今, at a price that meets the bid.
        q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "卖出", "平今", 3, Trader::PriceText(q.SellThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return positions.GetItemCount() == 0; })) << "the position stayed";
        EXPECT_EQ(trader.AskDesk("Lots", {"000001"}), "");
        EXPECT_EQ(trader.AskDesk("TradeCount", {"000001"}), std::to_string(trades.GetItemCount()));
        EXPECT_TRUE(trader.WaitFor([&] { return trader.Banner("占用保证金") == 0; }));
        trader.Quit();
    }));
}

TEST(Orders, ADoubleClickOnTheAskOfAQuoteBuysThere) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        auto& quotes = trader.App().m_pViewQuoteList->List();
        const int row = Trader::FindRow(quotes, "合约", "cu2705");
        ASSERT_GE(row, 0) << "no cu2705 in the quote table";
        const RECT cell = Trader::CellRect(quotes, row, "卖价");
        std::string confirmation;
        trader.ConfirmNext(&confirmation);
        trader.DoubleClickAt(quotes.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        ASSERT_TRUE(trader.WaitFor([&] { return !confirmation.empty(); })) << "no confirmation";
        EXPECT_NE(confirmation.find("买"), std::string::npos) << confirmation;
        EXPECT_NE(confirmation.find("cu2705"), std::string::npos) << confirmation;
        auto& positions = trader.App().m_pViewPosition->PositionList();
        ASSERT_TRUE(trader.WaitFor([&] { return positions.GetItemCount() == 1; })) << "no position";
        EXPECT_EQ(Trader::Cell(positions, 0, "合约"), "cu2705");
        EXPECT_EQ(Trader::Cell(positions, 0, "买卖"), "买　");
        trader.Quit();
    }));
}

TEST(Orders, CancelAllTakesEveryWorkingOrderOff) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        for (const char* instrument : {"rb2705", "m2705", "SR705"}) {
            const Trader::BrokerQuote q = trader.Quote(instrument);
            trader.OrderByPanel(instrument, "买入", "开仓", 1, Trader::PriceText(q.bid - 10 * q.tick, q.tick));
        }
        auto& working = trader.App().m_pViewOrderAlive->List();
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 3; }));
        std::string question;
        trader.ConfirmNext(&question);
        trader.ShowPane("未成交单");
        trader.ClickButton(trader.App().m_pViewOrderAlive->m_hWnd, "全撤(&C)");
        ASSERT_TRUE(trader.WaitFor([&] { return !question.empty(); })) << "no question before the cancels";
        EXPECT_NE(question.find("撤单"), std::string::npos) << question;
        ASSERT_TRUE(trader.WaitFor([&] { return working.GetItemCount() == 0; }));
        const std::string orders = trader.AskDesk("Orders", {"000001"});
        EXPECT_EQ(std::count(orders.begin(), orders.end(), '\n'), 3);
        EXPECT_EQ(orders.find(" 3 "), std::string::npos) << "a working order at the broker:\n" << orders;
        trader.Quit();
    }));
}

}  // namespace

namespace {

HWND ChildOfClass(HWND parent, const std::string& cls) {
    for (HWND child : GetChildWindows(parent))
        if (GetClassName(child) == cls && IsWindowVisible(child)) return child;
    return 0;
}

// A fast key set in the options sends an order for the quote the cursor is on.
TEST(Orders, AFastKeySetInTheOptionsOrdersTheQuoteTheCursorIsOn) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND options = trader.OpenOptions({"下单", "键盘快速下单"});
        auto* page = dynamic_cast<Option::COptionOrderKeyboard*>(trader.App().m_pDlgOption->GetCurrentPage());
        ASSERT_NE(page, nullptr) << "the fast-key page did not show";
        trader.ClickButton(options, "启用键盘快速下单");
        trader.ClickButton(options, "增加");
        ListCtrl::CListImpl& keys = page->GetList();
        ASSERT_EQ(keys.GetItemCount(), 1);
        EXPECT_EQ(Trader::Cell(keys, 0, "快捷键"), "未设置");
        auto clickCell = [&](const std::string& column) {
            const RECT cell = Trader::CellRect(keys, 0, column);
            trader.ClickAt(keys.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        };
        clickCell("快捷键");
        trader.Press(VK_F7);
        trader.Press(VK_RETURN);
        EXPECT_EQ(Trader::Cell(keys, 0, "快捷键"), "F7");
        clickCell("动作");
        HWND combo = ChildOfClass(keys.m_hWnd, "ComboBox");
        ASSERT_NE(combo, 0) << "no drop-down list in the cell";
        trader.ChooseInCombo(combo, "发出报单(带确认)");
        trader.Press(VK_RETURN);
        EXPECT_EQ(Trader::Cell(keys, 0, "动作"), "发出报单(带确认)");
        trader.ClickButton(options, "确定");

        // In the quote table: the cursor on rb2705, then the key.
        auto& quotes = trader.App().m_pViewQuoteList->List();
        const int row = Trader::FindRow(quotes, "合约", "rb2705");
        ASSERT_GE(row, 0);
        const RECT cell = Trader::CellRect(quotes, row, "合约");
        trader.ClickAt(quotes.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        std::string confirmation;
        trader.ConfirmNext(&confirmation);
        trader.Press(VK_F7);
        ASSERT_TRUE(trader.WaitFor([&] { return !confirmation.empty(); })) << "the key sent nothing";
        EXPECT_NE(confirmation.find("rb2705"), std::string::npos) << confirmation;
        EXPECT_NE(confirmation.find("买"), std::string::npos) << confirmation;
        EXPECT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Orders", {"000001"}).empty(); }))
            << "the broker has no order";
        trader.Quit();
    }));
}

}  // namespace
