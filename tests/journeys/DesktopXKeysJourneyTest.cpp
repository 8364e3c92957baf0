// Journeys on a desktop with a window manager (openbox), worked only through the X server,
// on keys that must mean one thing and windows that must be where the trader looks: Esc in a
// cell editor of the server list ends that edit and leaves the dialog open with its other
// edits, the next Esc closes it; the one-time password typed by habit (the trading password,
// Tab, the next password) shows only as a mask; and a dialog the trader opens comes above a
// fill notice shown before it, where the trader can read it and click its button.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "Desk.h"
#include "SamePicture.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogTextBox.h"
#include "login/DialogLogin.h"
#include "login/DialogServerConfig.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Window.h"
#include "views/ViewBanner.h"

namespace {

using namespace Journey;
using namespace Platform;

// The dialog the trader opened has the keyboard, as the window manager and the X server say,
// and the terminal's keyboard is in it.
bool HasTheKeyboard(XHand& hand, HWND dialog) { return hand.HasKeyboard(dialog) && IsChild(dialog, GetFocus()); }

TEST(DesktopXKeys, EscInACellEditorOfTheServerListEndsThatEditOnlyAndTheNextEscClosesTheDialog) {
    Desk desk(WithWindowManager());
    GuideFinished(desk);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(login); }, 30000)) << "no login box";
        bool served = false;
        HWND serverDialog = 0;
        trader.WhenDialog([&](HWND dialog) {
            served = true;
            serverDialog = dialog;
            ASSERT_TRUE(trader.WaitFor([&] { return HasTheKeyboard(hand, dialog); }, 10000)) << "the server dialog has no keyboard";
            // The broker's name edited first: an edit the Esc in the list must not throw away.
            HWND name = GetDlgItem(dialog, CDialogServerConfig::IDC_BROKER_NAME);
            ASSERT_TRUE(hand.TypeInto(name, "sim"));

            // The port of the first trading address, chosen with a click and edited with F2.
            CDialogServerConfig* config = trader.App().m_pDlgLogin->GetRunningServerDialog();
            ASSERT_NE(config, nullptr);
            auto& trading = config->GetTradingList();
            ASSERT_GT(trading.GetItemCount(), 0) << "no trading address";
            const std::string port = Trader::Cell(trading, 0, "端口");
            ASSERT_FALSE(port.empty());
            const RECT cell = Trader::CellRect(trading, 0, "端口");
            hand.Click(trading.m_hWnd, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
            hand.Press(XK_F2);
            hand.Settle();
            ASSERT_TRUE(trading.IsEditing()) << "F2 opened no editor on the port";
            hand.X().Type("9");
            hand.Press(XK_Escape);
            hand.Settle();
            EXPECT_FALSE(trading.IsEditing()) << "Esc left the editor open";
            EXPECT_TRUE(Testing::ShownByDesktop(dialog)) << "Esc in the cell editor closed the dialog";
            EXPECT_TRUE(trader.WaitFor([&] { return HasTheKeyboard(hand, dialog); }, 10000))
                << "the dialog lost the keyboard: the active window is " << hand.X().ActiveWindow();
            EXPECT_EQ(Trader::Cell(trading, 0, "端口"), port) << "Esc stored the edit";
            EXPECT_TRUE(hand.Reads(name, "sim")) << "the broker's name typed before is gone";
            // Out of the editor, Esc is the dialog's again: it closes it.
            hand.Press(XK_Escape);
        });
        ASSERT_TRUE(hand.OpenServerDialog(login, served));
        EXPECT_TRUE(trader.WaitFor([&] { return !Testing::ShownByDesktop(serverDialog); }, 5000)) << "Esc did not close the dialog";
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(login); }, 10000))
            << "the login box did not get the keyboard back from the server dialog";
        hand.ClickToClose(login, "退出");
    }));
}

// The investor is saved from an earlier log-in.
void InvestorSaved(Desk& desk, const std::string& investor) {
    const std::string settings = desk.UserFile("config/default.xml");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(settings, text));
    const std::string from = "<m_LoginUserID></m_LoginUserID>";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), "<m_LoginUserID>" + investor + "</m_LoginUserID>");
    ASSERT_TRUE(WriteFileAtomic(settings, text));
}

// The field as the trader sees it without the keyboard in it (no caret): the keyboard goes
// on to the next field for the picture and comes back.
HBITMAP FieldPicture(XHand& hand, HWND field) {
    const bool focused = GetFocus() == field;
    if (focused) hand.Press(XK_Tab);
    hand.Settle();
    HBITMAP picture = Testing::CaptureWindow(field);
    if (focused) hand.Press(XK_Tab, {XK_Shift_L});
    hand.Settle();
    return picture;
}

// With the investor saved the login box opens in 交易密码; typed by habit, "000001", Tab and
// "123456" put the second password into 动态密码, which shows a mask: the same whatever
// digits it holds, and not what an empty field shows.
TEST(DesktopXKeys, TheOneTimePasswordTypedByHabitShowsOnlyAMask) {
    Desk desk(WithWindowManager());
    GuideFinished(desk);
    InvestorSaved(desk, "000001");
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(login); }, 30000)) << "no login box";
        const HWND password = XHand::Edit(GetDlgItem(login, CDialogLogin::IDC_PASSWORD));
        const HWND oneTime = GetDlgItem(login, CDialogLogin::IDC_ONE_TIME_PASSWORD);
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(login) && GetFocus() == password; }, 10000))
            << "the login box did not open in 交易密码";
        HBITMAP empty = FieldPicture(hand, oneTime);

        hand.X().Type("000001");
        hand.Press(XK_Tab);
        hand.X().Type("123456");
        ASSERT_TRUE(hand.Reads(oneTime, "123456"));
        ASSERT_EQ(GetFocus(), oneTime);
        HBITMAP typed = FieldPicture(hand, oneTime);
        hand.TypeOver("987650");
        ASSERT_TRUE(hand.Reads(oneTime, "987650"));
        HBITMAP other = FieldPicture(hand, oneTime);
        EXPECT_TRUE(VxTest::SamePicture(typed, other)) << "动态密码 shows the digits typed";
        EXPECT_FALSE(VxTest::SamePicture(typed, empty)) << "动态密码 shows nothing of what was typed";
        if (!VxTest::SamePicture(typed, other)) trader.Picture(oneTime, "one-time-password");
        for (HBITMAP picture : {empty, typed, other}) DeleteObject(picture);
        hand.ClickToClose(login, "退出");
    }));
}

// The log-in's notices, each closed with a click on its button, give the keyboard back to
// the trading screen the trader was in, not to the other notice, which had it at the
// log-in. A fill is announced; the trader then asks for the account's details (查询 in the
// banner): 期货资金账户详情 comes above the notice, where its 确认 can be clicked; the notice
// stays above the trading screen.
TEST(DesktopXKeys, ADialogTheTraderOpensComesAboveANoticeShownBefore) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        const HWND frame = trader.MainFrame();
        const auto inScreen = [&] { return hand.HasKeyboard(frame) && IsChild(frame, GetFocus()); };
        const auto where = [&] {
            return "the active window is " + std::to_string(x.ActiveWindow()) + ", the keyboard in " + std::to_string(x.Focus()) +
                   " (the trading screen is " + std::to_string(XHand::Window(frame)) + "); the terminal's keyboard is in \"" +
                   GetWindowText(GetFocus()) + "\" of \"" + GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) + "\"";
        };
        const std::tuple<HWND, const char*, const char*> notices[] = {
            {trader.App().m_pDlgTextBox->m_hWnd, "通知", "确认"}, {trader.App().m_pDlgHTML->m_hWnd, "交易通知", "关闭"}};
        for (const auto& [notice, name, button] : notices) {
            const HWND shown = notice;
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << name << " never came";
        }
        ASSERT_TRUE(trader.WaitFor(inScreen, 10000)) << "the keyboard is not in the trading screen: " << where();
        for (const auto& [notice, name, button] : notices) {
            SCOPED_TRACE(name);
            const HWND closed = notice;
            hand.ClickButton(closed, button);
            EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(closed) && inScreen(); }, 10000))
                << "closed, the notice did not give the keyboard back to the trading screen: " << where();
            trader.HandleQueued();
            hand.Settle();
            EXPECT_TRUE(inScreen()) << "the keyboard left the trading screen: " << where();
        }
        const xcb_window_t screen = XHand::Window(frame);
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
        hand.Press(XK_Return);
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice), Trader::PriceText(q.BuyThrough(), q.tick)));
        trader.WhenDialog([&](HWND dialog) {
            ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
                << "the confirmation did not open in front with the keyboard";
            hand.Press(XK_Return);
        });
        hand.Press(XK_Return, {XK_Control_L});
        const HWND notice = trader.MessageWindow();
        ASSERT_TRUE(trader.WaitForMessage("成交")) << "no notice of the fill: " << trader.ShownMessage();
        ASSERT_TRUE(trader.WaitFor([&] { return x.StackedAbove(XHand::Window(notice), screen); }, 10000))
            << "the notice is not on the screen";
        // The banner lays its 查询 out after the figures, which the fill widens: the trader
        // reads them as the fill left them before he reaches for 查询.
        ASSERT_TRUE(trader.BannerMatchesBroker());
        hand.Settle();

        hand.Click(GetDlgItem(trader.App().m_pViewBanner->m_hWnd, 3009));  // 查询
        const HWND details = trader.App().m_pDlgTextBox->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(details) && Trader::Text(details) == "期货资金账户详情"; }))
            << "no account details";
        EXPECT_TRUE(trader.WaitFor([&] { return x.StackedAbove(XHand::Window(details), XHand::Window(notice)); }, 10000))
            << "期货资金账户详情 opened under the notice";
        EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(details); }, 10000)) << "期货资金账户详情 has no keyboard";
        hand.ClickButton(details, "确认");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(details); }, 5000)) << "确认 did not close the details";
        EXPECT_TRUE(x.StackedAbove(XHand::Window(notice), screen)) << "the notice went under the trading screen";
        trader.CloseMessages();
        trader.Quit();
    }));
}

}  // namespace
