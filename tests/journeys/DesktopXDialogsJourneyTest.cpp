// Journeys through the dialogs on a desktop with a window manager (openbox), worked only
// through the X server: each key and click goes in as a keyboard and a mouse send it
// (XTest). Tab and Shift+Tab go round the server dialog, the options pages with lists,
// 设置触发条件 and the transfer: every shown control once, the lists passing the key on,
// never a hidden control, and the dialog stays the desktop's active window with the
// keyboard all the way round. The lock and its unlock, by keys, keep a maximised trading
// screen maximised as the window manager shows it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Desk.h"
#include "DialogRounds.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/AutoLock.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogTransferMoney.h"
#include "login/DialogLogin.h"
#include "options/DialogOption.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// A Tab (Shift+Tab) through the X server into the dialog, taken by the terminal before the
// next: after each the dialog is still the desktop's active window with the keyboard, and
// the terminal's own keyboard is still in it. A key that takes them elsewhere fails the
// journey once, at that key.
TabKey DesktopTab(XHand& hand, HWND dialog) {
    auto left = std::make_shared<bool>(false);
    return [&hand, dialog, left](bool back) {
        if (back) hand.Press(XK_Tab, {XK_Shift_L});
        else hand.Press(XK_Tab);
        hand.Settle();
        if (*left || (hand.HasKeyboard(dialog) && IsChild(dialog, GetFocus()))) return;
        *left = true;
        ADD_FAILURE() << (back ? "Shift+Tab" : "Tab") << " left \"" << GetWindowText(dialog)
                      << "\": the desktop's active window is " << hand.X().ActiveWindow() << ", the keyboard is in "
                      << hand.X().Focus() << " (the dialog is " << XHand::Window(dialog) << "), the terminal's in \""
                      << GetWindowText(GetFocus()) << "\" of \"" << GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) << "\"";
    };
}

// Waits until the dialog the trader opened is the desktop's active window with the keyboard
// and the terminal's keyboard is in it, as a trader waits before typing.
::testing::AssertionResult Opened(Trader& trader, XHand& hand, HWND dialog) {
    if (trader.WaitFor([&] { return hand.HasKeyboard(dialog) && IsChild(dialog, GetFocus()); }, 10000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << GetWindowText(dialog) << "\" did not open with the keyboard"
                                         << (Testing::ShownByDesktop(dialog) ? "" : " (not shown)") << ": the active window is "
                                         << hand.X().ActiveWindow() << ", the keyboard in " << hand.X().Focus() << ", the dialog is "
                                         << XHand::Window(dialog) << "; the terminal's keyboard is in \"" << GetWindowText(GetFocus())
                                         << "\" of \"" << GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) << "\"";
}

// Waits until the trading screen has the keyboard back from a dialog closed, as the trader
// waits for it before the next key (the window manager gives it back a moment later).
::testing::AssertionResult BackOnTheScreen(Trader& trader, XHand& hand) {
    if (trader.WaitFor([&] { return hand.HasKeyboard(trader.MainFrame()); }, 10000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the trading screen did not get the keyboard back: the active window is "
                                         << hand.X().ActiveWindow() << ", the screen " << XHand::Window(trader.MainFrame());
}

// Goes to the page of the options' tree by keys: Down along the pages, Right to open a
// level on the way.
::testing::AssertionResult ChoosePage(XHand& hand, HWND options, const std::vector<std::string>& path) {
    CTreeViewCtrl tree(GetDlgItem(options, kOptionsTree));
    std::vector<std::string> opened;
    for (int key = 0; key < 80; ++key) {
        const std::vector<std::string> at = SelectedPath(tree);
        if (at == path) return ::testing::AssertionSuccess();
        const bool onTheWay = at.size() < path.size() && std::equal(at.begin(), at.end(), path.begin());
        hand.Press(onTheWay && at != opened ? XK_Right : XK_Down);
        if (onTheWay) opened = at;
        hand.Settle();
        if (FocusedControl() != kOptionsTree) return ::testing::AssertionFailure() << "the tree lost the keyboard";
    }
    return ::testing::AssertionFailure() << "the keys never reached the page " << path.back();
}

TEST(DesktopXDialogs, TabGoesRoundEachDialogPassingItsListsAndTheDialogKeepsTheKeyboard) {
    Desk desk(WithWindowManager());
    GuideFinished(desk);
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        CVxManager& app = trader.App();

        // The server dialog, from the login box's list of servers: a click drops it, End
        // and Enter choose its last entry.
        HWND login = trader.LoginDialog();
        ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(login); }, 30000)) << "no login box";
        bool served = false;
        trader.WhenDialog([&](HWND dialog) {
            served = true;
            ASSERT_TRUE(Opened(trader, hand, dialog));
            EXPECT_EQ(FocusedControl(), ServerRound().first) << "the dialog did not open at 使用代理";
            ExpectTabRound(DesktopTab(hand, dialog), ServerRound());
            hand.ClickToClose(dialog, "取消");
        });
        ASSERT_TRUE(hand.OpenServerDialog(login, served));
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(login); }, 10000))
            << "the login box did not get the keyboard back from the server dialog";
        hand.LogIn();

        // The options pages with lists (and 鼠标快速下单, all fields), each reached from the
        // menu by keys: the round goes through the tree, the page and the dialog's buttons.
        HWND options = app.m_pDlgOption->m_hWnd;
        for (OptionsPage& page : OptionsPagesWithLists()) {
            hand.ChooseInMenu(XK_o, {XK_Up, XK_Return});
            ASSERT_TRUE(Opened(trader, hand, options));
            EXPECT_EQ(FocusedControl(), kOptionsTree) << "the options opened at " << FocusedControl();
            if (page.path.empty()) page.path = FirstTablePage(CTreeViewCtrl(GetDlgItem(options, kOptionsTree)));
            ASSERT_TRUE(ChoosePage(hand, options, page.path));
            ExpectTabRound(DesktopTab(hand, options), "选项设置/" + page.path.back(), page.lists, {});
            ASSERT_TRUE(TabTo(DesktopTab(hand, options), IDCANCEL));
            hand.Press(XK_Return);
            ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(options); }, 5000)) << "取消 did not close the options";
            ASSERT_TRUE(BackOnTheScreen(trader, hand));
        }

        // 设置触发条件 with its condition shown, opened from the order panel.
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        HWND panel = app.m_pViewOrderStand->m_hWnd;
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
        hand.Press(XK_Return);
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice), Trader::PriceText(q.bid - 10 * q.tick, q.tick)));
        HWND condition = 0;
        trader.WhenDialog([&](HWND dialog) {
            condition = dialog;
            ASSERT_TRUE(Opened(trader, hand, dialog));
            hand.Press(XK_Down);
            hand.Press(XK_Down);  // 条件: the condition's fields show
            hand.Settle();
            ExpectTabRound(DesktopTab(hand, dialog), ConditionRound());
            // 取消 gives the condition up when asked.
            hand.AnswerNextBox("是(Y)");
            hand.ClickToClose(dialog, "取消");
        });
        hand.ClickButton(panel, "预埋/条件");
        ASSERT_TRUE(trader.WaitFor([&] { return condition != 0; }, 10000)) << "设置触发条件 did not open";
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(condition); }, 5000)) << "取消 left 设置触发条件 open";
        ASSERT_TRUE(BackOnTheScreen(trader, hand));

        // The transfer, from its menu by keys: the keyboard never goes into the part of the
        // transfer list, which is not shown.
        HWND transfer = app.m_pDlgTransferMoney->m_hWnd;
        hand.ChooseInMenu(XK_t, {XK_Return});
        ASSERT_TRUE(Opened(trader, hand, transfer));
        EXPECT_EQ(FocusedControl(), TransferRound().first) << "the transfer opened at " << FocusedControl();
        ExpectTabRound(DesktopTab(hand, transfer), TransferRound());
        hand.ClickButton(transfer, "取消");
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer); }, 5000)) << "取消 did not close the transfer";
        hand.Quit();
    }));
}

// Whether the window manager shows the window maximised, and where its frame is.
bool Maximised(XDesktop& x, xcb_window_t window, XDesktop::Area& frame) {
    return x.Placed(x.TopOf(window), frame) && x.HasState(window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           x.HasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

// The trading screen shown maximised at the start, un-maximised from its title bar, comes
// back at its normal size (the shipped 1280 by 800) and is maximised again. Ctrl+L locks it;
// the password typed into the lock and Enter unlock it, all through the X server: the
// window manager shows it maximised again, its frame where it was, and it is the active
// window with the keyboard; un-maximised once more, it comes back at its normal size, under
// icewm too, which kept the whole screen as the normal size of a window shown maximised.
using DesktopXLock = UnderEachWindowManager;
TEST_P(DesktopXLock, LockAndUnlockByKeysKeepTheMaximisedTradingScreenMaximised) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        const HWND frame = trader.MainFrame();
        const xcb_window_t screen = XHand::Window(frame);
        // The log-in's notices are read and closed first, with Esc from the trading screen.
        ASSERT_NO_FATAL_FAILURE(ReadTheLoginsNotices(trader, hand));
        // The shipped settings open the trading screen maximised.
        XDesktop::Area before{};
        ASSERT_TRUE(trader.WaitFor([&] { return Maximised(x, screen, before) && hand.HasKeyboard(frame); }, 10000))
            << "the trading screen is not maximised with the keyboard: its frame at " << before.Text();
        const auto unMaximise = [&](const char* when) {
            hand.DoubleClickTitleBar(frame);
            XDesktop::Area normal{};
            EXPECT_TRUE(trader.WaitFor([&] {
                return !Maximised(x, screen, normal) && x.Placed(screen, normal) && normal.width == 1280 && normal.height == 800;
            }, 10000)) << "un-maximised " << when << ", the screen is at " << normal.Text()
                       << (Maximised(x, screen, normal) ? ", still maximised" : ", not maximised");
        };
        ASSERT_NO_FATAL_FAILURE(unMaximise("after the start"));
        hand.DoubleClickTitleBar(frame);
        XDesktop::Area again{};
        ASSERT_TRUE(trader.WaitFor([&] { return Maximised(x, screen, again) && again == before; }, 10000))
            << "a double click on the title bar did not maximise the screen again: its frame at " << again.Text()
            << ", at the start " << before.Text();

        bool locked = false;
        trader.WhenDialog([&](HWND lock) {
            locked = true;
            EXPECT_TRUE(trader.WaitFor([&] { return !Testing::ShownByDesktop(frame); }, 10000))
                << "the account stays on the screen while locked";
            const HWND password = XHand::Edit(GetDlgItem(lock, CDialogAutoLock::IDC_LOCK_PASSWORD));
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(lock) && GetFocus() == password; }, 10000))
                << "the keyboard is not in the lock's password";
            x.Type("123456");
            hand.Press(XK_Return);
        });
        hand.Press(XK_l, {XK_Control_L});
        ASSERT_TRUE(trader.WaitFor([&] { return locked && Testing::ShownByDesktop(frame); }, 10000)) << "no lock, or no unlock";
        XDesktop::Area after{};
        EXPECT_TRUE(trader.WaitFor([&] { return Maximised(x, screen, after) && after == before; }, 10000))
            << "maximised at " << before.Text() << ", after the unlock at " << after.Text()
            << (Maximised(x, screen, after) ? "" : ", not maximised");
        EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(frame); }, 10000))
            << "the unlocked screen has not the keyboard: the active window is " << x.ActiveWindow();
        ASSERT_NO_FATAL_FAILURE(unMaximise("after the unlock"));
        hand.Quit();
    }, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(, DesktopXLock, OpenboxAndIcewm(), NameOfParam);

}  // namespace
