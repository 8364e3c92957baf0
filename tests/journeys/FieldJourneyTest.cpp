// Journeys of fields that refuse what they cannot take, visibly: the order panel's volume
// keeps what the trader typed before a character it cannot take and says why, and the
// server dialog refuses a port that is none and keeps the row.
#include <gtest/gtest.h>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// "3.7" typed into 手数 is refused with a tip and a beep and the volume stays 3; Enter
// then only closes the tip, and the order that goes out is of 3 lots, never 37.
TEST(Fields, AVolumeTheFieldCannotTakeIsRefusedWithATipAndNeverBecomesAnotherNumber) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string price = Trader::PriceText(q.bid - 10 * q.tick, q.tick);
        HWND panel = trader.FillOrderPanel("rb2705", "买入", "开仓", 1, price);
        HWND volume = GetWindow(GetDlgItem(panel, 3302), GW_CHILD);
        ASSERT_NE(volume, 0);
        const std::size_t sounds = trader.Speaker().Events().size();
        trader.TypeInto(volume, "3.7");
        EXPECT_EQ(Trader::Text(volume), "3") << "the field turned what was typed into another number";
        EXPECT_EQ(EditBalloonTipText(volume), "只能输入整数手数") << "refused without a word";
        EXPECT_GE(trader.Speaker().Events().size(), sounds + 1) << "refused without a beep";
        trader.Picture(trader.MainFrame(), "volume-refused");

        // Enter meant for the order closes the tip first: nothing goes out unseen.
        trader.Press(VK_RETURN, MOD_CONTROL);
        EXPECT_EQ(EditBalloonTipText(volume), "");
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "");
        std::string confirmation;
        trader.ConfirmNext(&confirmation);
        trader.Press(VK_RETURN, MOD_CONTROL);
        ASSERT_TRUE(trader.WaitFor([&] { return !confirmation.empty(); })) << "no confirmation";
        EXPECT_NE(confirmation.find("买 rb2705 3手"), std::string::npos) << confirmation;
        EXPECT_TRUE(trader.WaitFor([&] {
            return trader.AskDesk("Orders", {"000001"}).find("rb2705 3 0 3 ") != std::string::npos;
        })) << trader.AskDesk("Orders", {"000001"});
        trader.CloseMessages();
        trader.Quit();
    }));
}

// A port of 99999 typed into the server dialog is refused with a message; the row keeps
// its port, so the server list still reaches the broker and the log-in gets in.
TEST(Fields, APortThatIsNoneIsRefusedAndTheRowKept) {
    Desk desk;
    const std::string port = std::to_string(desk.TradePort());
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(login); }, 10000));
        trader.WhenDialog([&](HWND dialog) {
            CDialogServerConfig* servers = trader.App().m_pDlgLogin->GetRunningServerDialog();
            ASSERT_TRUE(servers && servers->m_hWnd == dialog);
            auto& trading = servers->GetTradingList();
            ASSERT_EQ(Trader::Cell(trading, 0, "端口"), port);
            const RECT cell = Trader::CellRect(trading, 0, "端口");
            trader.DoubleClickAt(trading.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            ASSERT_TRUE(IsChild(trading.m_hWnd, GetFocus())) << "no editor in the port cell";
            trader.Press(VK_END);
            trader.Press(VK_HOME, MOD_SHIFT);
            trader.Type("99999");
            trader.Press(VK_RETURN);
            ASSERT_TRUE(trader.WaitFor([&] { return !trader.Boxes().empty(); }, 5000)) << "refused without a word";
            EXPECT_EQ(trader.Boxes().back().text, "端口 \"99999\" 无效: 端口须为1到65535之间的整数。该行保留原来的端口。");
            EXPECT_EQ(Trader::Cell(trading, 0, "端口"), port) << "the row lost its port";
            trader.ClickButton(dialog, "确定");
        });
        trader.ChooseInCombo(GetDlgItem(login, CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        EXPECT_EQ(trader.Boxes().size(), 1u) << "asked to save a list that did not change";
        trader.LogIn("000001", "123456");
        EXPECT_TRUE(IsWindowVisible(trader.MainFrame()));
        trader.Quit();
    }));
}

}  // namespace
