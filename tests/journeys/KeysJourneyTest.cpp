// Journeys of a trader who works the dialogs by keys alone: a local conditional order set
// with Tab, Shift+Tab, the arrows and Enter; a condition left with Esc or 取消 that says it
// was not set; an option on a page of the options dialog changed and saved; the menus,
// Ctrl+Tab and a pane's button letter.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "options/DialogOption.h"
#include "settings/Config.h"
#include "orderentry/DialogOrderCondition.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "skin/list/ListImpl.h"
#include "views/ViewOrderParked.h"

namespace {

using namespace Journey;
using namespace Platform;
using C = CDialogOrderCondition;

int Focused() { return GetDlgCtrlID(GetFocus()); }

// From the price field of the filled panel: Tab to 下单, Right to 预埋/条件; the next Enter
// opens the conditional-order dialog.
void ToTheParkedButton(Trader& trader, HWND panel) {
    trader.Press(VK_TAB);
    ASSERT_EQ(GetFocus(), GetDlgItem(panel, 3320)) << "Tab from the price is not on 下单";
    trader.Press(VK_RIGHT);
    ASSERT_EQ(GetFocus(), GetDlgItem(panel, 3324)) << "Right from 下单 is not on 预埋/条件";
}

// In the dialog: the keyboard starts on the chosen kind; Down twice chooses 条件.
void ChooseTheCondition(Trader& trader, HWND dialog) {
    ASSERT_TRUE(trader.WaitFor([&] { return Focused() == C::IDC_PARKED; }, 5000)) << "the keyboard is not on the chosen kind";
    trader.Press(VK_DOWN);
    trader.Press(VK_DOWN);
    ASSERT_EQ(IsDlgButtonChecked(dialog, C::IDC_CONDITION), BST_CHECKED);
    ASSERT_EQ(Focused(), C::IDC_CONDITION);
}

TEST(Keys, AConditionalOrderSetByKeysAloneWaitsInTheParkedOrders) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string limit = Trader::PriceText(q.ask + 20 * q.tick, q.tick);
        const std::string trigger = Trader::PriceText(q.last - 10 * q.tick, q.tick);
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, limit);
        ToTheParkedButton(trader, panel);
        std::vector<int> walked;
        trader.WhenDialog([&](HWND dialog) {
            ChooseTheCondition(trader, dialog);
            trader.Press(VK_TAB);
            walked.push_back(Focused());  // the price source, 最新价 as it is
            trader.Press(VK_TAB);
            walked.push_back(Focused());  // the comparison, on to ≤
            HWND compare = GetDlgItem(dialog, C::IDC_COMPARE);
            for (int i = 0; i < 4 && Trader::Text(compare) != "≤"; ++i) trader.Press(VK_DOWN);
            EXPECT_EQ(Trader::Text(compare), "≤");
            trader.Press(VK_TAB);
            walked.push_back(Focused());  // the trigger price, its text taken whole
            trader.Type(trigger);
            trader.Press(VK_TAB, MOD_SHIFT);
            walked.push_back(Focused());  // back to the comparison, which kept ≤
            trader.Press(VK_TAB);
            walked.push_back(Focused());
            trader.Picture(dialog, "condition-by-keys");
            trader.Press(VK_RETURN);  // Enter in the trigger price submits
        });
        trader.Press(VK_RETURN);
        EXPECT_EQ(walked, (std::vector<int>{C::IDC_SELECTOR, C::IDC_COMPARE, C::IDC_TRIGGER, C::IDC_COMPARE, C::IDC_TRIGGER}));

        auto& kept = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 1; }, 5000)) << "no kept order";
        EXPECT_EQ(Trader::Cell(kept, 0, "类型"), "条件单(本地)");
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "未发送");
        EXPECT_EQ(Trader::Cell(kept, 0, "触发条件"), "当最新价≤" + trigger + "时发出");
        EXPECT_EQ(Trader::Cell(kept, 0, "报单价格"), limit);
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "");

        // Again, and left with Esc: the question says the order was not set, 否 stays in
        // the dialog; then 取消 by Tab and Enter, 是: nothing more is kept.
        trader.AnswerBoxes([](const Box& box) { return box.text.find("条件单还未设置") == std::string::npos ? IDOK : IDNO; });
        trader.TakeBoxTexts();
        std::vector<std::string> asked;
        bool stayed = false;
        trader.WhenDialog([&](HWND dialog) {
            ChooseTheCondition(trader, dialog);
            for (int i = 0; i < 4 && Focused() != C::IDC_TRIGGER; ++i) trader.Press(VK_TAB);
            trader.Type(trigger);
            trader.Press(VK_ESCAPE);
            stayed = IsWindowVisible(dialog) && IsChild(dialog, GetFocus());
            trader.AnswerBoxes([](const Box& box) { return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK; });
            trader.Press(VK_TAB);
            trader.Press(VK_TAB);
            EXPECT_EQ(Focused(), IDCANCEL);
            trader.Press(VK_RETURN);
        });
        ASSERT_TRUE(trader.WaitFor([&] { return GetFocus() == GetDlgItem(panel, 3324); }, 5000))
            << "the keyboard did not come back to 预埋/条件";
        trader.Press(VK_RETURN);
        asked = trader.TakeBoxTexts();
        EXPECT_TRUE(stayed) << "否 did not keep the dialog";
        ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(asked);
        for (const std::string& text : asked) EXPECT_NE(text.find("条件单还未设置"), std::string::npos) << text;
        trader.Wait(300);
        EXPECT_EQ(kept.GetItemCount(), 1) << "a condition left unset was kept";
        trader.Quit();
    }));
}

// 选项设置 opened by keys; in the tree Down to 撤单及改单/常规; Tab into the page to
// 启用改单功能, Space; Tab to 确定, Space. The option is applied and saved.
TEST(Keys, AnOptionOnAPageIsChangedAndSavedByKeys) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_FALSE(CConfig::GetInstance().m_bModifyOrder) << "the shipped settings have it on";
        HWND options = trader.App().m_pDlgOption->m_hWnd;
        trader.PressInMenus({{VK_UP, 0}, {VK_RETURN, 0}});
        trader.Press('O', MOD_ALT, trader.MainFrame());
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(options) != FALSE; }, 5000)) << "选项设置 did not open";
        CTreeViewCtrl tree(GetDlgItem(options, 1152));
        ASSERT_TRUE(trader.WaitFor([&] { return GetFocus() == tree.m_hWnd; }, 5000)) << "the keyboard is not in the tree";
        auto selected = [&] { return tree.GetItemText(tree.GetSelectedItem()); };
        std::vector<std::string> passed;
        for (int i = 0; i < 20 && selected() != "撤单及改单"; ++i) {
            trader.Press(VK_DOWN);
            passed.push_back(selected());
        }
        ASSERT_EQ(selected(), "撤单及改单") << ::testing::PrintToString(passed);
        trader.Press(VK_DOWN);
        ASSERT_EQ(selected(), "常规");
        // Up passes the node without a page and comes back down.
        trader.Press(VK_UP);
        trader.Press(VK_UP);
        EXPECT_EQ(selected(), "自动止损");
        trader.Press(VK_DOWN);
        trader.Press(VK_DOWN);
        ASSERT_EQ(selected(), "常规");

        HWND box = Trader::FindChildByText(options, "启用改单功能");
        ASSERT_NE(box, 0) << "the page did not show";
        for (int i = 0; i < 8 && GetFocus() != box; ++i) trader.Press(VK_TAB);
        ASSERT_EQ(GetFocus(), box) << "Tab does not reach the page";
        trader.Press(VK_SPACE);
        trader.Picture(options, "options-by-keys");
        for (int i = 0; i < 8 && Focused() != IDOK; ++i) trader.Press(VK_TAB);
        ASSERT_EQ(Focused(), IDOK);
        trader.Press(VK_SPACE);
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(options); }, 5000));
        EXPECT_TRUE(CConfig::GetInstance().m_bModifyOrder);
        trader.Quit();
    }));
    std::ifstream file(desk.UserFile("config.xml"));
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("<m_bModifyOrder>1</m_bModifyOrder>"), std::string::npos) << "not saved";
}

// Alt+F marks the menu's first item, so Down and Enter open 查历史结算单, which offers the
// last trading day (Friday 11 December before Monday 14 December). A parked order made by
// keys is sent with Alt+Q, the letter of 预埋单's 立即发出, after Ctrl+Tab brought the keys
// there without stopping in the status bar.
TEST(Keys, MenusCtrlTabAndAPanesLetterWorkByKeys) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        HWND statements = trader.App().m_pDlgQuerySettlementInfo->m_hWnd;
        trader.PressInMenus({{VK_DOWN, 0}, {VK_RETURN, 0}});
        trader.Press('F', MOD_ALT, trader.MainFrame());
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statements) != FALSE; }, 5000)) << "查历史结算单 did not open";
        EXPECT_EQ(Dialogs::PickerDate(GetDlgItem(statements, 1099), false).ToString(), "20261211");
        trader.Press(VK_ESCAPE, 0, GetDlgItem(statements, 1099));
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(statements); }, 5000));

        // A parked order, sent by hand: Enter on the first kind.
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, Trader::PriceText(q.bid - 10 * q.tick, q.tick));
        ToTheParkedButton(trader, panel);
        trader.WhenDialog([&](HWND) {
            ASSERT_TRUE(trader.WaitFor([&] { return Focused() == C::IDC_PARKED; }, 5000));
            trader.Press(VK_RETURN);
        });
        trader.Press(VK_RETURN);
        auto& kept = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 1; }, 5000)) << "no parked order";
        EXPECT_EQ(Trader::Cell(kept, 0, "状态"), "未发送");

        const HWND parked = trader.App().PaneWindow("预埋单"), status = trader.App().PaneWindow("状态栏");
        for (int step = 0; step < 15 && !IsChild(parked, GetFocus()); ++step) {
            trader.Press(VK_TAB, MOD_CONTROL);
            EXPECT_FALSE(GetFocus() == status || IsChild(status, GetFocus())) << "Ctrl+Tab stopped in the status bar";
        }
        ASSERT_TRUE(IsChild(parked, GetFocus())) << "Ctrl+Tab never reached 预埋单";
        EXPECT_EQ(GetFocus(), kept.m_hWnd);
        trader.Press(VK_DOWN);  // the row
        trader.Press('Q', MOD_ALT);
        EXPECT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Orders", {"000001"}).empty(); }, 10000))
            << "Alt+Q did not send the parked order";
        EXPECT_TRUE(trader.WaitFor([&] { return Trader::Cell(kept, 0, "状态") == "已发送"; }, 5000));
        trader.Quit();
    }));
}

}  // namespace
