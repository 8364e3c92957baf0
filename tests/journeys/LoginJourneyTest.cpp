// Journeys of the log-in: a first start and the next one, a wrong password, a broker
// that is down.
#include <gtest/gtest.h>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogSettlementInfo.h"
#include "login/DialogLogin.h"
#include "platform/ui/TestSupport.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

TEST(LogIn, TheFirstStartShowsTheStatementAndTheGuideAndTheNextStartNeither) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        // Yesterday's statement, not yet confirmed, comes first.
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 30000));
        EXPECT_EQ(Trader::Text(statement), "结算结果确认");
        const std::string text = GetDlgItemText(statement, 7601);
        EXPECT_NE(text.find("000001"), std::string::npos) << text;
        EXPECT_NE(text.find("结算"), std::string::npos) << text;
        EXPECT_EQ(trader.AskDesk("Confirmed", {"000001"}), "no");
        trader.ClickButton(statement, "确认");
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Confirmed", {"000001"}) == "yes"; }, 10000))
            << "the broker never heard of the confirmation";

        // Then the trading screen, and the guide over it on a first start.
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        HWND guide = trader.App().m_pDlgGuide->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(guide); }, 5000)) << "no first-run guide";
        Testing::MaximizeFromTitleBar(trader.MainFrame());  // the trader wants the whole screen first
        for (int page = 0; page < 10 && IsWindowVisible(GetDlgItem(guide, 1246)); ++page)
            trader.ClickButton(guide, "下一步 >");
        trader.ClickButton(guide, "完成");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(guide); }, 5000));
        EXPECT_TRUE(IsZoomed(trader.MainFrame())) << "the guide's settings brought the window back to its normal size";
        EXPECT_NE(Trader::Text(trader.MainFrame()).find("模拟期货"), std::string::npos);
        EXPECT_TRUE(trader.ReadMessages().empty());
        // A simulated account has no margin-monitoring key: no web page is opened for it.
        EXPECT_TRUE(trader.Opened().empty()) << trader.Opened().front();
        trader.Quit();
    }));
    // The next start of the same day: straight to the trading screen.
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        trader.Wait(1000);
        EXPECT_FALSE(IsWindowVisible(trader.App().m_pDlgSettlementInfo->m_hWnd)) << "the statement again";
        EXPECT_FALSE(IsWindowVisible(trader.App().m_pDlgGuide->m_hWnd)) << "the guide again";
        trader.Quit();
    }));
}

TEST(LogIn, AWrongPasswordShowsTheBrokersReasonAndTheRightOneGetsIn) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "654321");
        ASSERT_TRUE(trader.WaitForMessage("不合法的登录")) << "nothing told the trader why: " << trader.ShownMessage();
        HWND login = trader.LoginDialog();
        EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_STATUS), "未登录");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(login, CDialogLogin::IDC_LOGIN)));
        EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_USER), "000001");
        trader.CloseMessages();
        trader.LogIn("000001", "123456");
        trader.Quit();
    }));
}

TEST(LogIn, ABrokerThatIsDownIsToldThenTheLoginTimesOutAndLaterGetsIn) {
    Desk::Options options;
    options.startBroker = false;
    Desk desk(options);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        HWND login = trader.LoginDialog();
        HWND lost = trader.App().m_pDlgConnecting->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(lost); }, 10000)) << "no word of the lost connection";
        EXPECT_NE(Trader::FindChildByText(lost, "网络连接已中断, 正在自动重连......\n\n请检查网络，或退出软件后选择其它服务器登录..."),
                  0);
        EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_STATUS), "正在连接服务器...");
        ASSERT_TRUE(trader.WaitForMessage("连接服务器超时！", 30000));
        EXPECT_EQ(trader.ShownMessage(), "错误: 连接服务器超时！\n请检查网络或选择其他服务器重新登录。");
        EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_STATUS), "未登录");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(login, CDialogLogin::IDC_LOGIN)));
        trader.CloseMessages();

        // The broker comes up; the next try gets in and the notice goes.
        EXPECT_EQ(trader.AskDesk("StartBroker"), "ok");
        trader.LogIn("000001", "123456");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(lost); }, 10000)) << "the notice stayed";
        trader.Quit();
    }));
}

}  // namespace
