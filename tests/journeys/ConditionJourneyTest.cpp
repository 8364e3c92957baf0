// Journeys of the orders the terminal keeps itself: a local conditional order and an
// automatic stop-loss.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <vector>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "dispatcher/DispatcherAgent.h"
#include "options/DialogOption.h"
#include "options/OptionOrderStopLoss.h"
#include "orderentry/DialogOrderCondition.h"
#include "skin/list/ListImpl.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "views/PaneSupport.h"
#include "views/ViewOrderParked.h"
#include "views/ViewPosition.h"

namespace {

using namespace Journey;
using namespace Platform;
using VxDataType::CVxStructQuote;

// Plays two journeys in which the terminal holds an order until a price is met: a conditional
// order entered by mouse, and a stop-loss made for a new position. Each session runs in a forked
// terminal process, while the simulated broker stays with the desk and is reached through AskDesk.
// Each test first checks that the order waits in the parked list, then moves the market with
// SetQuote and compares the terminal's lists with the broker's records. The window search here
// finds the spin arrows nested inside the trigger input.
HWND FindWindowOfClass(HWND parent, const std::string& cls) {
    for (HWND child : GetChildWindows(parent)) {
        // A child is compared before its own children are searched, so the first match in
        // depth-first order wins; the parent itself is never compared.
        if (GetClassName(child) == cls) return child;
        if (HWND inner = FindWindowOfClass(child, cls)) return inner;
    }
    return 0;
}

// A conditional order set with the mouse alone waits in the terminal until the price
// meets it, then goes to the broker.
TEST(KeptOrders, AConditionalOrderWaitsForItsPriceThenGoesOut) {
    Desk desk;
    // Failures inside the session are recorded in the forked process and reach this test through
    // its exit code, so the result of RunTerminal has to be checked.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        // Twenty ticks above the ask, so the limit does not hold the order back once it is sent;
        // only the condition does.
        const std::string limit = Trader::PriceText(q.ask + 20 * q.tick, q.tick);
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, limit);
        // With a last price of 3500 and a tick of 1 the trigger is 3490, and a quote must fall ten
        // ticks to meet it.
        const double trigger = q.last - 10 * q.tick;
        // The handler is set before the click that brings up the dialog.
        trader.WhenDialog([&](HWND dialog) {
            trader.ClickButton(dialog, "条件(本地)，当行情满足以下条件时");
            trader.ChooseInCombo(GetDlgItem(dialog, CDialogOrderCondition::IDC_SELECTOR), "最新价");
            trader.ChooseInCombo(GetDlgItem(dialog, CDialogOrderCondition::IDC_COMPARE), "≤");
            HWND input = GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER);
            // Typed one tick short, 3489 for a trigger of 3490, so that the spin arrow has to
            // supply the last step.
            trader.TypeInto(input, Trader::PriceText(trigger - q.tick, q.tick));
            // One tick up with the spin arrow.
            HWND spin = FindWindowOfClass(input, "msctls_updown32");
            // A failed ASSERT returns from this dialog handler only, not from the session around
            // it.
            ASSERT_NE(spin, 0) << "no spin arrows";
            RECT rc;
            GetClientRect(spin, &rc);
            // A quarter of the way down lies in the upper half, where the up arrow is.
            trader.ClickAt(spin, rc.right / 2, rc.bottom / 4);
            EXPECT_EQ(GetWindowText(GetWindow(input, GW_CHILD)), Trader::PriceText(trigger, q.tick));
            trader.Picture(dialog, "condition");
            trader.ClickButton(dialog, "确定");
        });
        trader.ClickButton(panel, "预埋/条件");

        // Kept by the terminal: a row of the parked orders, nothing at the broker yet.
        auto& kept = trader.App().m_pViewOrderParked->List();
        // The checks below read row 0, so the session ends here if no row comes.
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 1; }, 5000)) << "no kept order";
        const std::string condition = "当最新价≤" + Trader::PriceText(trigger, q.tick) + "时发出";
        EXPECT_EQ(Trader::Cell(kept, 0, "类型"), "条件单(本地)");
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "未发送");
        EXPECT_EQ(Trader::Cell(kept, 0, "触发条件"), condition);
        EXPECT_EQ(Trader::Cell(kept, 0, "报单价格"), limit);
        trader.ShowPane("预埋单");
        EXPECT_EQ(Trader::CutTexts(kept), "") << "the row reads whole, its type too";
        // The desk answers with one line per order, so an empty answer means the broker has none
        // for this investor.
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "");
        // The terminal weighs the condition at each quote it is handed: two handed since
        // (the first weighed by the time the second comes), neither near the trigger.
        Dispatcher::CDispatcherAgentWindow quotes("JourneyQuotes");
        int handed = 0;
        quotes.Subscribe(Views::RefreshTopic("Quote"),
                         boost::function<void(const std::vector<const CVxStructQuote*>&)>(
                             [&](const std::vector<const CVxStructQuote*>& batch) {
                                 for (const CVxStructQuote* quote : batch)
                                     if (quote && quote->InstrumentID.ToString() == "rb2705") ++handed;
                             }));
        ASSERT_TRUE(trader.WaitFor([&] { return handed >= 2; })) << "no quotes of rb2705";
        trader.HandleQueued();
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "未发送") << "sent before its price";
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "") << "sent before its price";

        // The price falls through the trigger: the order goes out and fills.
        const double low = trigger - 2 * q.tick;
        // Last price and ask go to 3488 and the bid to 3487 when the trigger is 3490: the
        // condition is met, and the ask lies well under the limit.
        EXPECT_EQ(trader.AskDesk("SetQuote", {"rb2705", Trader::PriceText(low, q.tick), Trader::PriceText(low - q.tick, q.tick),
                                              "50", Trader::PriceText(low, q.tick), "50"}),
                  "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "1"; }, 10000))
            << trader.AskDesk("Orders", {"000001"});
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "已发送");
        EXPECT_TRUE(trader.WaitFor([&] { return trader.App().m_pViewPosition->PositionList().GetItemCount() == 1; }));
        trader.Quit();
    }));
}

// A stop-loss set in the options is made for a new position and closes it when the price
// falls through it.
TEST(KeptOrders, AnAutomaticStopLossIsMadeForANewPositionAndFires) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND options = trader.OpenOptions({"下单", "自动止损"});
        HWND add = Trader::FindChildByText(options, "增加");
        ASSERT_NE(add, 0) << "the stop-loss page did not show";
        trader.Click(add);
        auto* page = dynamic_cast<Option::COptionOrderStopLoss*>(trader.App().m_pDlgOption->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        ListCtrl::CListImpl* list = &page->GetList();
        ASSERT_EQ(list->GetItemCount(), 1);
        // Edits a cell of row 0 as a trader would: a click in its middle, the text, then Return.
        // Reading the cell back shows that the list took the text.
        auto editCell = [&](const std::string& column, const std::string& text) {
            const RECT cell = Trader::CellRect(*list, 0, column);
            trader.ClickAt(list->m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            trader.Type(text);
            trader.Press(VK_RETURN);
            EXPECT_EQ(Trader::Cell(*list, 0, column), text) << column;
        };
        // A product code, not a contract: the order for rb2705 below has to be matched by it.
        editCell("品种/合约代码", "rb");
        editCell("止损调整价位", "5");
        // The options are confirmed before the order is placed, since the stop-loss is made when
        // the position appears.
        trader.ClickButton(options, "确定");

        const Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.OrderByPanel("rb2705", "买入", "开仓", 1, Trader::PriceText(q.BuyThrough(), q.tick));
        auto& kept = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 1; }, 10000)) << "no stop-loss was made";
        // Five ticks under the price the position was opened at.
        auto& positions = trader.App().m_pViewPosition->PositionList();
        ASSERT_EQ(positions.GetItemCount(), 1);
        // The opening price is read from the position, because the fill may differ from the limit
        // sent. Opened at 3501 with a tick of 1, the stop must stand at 3496.
        const double opened = std::stod(Trader::Cell(positions, 0, "开仓均价"));
        EXPECT_EQ(Trader::Cell(kept, 0, "触发条件"), "当最新价≤" + Trader::PriceText(opened - 5 * q.tick, q.tick) + "时发出");
        // The cell's text begins with a full-width space, which is part of the comparison.
        EXPECT_EQ(Trader::Cell(kept, 0, "买卖"), "　卖");
        // The position was opened in this session, so the closing order must carry the close-today
        // offset.
        EXPECT_EQ(Trader::Cell(kept, 0, "开平"), "平今");
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "未发送");
        // Counted from the ask before the order: with an ask and a fill of 3501 this gives 3491,
        // five ticks below the stop at 3496.
        const double low = q.ask - 10 * q.tick;
        EXPECT_EQ(trader.AskDesk("SetQuote", {"rb2705", Trader::PriceText(low, q.tick), Trader::PriceText(low - q.tick, q.tick),
                                              "50", Trader::PriceText(low, q.tick), "50"}),
                  "ok");
        // The desk lists only lots with volume left, so the answer becomes empty once the position
        // is closed at the broker.
        EXPECT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Lots", {"000001"}).empty(); }, 10000))
            << "the stop did not close the position: " << trader.AskDesk("Orders", {"000001"});
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "已发送");
        // The terminal's own list may follow the broker's records a little later, so the row's
        // removal is waited for.
        EXPECT_TRUE(trader.WaitFor([&] { return positions.GetItemCount() == 0; }));
        trader.Quit();
    }));
}

}  // namespace
