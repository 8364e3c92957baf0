// Journeys of a trader who works every dialog by keys: Tab and Shift+Tab go round each
// dialog (the server dialog, the options pages, the conditional order, the transfer),
// passing its lists in one step and never into a part that is not shown; a cell
// of a list is edited with F2 or Enter; a dialog opened again starts at its first control;
// Enter with the transfer's inputs empty says what is missing; a key for 改价格 is chosen
// on its options page and applied with Enter on 确定; a confirmation opens on 确定.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Desk.h"
#include "DialogRounds.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "datatype/MultiKey.h"
#include "dialogs/DialogTransferMoney.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "options/DialogOption.h"
#include "options/OptionOrderActionKeyboard.h"
#include "orderentry/DialogConfirm.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "skin/list/ListImpl.h"

namespace {

using namespace Journey;
using namespace Platform;

// A Tab pressed inside the program.
TabKey ProgramTab(Trader& trader) {
    return [&trader](bool back) { trader.Press(VK_TAB, back ? MOD_SHIFT : 0); };
}

// Waits until the keyboard is in the dialog, as a trader waits for it before typing.
bool KeyboardIn(Trader& trader, HWND dialog) {
    return trader.WaitFor([&] { return IsChild(dialog, GetFocus()) != FALSE; }, 5000);
}

bool TabTo(Trader& trader, int id) { return Journey::TabTo(ProgramTab(trader), id); }

void OpenServerDialog(Trader& trader) {
    HWND login = trader.LoginDialog();
    ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(login); }, 10000));
    trader.ChooseInCombo(GetDlgItem(login, CDialogLogin::IDC_SERVER), "代理及服务器配置...");
}

TEST(DialogKeys, TabGoesRoundEachDialogPassingItsLists) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        // The server dialog, before the log-in: the proxy's fields are off while no proxy is used.
        trader.WhenDialog([&](HWND dialog) {
            ASSERT_TRUE(KeyboardIn(trader, dialog));
            EXPECT_EQ(FocusedControl(), ServerRound().first) << "the dialog did not open at 使用代理";
            ExpectTabRound(ProgramTab(trader), ServerRound());
            trader.Press(VK_ESCAPE);
        });
        OpenServerDialog(trader);
        trader.LogIn();

        // The options pages with lists (and 鼠标快速下单, all fields): the round goes
        // through the tree, the page and the dialog's buttons.
        HWND options = trader.App().m_pDlgOption->m_hWnd;
        for (OptionsPage& page : OptionsPagesWithLists()) {
            trader.ChooseMenu({"选项", "选项设置"});
            ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(options) != FALSE; }, 5000));
            ASSERT_TRUE(KeyboardIn(trader, options));
            // Opened again after the trader left it with 取消, the dialog starts at its
            // first control.
            EXPECT_EQ(FocusedControl(), kOptionsTree) << "the options opened again at " << FocusedControl();
            if (page.path.empty()) page.path = FirstTablePage(CTreeViewCtrl(GetDlgItem(options, kOptionsTree)));
            trader.ChooseInTree(GetDlgItem(options, kOptionsTree), page.path);
            ASSERT_EQ(FocusedControl(), kOptionsTree);
            ExpectTabRound(ProgramTab(trader), "选项设置/" + page.path.back(), page.lists, {});
            ASSERT_TRUE(TabTo(trader, IDCANCEL));
            trader.Press(VK_RETURN);
            ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(options); }, 5000)) << "取消 did not close the options";
        }

        // The conditional order's dialog with its condition shown, opened from the panel's
        // 预埋/条件 by keys.
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, Trader::PriceText(q.bid - 10 * q.tick, q.tick));
        trader.WhenDialog([&](HWND dialog) {
            ASSERT_TRUE(KeyboardIn(trader, dialog));
            trader.Press(VK_DOWN);
            trader.Press(VK_DOWN);  // 条件: the condition's fields show
            ExpectTabRound(ProgramTab(trader), ConditionRound());
            for (int i = 0; i < 4 && FocusedControl() != 1280; ++i) trader.Press(VK_TAB);
            trader.Press(VK_UP);
            trader.Press(VK_UP);  // back to the first kind, which Esc leaves without asking
            trader.Press(VK_ESCAPE);
        });
        trader.Press(VK_TAB);    // from the price to 下单
        trader.Press(VK_RIGHT);  // to 预埋/条件
        ASSERT_EQ(GetFocus(), GetDlgItem(panel, 3324));
        trader.Press(VK_RETURN);
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowEnabled(trader.MainFrame()) != FALSE; }, 10000));

        // The transfer shows its inputs only until a transfer list comes: the keyboard
        // never goes into the list's part. Enter with the inputs empty says what is missing.
        HWND transfer = trader.App().m_pDlgTransferMoney->m_hWnd;
        for (int opening = 0; opening < 2; ++opening) {
            trader.ChooseMenu({"银期转账", "银期转账"});
            ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(transfer) != FALSE; }, 5000));
            ASSERT_TRUE(KeyboardIn(trader, transfer));
            EXPECT_EQ(FocusedControl(), TransferRound().first) << "the transfer opened at " << FocusedControl();
            ExpectTabRound(ProgramTab(trader), TransferRound());
            ASSERT_TRUE(TabTo(trader, 7705));
            trader.Press(VK_RETURN);
            ASSERT_TRUE(trader.WaitForMessage("请先填写", 5000)) << trader.ShownMessage();
            EXPECT_NE(trader.ShownMessage().find("资金账户密码、银行账户密码、转账金额"), std::string::npos)
                << trader.ShownMessage();
            EXPECT_TRUE(IsWindowVisible(transfer)) << "Enter closed the transfer with its inputs empty";
            trader.CloseMessages();
            SetFocus(GetDlgItem(transfer, 7705));
            trader.Press(VK_ESCAPE);
            ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer); }, 5000));
        }
        trader.Quit();
    }));
}

// In the server dialog a group is renamed and a port typed by keys alone: Tab into the
// list, F2 edits the row's cell, Enter stores it; Right chooses the port, Enter edits it
// and Tab stores it and goes on to 新增.
TEST(DialogKeys, AServerRowIsEditedByKeys) {
    Desk desk;
    const std::string port = std::to_string(desk.TradePort());
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.WhenDialog([&](HWND dialog) {
            CDialogServerConfig* servers = trader.App().m_pDlgLogin->GetRunningServerDialog();
            ASSERT_TRUE(servers && servers->m_hWnd == dialog);
            auto& groups = servers->GetGroupList();
            auto& trading = servers->GetTradingList();
            ASSERT_TRUE(KeyboardIn(trader, dialog));
            ASSERT_TRUE(TabTo(trader, 1343));
            trader.Press(VK_F2);
            ASSERT_TRUE(groups.IsEditing()) << "F2 opened no editor";
            trader.Type("备用");
            trader.Press(VK_RETURN);
            EXPECT_EQ(Trader::Cell(groups, 0, "服务器组"), "备用");
            EXPECT_EQ(FocusedControl(), 1343);

            ASSERT_TRUE(TabTo(trader, 1335));
            trader.Press(VK_RIGHT);
            trader.Press(VK_RIGHT);
            EXPECT_FALSE(trading.IsEditing()) << "choosing the cell opened its editor";
            trader.Press(VK_RETURN);
            ASSERT_TRUE(trading.IsEditing()) << "Enter opened no editor";
            trader.Type("41999");
            trader.Press(VK_TAB);
            EXPECT_TRUE(trader.WaitFor([&] { return FocusedControl() == 1338; }, 5000)) << "Tab stayed at " << FocusedControl();
            EXPECT_EQ(Trader::Cell(trading, 0, "端口"), "41999");
            EXPECT_EQ(Trader::Cell(trading, 0, "网络状况"), "未测试");
            // 取消 by keys: nothing of it is kept.
            ASSERT_TRUE(TabTo(trader, IDCANCEL));
            trader.Press(VK_RETURN);
        });
        OpenServerDialog(trader);
        EXPECT_TRUE(trader.Boxes().empty()) << "取消 asked to save";
        trader.LogIn();
        trader.Quit();
    }));
}

// 键盘快速撤改单 by keys: 增加 makes a row whose key cell takes the key pressed (F7), Right
// and Enter open the action's choices, Down picks 改价格, Enter stores it; Tab to 确定 and
// Enter applies and saves the options.
TEST(DialogKeys, TheKeyForChangingAPriceIsChosenByKeys) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        CConfig& config = CConfig::GetInstance();
        ASSERT_TRUE(config.m_OrderActionFastKeys.empty());
        HWND options = trader.App().m_pDlgOption->m_hWnd;
        trader.PressInMenus({{VK_UP, 0}, {VK_RETURN, 0}});
        trader.Press('O', MOD_ALT, trader.MainFrame());
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(options) != FALSE; }, 5000)) << "选项设置 did not open";
        ASSERT_TRUE(KeyboardIn(trader, options));
        CTreeViewCtrl tree(GetDlgItem(options, kOptionsTree));
        for (int i = 0; i < 30 && tree.GetItemText(tree.GetSelectedItem()) != "键盘快速撤改单"; ++i) trader.Press(VK_DOWN);
        ASSERT_EQ(tree.GetItemText(tree.GetSelectedItem()), "键盘快速撤改单");
        auto* page = dynamic_cast<Option::COptionOrderActionKeyboard*>(trader.App().m_pDlgOption->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        auto& list = page->GetList();

        ASSERT_TRUE(TabTo(trader, 1166));
        trader.Press(VK_SPACE);  // 启用键盘撤单改单
        ASSERT_TRUE(TabTo(trader, 9201));
        trader.Press(VK_SPACE);  // 增加: the key cell's editor opens on the new row
        ASSERT_TRUE(trader.WaitFor([&] { return list.IsEditing(); }, 5000)) << "增加 opened no editor";
        trader.Press(VK_F7);
        trader.Press(VK_RETURN);
        EXPECT_EQ(Trader::Cell(list, 0, "快捷键"), VxDataType::CMultiKey(VK_F7, false, false, false).ToString());
        trader.Press(VK_RIGHT);
        trader.Press(VK_RETURN);
        ASSERT_TRUE(list.IsEditing()) << "Enter opened no choice of actions";
        for (int i = 0; i < 12 && GetWindowText(GetFocus()) != "改价格"; ++i) trader.Press(VK_DOWN);
        trader.Press(VK_RETURN);
        EXPECT_EQ(Trader::Cell(list, 0, "动作"), "改价格");

        ASSERT_TRUE(TabTo(trader, IDOK));
        trader.Press(VK_RETURN);
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(options); }, 5000)) << "Enter on 确定 did nothing";
        ASSERT_EQ(config.m_OrderActionFastKeys.size(), 1u);
        const auto& entry = config.m_OrderActionFastKeys.begin()->second;
        EXPECT_EQ(entry.KeyCode.ToString(), VxDataType::CMultiKey(VK_F7, false, false, false).ToString());
        EXPECT_EQ(entry.Action.code, VxDataType::CVxEnumUserOrderAction::ModifyPrice);
        EXPECT_TRUE(config.m_bEnableOrderActionFastkey);
        trader.Quit();
    }));
}

// A confirmation opens with the keyboard on 确定: Space sends the order, and 以后不再确认
// stays unticked (the next order asks again).
TEST(DialogKeys, AConfirmationOpensOnOK) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(CConfig::GetInstance().m_OrderPanelNeedConfirm);
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        trader.FillOrderPanel("rb2705", "买入", "开仓", 1, Trader::PriceText(q.bid - 10 * q.tick, q.tick));
        int focused = 0;
        trader.WhenDialog([&](HWND dialog) {
            ASSERT_TRUE(KeyboardIn(trader, dialog));
            focused = FocusedControl();
            trader.Press(VK_SPACE);
        });
        trader.Press(VK_RETURN, MOD_CONTROL);
        ASSERT_TRUE(trader.WaitFor([&] { return focused != 0; }, 10000)) << "no confirmation";
        EXPECT_EQ(focused, IDOK) << "the confirmation opened on " << focused;
        EXPECT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Orders", {"000001"}).empty(); }, 10000))
            << "Space did not send the order";
        EXPECT_TRUE(CConfig::GetInstance().m_OrderPanelNeedConfirm) << "a key meant for the order ticked 以后不再确认";
        trader.CloseMessages();
        trader.Quit();
    }));
}

}  // namespace
