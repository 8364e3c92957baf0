// Journeys of the log-in: a first start and the next one, a wrong password, a broker
// that is down; where the windows of the log-in open, and the keys that close its messages.
#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "datatype/VxTypes.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogTextBox.h"
#include "dispatcher/DispatcherAgent.h"
#include "dialogs/DialogSettlementInfo.h"
#include "login/DialogLogin.h"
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

        // Then the trading screen, and the guide over it on a first start, with the
        // broker's notice and the day's trading notices: all above the trading screen in
        // the desktop's stack, not only shown.
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        HWND guide = trader.App().m_pDlgGuide->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(guide); }, 5000)) << "no first-run guide";
        const HWND notices[] = {trader.App().m_pDlgTextBox->m_hWnd, trader.App().m_pDlgHTML->m_hWnd};
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(notices[0]) && IsWindowVisible(notices[1]); }, 10000))
            << "the log-in's notices did not come";
        Testing::MaximizeFromTitleBar(trader.MainFrame());  // the trader wants the whole screen first
        for (HWND window : {guide, notices[0], notices[1]})
            EXPECT_TRUE(Trader::ShownAbove(window, trader.MainFrame())) << "\"" << Trader::Text(window) << "\" opened under the trading screen";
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
    // The next start of the same day: straight to the trading screen (the statement
    // would come before it, the guide with its first show).
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        EXPECT_FALSE(IsWindowVisible(trader.App().m_pDlgSettlementInfo->m_hWnd)) << "the statement again";
        EXPECT_FALSE(IsWindowVisible(trader.App().m_pDlgGuide->m_hWnd)) << "the guide again";
        trader.Quit();
    }));
}

// A wrong password: the broker's reason comes in a message that holds the keyboard, so
// Esc or Enter closes it and the keyboard goes back to the login box, which stays (Esc
// there would ask to quit, and Enter would answer that question). A click in the login
// box as the message shows keeps the keyboard there, and Esc typed into the login box
// while the message is shown closes the message too. A message left open goes
// when the next attempt starts: none is left over the trading screen. The message says
// what to check besides the broker's words. (The broker makes a user code wait after
// three refusals: each attempt here is another code's.)
TEST(LogIn, AWrongPasswordShowsTheBrokersReasonAndTheRightOneGetsIn) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        HWND login = trader.LoginDialog();
        HWND message = trader.MessageWindow();
        HWND user = GetDlgItem(login, CDialogLogin::IDC_USER);
        const auto refused = [&](const std::string& investor) {
            trader.TypeLogin(investor, "654321");
            ASSERT_TRUE(trader.WaitForMessage("不合法的登录")) << "nothing told the trader why: " << trader.ShownMessage();
            EXPECT_EQ(trader.ShownMessage(), "错误: CTP:不合法的登录\n请检查用户代码和交易密码是否输入正确，以及所选服务器"
                                             "是否是您开户的期货公司的服务器。");
            EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_STATUS), "未登录");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(login, CDialogLogin::IDC_LOGIN)));
            EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_USER), investor);
        };
        const auto closedAndStaying = [&](const std::string& how) {
            EXPECT_FALSE(IsWindowVisible(message)) << how << " left the message open";
            EXPECT_TRUE(IsWindowVisible(login)) << how << " closed the login box";
            EXPECT_TRUE(trader.Boxes().empty()) << how << " asked: " << trader.Boxes().back().text;
        };
        for (const auto& [investor, key, name] : {std::tuple<const char*, UINT, const char*>{"000002", VK_ESCAPE, "Esc"},
                                                  {"000003", VK_RETURN, "Enter"}}) {
            refused(investor);
            ASSERT_TRUE(trader.WaitFor([&] { return GetActiveWindow() == message; }, 5000))
                << "the message does not hold the keyboard";
            trader.Press(key);
            closedAndStaying(name);
            EXPECT_TRUE(trader.WaitFor([&] { return GetAncestor(GetFocus(), GA_ROOT) == login; }, 5000))
                << "the keyboard did not go back to the login box after " << name;
        }
        // The trader clicks the user field the moment the refusal shows, before the desktop
        // has shown its message (on X11 it maps a window a moment after the program shows
        // it): the message asked for the keyboard before the click, and once the desktop
        // shows it, it must not take the keyboard from the field clicked since. When the
        // desktop was quicker than the click, the attempt is made again with another code.
        Dispatcher::CDispatcherAgentWindow shown("JourneyMessageShown");
        bool clickedAsShown = false;
        shown.Subscribe(Dispatcher::CTopic(Dispatcher::Item("GUI_MESSAGEBOX", "ShowMsg", 2)),
                        boost::function<void(const VxDataType::CVxTypeMsg&)>([&](const VxDataType::CVxTypeMsg&) {
                            if (clickedAsShown || !IsWindowVisible(message) || Testing::ShownByDesktop(message)) return;
                            clickedAsShown = true;
                            trader.Click(user);  // back in the login box
                        }));
        std::string investor;
        for (int code = 4; code < 9 && !clickedAsShown; ++code) {
            investor = "00000" + std::to_string(code);
            refused(investor);
            if (clickedAsShown) break;
            ASSERT_TRUE(trader.WaitFor([&] { return GetActiveWindow() == message; }, 5000))
                << "the message does not hold the keyboard";
            trader.Press(VK_ESCAPE);
            closedAndStaying("Esc");
        }
        ASSERT_TRUE(clickedAsShown) << "the desktop showed the message before the click, five times";
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(message); }, 5000)) << "the message was not shown";
        EXPECT_EQ(Testing::DesktopKeyboardWindow(), login) << "the message took the keyboard after the click";
        trader.HandleQueued();
        ASSERT_EQ(GetFocus(), user) << "the keyboard left the user field clicked after the message showed";
        trader.Press(VK_END);
        trader.Type("9");
        EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_USER), investor + "9") << "what the trader typed went elsewhere";
        trader.Press(VK_ESCAPE);
        closedAndStaying("Esc in the login box");

        // The message left open, the trader types the right password in the login box
        // (the message covers the password field: Tab leads there) and logs in with Enter.
        refused("000001");
        trader.TypeInto(user, "000001");
        trader.Press(VK_TAB);
        trader.Type("123456");
        trader.Press(VK_RETURN);
        trader.ReachTheTradingScreen();
        EXPECT_EQ(trader.ShownMessage(), "") << "a message of the log-in stayed over the trading screen";
        trader.Quit();
    }));
}

// The trader clicks the user field the moment the broker's refusal shows, before the
// desktop has shown its message (on X11 it maps a window a moment after the program shows
// it, and the toolkit then carries out the message's activation asked for before the
// click). From the click on, the message never takes the keyboard, not even for the
// moment until the desktop gives it back to the login box: a key typed then would land in
// the message. When the desktop was quicker than the click, the attempt is made again
// with another code.
TEST(LogIn, AMessageShownAsTheTraderClicksTheLoginBoxNeverTakesTheKeyboard) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        HWND login = trader.LoginDialog();
        HWND message = trader.MessageWindow();
        HWND user = GetDlgItem(login, CDialogLogin::IDC_USER);
        bool clickedAsShown = false;
        std::vector<std::string> taken;  // what came to the message after the click
        HHOOK watch = SetWindowsHookEx(WH_CALLWNDPROC, [&](int, WPARAM, LPARAM l) -> LRESULT {
            const auto* call = reinterpret_cast<const CWPSTRUCT*>(l);
            if (!clickedAsShown) return 0;
            if (call->message == WM_ACTIVATE && call->hwnd == message && LOWORD(call->wParam) != WA_INACTIVE)
                taken.push_back("activation");
            if (call->message == WM_SETFOCUS && GetAncestor(call->hwnd, GA_ROOT) == message)
                taken.push_back("focus of control " + std::to_string(GetDlgCtrlID(call->hwnd)));
            return 0;
        });
        Dispatcher::CDispatcherAgentWindow shown("JourneyMessageShown");
        shown.Subscribe(Dispatcher::CTopic(Dispatcher::Item("GUI_MESSAGEBOX", "ShowMsg", 2)),
                        boost::function<void(const VxDataType::CVxTypeMsg&)>([&](const VxDataType::CVxTypeMsg&) {
                            if (clickedAsShown || !IsWindowVisible(message) || Testing::ShownByDesktop(message)) return;
                            clickedAsShown = true;
                            trader.Click(user);
                        }));
        std::string investor;
        for (int code = 2; code < 9 && !clickedAsShown; ++code) {
            investor = "00000" + std::to_string(code);
            trader.TypeLogin(investor, "654321");
            ASSERT_TRUE(trader.WaitForMessage("不合法的登录")) << "nothing told the trader why: " << trader.ShownMessage();
            if (clickedAsShown) break;
            ASSERT_TRUE(trader.WaitFor([&] { return GetActiveWindow() == message; }, 5000))
                << "the message does not hold the keyboard";
            trader.Press(VK_ESCAPE);
            ASSERT_TRUE(trader.WaitFor([&] { return GetAncestor(GetFocus(), GA_ROOT) == login; }, 5000));
        }
        ASSERT_TRUE(clickedAsShown) << "the desktop showed the message before the click, seven times";
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(message); }, 5000)) << "the message was not shown";
        EXPECT_TRUE(trader.WaitFor([&] { return Testing::DesktopKeyboardWindow() == login; }, 5000))
            << "the desktop left the keyboard with the message";
        trader.HandleQueued();
        UnhookWindowsHookEx(watch);
        for (const std::string& what : taken) ADD_FAILURE() << "the message took the keyboard after the click: " << what;
        ASSERT_EQ(GetFocus(), user);
        trader.Press(VK_END);
        trader.Type("9");
        EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_USER), investor + "9") << "what the trader typed went elsewhere";
        EXPECT_TRUE(IsWindowVisible(message)) << "the message went before the trader closed it";
        trader.Quit();
    }));
}

// The server dialog waits for an answer over the login box it blocks. A click in the
// login box the moment the dialog is activated, before the desktop has shown it, does not
// move the keyboard: once shown, the dialog holds it.
TEST(LogIn, ABoxWaitingForAnAnswerKeepsTheKeyboardWhenTheTraderClicksTheWindowItBlocks) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(login); }, 10000));
        bool clickedAsShown = false;
        HHOOK watch = SetWindowsHookEx(WH_CALLWNDPROC, [&](int, WPARAM, LPARAM l) -> LRESULT {
            const auto* call = reinterpret_cast<const CWPSTRUCT*>(l);
            if (clickedAsShown || call->message != WM_ACTIVATE || LOWORD(call->wParam) == WA_INACTIVE) return 0;
            if (call->hwnd == login || IsWindowEnabled(login) || Testing::ShownByDesktop(call->hwnd)) return 0;
            // A corner of the login box the dialog does not cover.
            RECT box{}, client{};
            GetWindowRect(call->hwnd, &box);
            GetClientRect(login, &client);
            for (const POINT corner : {POINT{client.right - 2, client.bottom - 2}, POINT{2, 2}, POINT{client.right - 2, 2},
                                       POINT{2, client.bottom - 2}}) {
                POINT onScreen = corner;
                ClientToScreen(login, &onScreen);
                if (onScreen.x >= box.left && onScreen.x < box.right && onScreen.y >= box.top && onScreen.y < box.bottom)
                    continue;
                clickedAsShown = true;
                Testing::PostMouse(login, WM_LBUTTONDOWN, corner.x, corner.y, MK_LBUTTON);
                Testing::PostMouse(login, WM_LBUTTONUP, corner.x, corner.y, 0);
                break;
            }
            return 0;
        });
        trader.WhenDialog([&](HWND dialog) {
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(dialog); }, 5000)) << "the dialog was not shown";
            EXPECT_TRUE(trader.WaitFor([&] { return Testing::DesktopKeyboardWindow() == dialog; }, 5000))
                << "the desktop's keyboard is not in the dialog";
            trader.HandleQueued();
            EXPECT_TRUE(clickedAsShown) << "the desktop showed the dialog before the click";
            EXPECT_EQ(GetActiveWindow(), dialog) << "the dialog waiting for an answer lost the keyboard";
            trader.ClickButton(dialog, "取消");
        });
        trader.ChooseInCombo(GetDlgItem(login, CDialogLogin::IDC_SERVER), "代理及服务器配置...");
        UnhookWindowsHookEx(watch);
        EXPECT_TRUE(trader.Boxes().empty()) << "asked: " << trader.Boxes().back().text;
        trader.Quit();
    }));
}

// Started again while the day's statement waits for its answer: the statement comes
// forward, and the login box, done with, stays closed for the rest of the session.
TEST(LogIn, ASecondStartDuringTheStatementLeavesTheFinishedLoginBoxClosed) {
    Desk desk;
    // The program beside the shipped files, as installed: its user folder is the desk's.
    std::filesystem::copy_file(VX_TERMINAL_PROGRAM, desk.ProgramFolder() + "/vxterminal");
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.TypeLogin("000001", "123456");
        HWND statement = trader.App().m_pDlgSettlementInfo->m_hWnd;
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(statement); }, 30000));
        ASSERT_FALSE(IsWindowVisible(login));

        const Desk::CommandOutput second = desk.StartAgain(60);
        EXPECT_EQ(second.status, 0) << "the second start did not give way: " << second.text;
        EXPECT_TRUE(trader.WaitFor([&] { return GetActiveWindow() == statement; }, 5000))
            << "the statement did not come forward";
        EXPECT_FALSE(IsWindowVisible(login)) << "the finished login box came back";

        trader.ClickButton(statement, "确认");
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trader.MainFrame()); }, 30000));
        trader.HandleQueued();
        EXPECT_FALSE(IsWindowVisible(login)) << "the login box stayed up over the session";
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
        // The note covers nothing of the login box: the server being tried stays in sight.
        RECT box{}, note{}, both{};
        GetWindowRect(login, &box);
        GetWindowRect(lost, &note);
        EXPECT_FALSE(IntersectRect(&both, &box, &note)) << "the note lies over the login box";
        ASSERT_TRUE(trader.WaitForMessage("连接服务器超时！", 30000));
        EXPECT_EQ(trader.ShownMessage(), "错误: 连接服务器超时！\n请检查网络或选择其他服务器重新登录。");
        EXPECT_EQ(GetDlgItemText(login, CDialogLogin::IDC_STATUS), "未登录");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(login, CDialogLogin::IDC_LOGIN)));
        EXPECT_FALSE(IsWindowVisible(lost)) << "the note of the given-up attempt stayed";
        // The terminal goes on trying the front (the library reports each round that finds
        // it down); nobody waits for that now: the always-on-top note stays away, from the
        // message as from the login box.
        Dispatcher::CDispatcherAgentWindow frontEvents("JourneyFrontEvents");
        int roundsLost = 0;
        frontEvents.Subscribe(Dispatcher::CTopic(Dispatcher::Item("GUI_Message", "FrontDisconnected")),
                              boost::function<void()>([&] { ++roundsLost; }));
        ASSERT_TRUE(trader.WaitFor([&] { return roundsLost >= 2; }, 20000)) << "the terminal stopped trying the front";
        EXPECT_FALSE(IsWindowVisible(lost)) << "the note came back over the login box";
        trader.CloseMessages();

        // The broker comes up; the next try gets in and the notice goes.
        EXPECT_EQ(trader.AskDesk("StartBroker"), "ok");
        trader.LogIn("000001", "123456");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(lost); }, 10000)) << "the notice stayed";
        trader.Quit();
    }));
}

}  // namespace
