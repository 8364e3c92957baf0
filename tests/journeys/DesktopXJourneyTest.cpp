// Journeys on a desktop with a window manager (openbox), worked only through the X server:
// the trader's keys and clicks go in as a keyboard and a mouse send them (XTest), at the
// places the server says the windows are, and what is checked is what the window manager
// and the server say (the active window, the stacking, the window each is transient for,
// the modal state, the window with the keyboard) and what the fields hold. A dialog that
// waits for an answer comes forward with the keyboard when the trading screen it blocks is
// clicked; the windows of the log-in (the broker's notice, the trading notice, the guide)
// stay above the trading screen after the statement is confirmed, at one and at twice the
// scale; a fill announced while an order is typed, and a pause before the next keys, take
// none of the keys from the order panel, nor does the word of an activation that comes
// back to the program after the window was closed again.
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogTextBox.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// What the toolkit sends to the root window to ask the window manager for the activation
// of one of its windows. The toolkit watches the root window's structure, so the request
// comes back to the program too; sent once more here, it is that echo arriving late.
void SendActivationRequest(xcb_window_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    static const char kName[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom->atom;
    request.data.data32[0] = 1;  // from an application
    std::free(atom);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    xcb_disconnect(connection);
}

// A dialog waits for an answer over the trading screen: the desktop keeps it above the
// screen as a modal dialog of it, and a click on the screen brings it forward with the
// keyboard in it; the screen never comes over it.
void ClickTheScreenWhileItWaits(Trader& trader, XHand& hand, HWND dialog) {
    XDesktop& x = hand.X();
    const xcb_window_t screen = XHand::Window(trader.MainFrame()), waiting = XHand::Window(dialog);
    const std::string name = GetWindowText(dialog);
    EXPECT_EQ(x.TransientFor(waiting), screen) << name << " is not the trading screen's on the desktop";
    EXPECT_TRUE(x.HasState(waiting, "_NET_WM_STATE_MODAL")) << name << " is not modal on the desktop";
    const auto forward = [&] { return InFront(hand, dialog, trader.MainFrame()); };
    ASSERT_TRUE(trader.WaitFor(forward, 10000)) << name << " did not open in front with the keyboard";
    // A click on a point of the screen to the left of the dialog, in the panes; once the
    // window manager has taken it (it restacks the windows), the dialog is in front with
    // the keyboard.
    RECT rc{};
    GetClientRect(trader.MainFrame(), &rc);
    x.RootWritten("_NET_CLIENT_LIST_STACKING");
    hand.Click(trader.MainFrame(), POINT{rc.right / 8, rc.bottom / 2});
    ASSERT_TRUE(trader.WaitFor([&] { return x.RootWritten("_NET_CLIENT_LIST_STACKING"); }, 10000))
        << "the window manager did not take the click";

    EXPECT_TRUE(trader.WaitFor(forward, 10000))
        << name << " went behind the screen or lost the keyboard (the active window is " << x.ActiveWindow()
        << ", the keyboard is in " << x.Focus() << ", the dialog " << waiting << ", the screen " << screen << ")";
}

TEST(DesktopX, AClickOnTheTradingScreenBringsTheDialogThatWaitsForwardWithTheKeyboard) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string price = Trader::PriceText(q.BuyThrough(), q.tick);
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
        hand.Press(XK_Return);
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelPrice), price));

        // 设置触发条件, the trigger price being typed: what is typed after the click goes on
        // into its field.
        HWND conditionDialog = 0;
        trader.WhenDialog([&](HWND dialog) {
            conditionDialog = dialog;
            // Once the window manager has put it in front (where it stays), a click on 条件.
            ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
                << "设置触发条件 did not open in front with the keyboard";
            hand.Click(GetDlgItem(dialog, CDialogOrderCondition::IDC_CONDITION));
            HWND trigger = GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER);
            ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trigger) != FALSE; }, 5000)) << "no trigger price";
            ASSERT_TRUE(hand.TypeInto(trigger, price.substr(0, price.size() - 1))) << "the trigger price was not typed";
            ClickTheScreenWhileItWaits(trader, hand, dialog);
            hand.TypeOver(price);
            EXPECT_TRUE(hand.Reads(trigger, price)) << "the keys typed after the click went elsewhere";
            // Esc asks whether the condition is given up: yes.
            hand.AnswerNextBox("是(Y)");
            hand.Press(XK_Escape);
        });
        hand.ClickButton(panel, "预埋/条件");
        ASSERT_TRUE(trader.WaitFor([&] { return conditionDialog != 0; }, 10000)) << "设置触发条件 did not open";
        EXPECT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(conditionDialog); }, 5000)) << "Esc left 设置触发条件 open";

        // 确认下单: Enter after the click confirms the order.
        bool confirmationWaited = false;
        trader.WhenDialog([&](HWND dialog) {
            confirmationWaited = true;
            ClickTheScreenWhileItWaits(trader, hand, dialog);
            hand.Press(XK_Return);
        });
        hand.ClickButton(panel, "下单");
        ASSERT_TRUE(trader.WaitFor([&] { return confirmationWaited; }, 10000)) << "确认下单 did not open";
        EXPECT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "1"; }))
            << "the order confirmed with Enter did not trade: " << trader.AskDesk("Orders", {"000001"});
        hand.Quit();
    }));
}

// The windows that come with the log-in (the broker's notice 通知, the trading notice
// 交易通知, the first-run guide) are the trading screen's on the desktop and stay above it
// once the statement is confirmed and the screen is shown; the keyboard is in the trading
// screen, as the window manager and the X server say.
void TheLoginsWindowsStayAboveTheScreen(Desk& desk) {
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        XDesktop& x = hand.X();
        const xcb_window_t screen = XHand::Window(trader.MainFrame());
        CVxManager& app = trader.App();
        const std::pair<HWND, const char*> windows[] = {
            {app.m_pDlgTextBox->m_hWnd, "通知"}, {app.m_pDlgHTML->m_hWnd, "交易通知"}, {app.m_pDlgGuide->m_hWnd, "快速配置向导"}};
        for (const auto& [window, name] : windows) {
            const HWND shown = window;
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << name << " never came";
            EXPECT_EQ(x.TransientFor(XHand::Window(window)), screen) << name << " is not the trading screen's on the desktop";
        }
        // Those the screen covers, as the window manager stacks them.
        const auto behind = [&] {
            std::string names;
            for (const auto& [window, name] : windows)
                if (!x.StackedAbove(XHand::Window(window), screen)) names += std::string(" ") + name;
            return names;
        };
        EXPECT_TRUE(trader.WaitFor([&] { return behind().empty(); }, 10000)) << "behind the trading screen:" << behind();
        const HWND frame = trader.MainFrame();
        const auto keyboardInScreen = [&] { return hand.HasKeyboard(frame) && IsChild(frame, GetFocus()); };
        EXPECT_TRUE(trader.WaitFor(keyboardInScreen, 10000))
            << "the keyboard is not in the trading screen: the active window is " << x.ActiveWindow() << ", the keyboard in "
            << x.Focus() << " (the screen is " << screen << "), the terminal's in \"" << GetWindowText(GetFocus()) << "\" of \""
            << GetWindowText(GetAncestor(GetFocus(), GA_ROOT)) << "\"";
        // And once the terminal has done all it had to do, they are still above it, and
        // the keyboard still in the screen.
        trader.HandleQueued();
        EXPECT_EQ(behind(), "") << "behind the trading screen";
        EXPECT_TRUE(keyboardInScreen()) << "the keyboard left the trading screen for " << x.ActiveWindow();
        hand.Quit();
    }));
}

// At one scale.
using DesktopXLogIn = UnderEachWindowManager;

TEST_P(DesktopXLogIn, TheLoginsWindowsStayAboveTheTradingScreenWhichKeepsTheKeyboard) {
    Desk desk(WithWindowManager(GetParam()));
    TheLoginsWindowsStayAboveTheScreen(desk);
}

TEST(DesktopX, TheLoginsWindowsStayAboveTheTradingScreenAtTwiceTheScale) {
    Desk desk(WithWindowManager());
    desk.SetTerminalEnvironment("QT_SCALE_FACTOR", "2");
    TheLoginsWindowsStayAboveTheScreen(desk);
}

// A fill is announced while the trader types the next order by keys alone, under each
// window manager (xfwm4 too): the notice comes above the trading screen without the keyboard, every
// key goes on into the panel, and so do the keys typed after a pause of more than two
// seconds; a click on the notice gives it the keyboard, a click into the panel takes it
// back; Esc from the panel closes the notice and leaves the order as typed.
using DesktopXKeyboard = UnderEachWindowManager;

TEST_P(DesktopXKeyboard, AFillAnnouncedWhileAnOrderIsTypedAndAPauseTakeNoneOfTheKeys) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        HWND notice = trader.MessageWindow();
        const xcb_window_t screen = XHand::Window(trader.MainFrame());

        // A buy rests below the market.
        Trader::BrokerQuote q;
        std::string resting;
        ASSERT_TRUE(RestABuy(trader, hand, resting, q));

        // The next order by keys: 3 lots, Tab, the price.
        HWND volume = GetDlgItem(panel, kPanelVolume), price = GetDlgItem(panel, kPanelPrice);
        ASSERT_TRUE(hand.TypeInto(volume, "3"));
        hand.Press(XK_Tab);
        hand.Settle();
        ASSERT_EQ(GetFocus(), XHand::Edit(price)) << "Tab did not reach the price: the keyboard is in " << GetDlgCtrlID(GetFocus())
                                                 << " \"" << GetWindowText(GetFocus()) << "\" of " << GetDlgCtrlID(GetParent(GetFocus()));
        // The market comes down to the resting buy: it fills and the fill is announced,
        // while the trader types one price over the other until the notice is on the screen.
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", resting, Trader::PriceText(q.bid - 11 * q.tick, q.tick), "30",
                                              resting, "30"}),
                  "ok");
        const std::string prices[] = {Trader::PriceText(q.bid + 30 * q.tick, q.tick),
                                      Trader::PriceText(q.bid + 31 * q.tick, q.tick)};
        const auto noticeShown = [&] { return x.StackedAbove(XHand::Window(notice), screen); };
        int typed = 0;
        for (bool shown = false; !shown && typed < 100; ++typed) {
            shown = noticeShown();
            hand.TypeOver(prices[typed % 2]);
            ASSERT_TRUE(hand.Reads(price, prices[typed % 2])) << "a key went elsewhere";
        }
        ASSERT_TRUE(noticeShown()) << "no notice of the fill on the screen";
        EXPECT_EQ(Trader::Text(notice), "成交通知");
        EXPECT_EQ(x.ActiveWindow(), screen) << "the notice took the keyboard";

        // A pause longer than two seconds, and the trader types on.
        const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
        trader.WaitFor([&] { return std::chrono::steady_clock::now() > pause; }, 5000);
        hand.Press(XK_Tab, {XK_Shift_L});
        hand.TypeOver("5");
        EXPECT_TRUE(hand.Reads(volume, "5")) << "the keys after the pause went elsewhere";
        EXPECT_TRUE(hand.Reads(price, prices[(typed - 1) % 2])) << "the price typed before the pause is gone";
        EXPECT_EQ(x.ActiveWindow(), screen) << "the notice took the keyboard";

        // The notice is the trader's to reach: a click on it gives it the keyboard, and a
        // click into the price takes the keyboard back there.
        hand.Click(notice);
        EXPECT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(notice); }, 5000))
            << "a click on the notice did not give it the keyboard: the active window is " << x.ActiveWindow();
        EXPECT_TRUE(hand.TypeInto(price, prices[(typed - 1) % 2])) << "the keyboard did not come back to the price";

        // Esc from the panel closes the notice; the order stays as typed.
        hand.Press(XK_Escape);
        EXPECT_TRUE(trader.WaitFor([&] { return !x.StackedAbove(XHand::Window(notice), screen); }, 5000))
            << "Esc did not close the notice";
        EXPECT_TRUE(hand.Reads(volume, "5") && hand.Reads(price, prices[(typed - 1) % 2])) << "Esc changed the order";
        hand.Quit();
    }, GetParam()));
}

// The toolkit's own request for the activation of a window the trader closed at once
// (a confirmation answered with Enter) may come back to it after the window manager gave
// the keyboard back to the trading screen. The X server's keyboard stays on the screen,
// and so do the keys typed next, after a pause too.
TEST(DesktopX, TheWordOfAnActivationThatComesBackLateTakesNoneOfTheKeys) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        HWND volume = GetDlgItem(panel, kPanelVolume), price = GetDlgItem(panel, kPanelPrice);
        const xcb_window_t screen = XHand::Window(trader.MainFrame());
        ASSERT_TRUE(hand.TypeInto(volume, "3"));
        hand.Press(XK_Tab);
        hand.Settle();
        ASSERT_EQ(GetFocus(), XHand::Edit(price));

        // A window of the program's that is not on the screen (the notices' box).
        const HWND closed = trader.MessageWindow();
        ASSERT_FALSE(IsWindowVisible(closed));
        ASSERT_NE(XHand::Window(closed), 0u);
        SendActivationRequest(XHand::Window(closed));
        const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        trader.WaitFor([&] { return std::chrono::steady_clock::now() > pause; }, 5000);

        EXPECT_EQ(GetFocus(), XHand::Edit(price)) << "the keyboard left the price for " << GetDlgCtrlID(GetFocus());
        hand.TypeOver("6000");
        EXPECT_TRUE(hand.Reads(price, "6000")) << "the keys went elsewhere";
        hand.Press(XK_Tab, {XK_Shift_L});
        hand.TypeOver("5");
        EXPECT_TRUE(hand.Reads(volume, "5")) << "the keys went elsewhere";
        EXPECT_EQ(x.ActiveWindow(), screen);
        EXPECT_EQ(x.Focus(), screen);
        hand.Quit();
    }));
}

// Under every window manager but jwm, which keeps the broker's notice 通知, shown at the
// log-in before the trading screen, beneath the screen once that is shown.
INSTANTIATE_TEST_SUITE_P(, DesktopXLogIn,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4,
                                           WindowManager::I3, WindowManager::Metacity, WindowManager::Fvwm,
                                           WindowManager::Herbstluftwm, WindowManager::KwinX11),
                         NameOfParam);
INSTANTIATE_TEST_SUITE_P(, DesktopXKeyboard, OpenboxIcewmAndXfwm4(), NameOfParam);

}  // namespace
