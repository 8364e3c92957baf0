// Journeys of the trading screen minimised and brought back, worked only through the X
// server: with the notices of the log-in open and the keyboard in the amount of 银期转账,
// the trading screen minimised ten times and brought back from the task bar or by a second
// start of the program leaves every window where it was, and each time the keyboard comes
// back to 银期转账, where what the trader types next lands. The command bar and the account
// banner, drawn once and left as they are, are shown again each time, in the trading
// screen's window and on the screen (under metacity, which composites, what it paints).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/CommandBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogTextBox.h"
#include "dialogs/DialogTransferMoney.h"
#include "platform/ui/Window.h"
#include "views/ViewBanner.h"

namespace {

using namespace Journey;
using namespace Platform;

using DesktopXRestore = UnderEachWindowManager;

// A part of the trading screen that the program draws once and then leaves as it is, and
// how many colours it showed, in the screen's window and on the screen, as first drawn.
struct StillPart {
    std::string name;
    HWND window;
    std::size_t inWindow = 0, onScreen = 0;
};

// Where the part lies in the X window of the trading screen (its own pixels).
XDesktop::Area PartIn(HWND frame, HWND part) {
    RECT outer{}, inner{};
    GetWindowRect(frame, &outer);
    GetWindowRect(part, &inner);
    return XDesktop::Area{inner.left - outer.left, inner.top - outer.top, inner.right - inner.left, inner.bottom - inner.top};
}

// How many colours the part shows: in the screen's window, or on the screen.
std::size_t ColoursOf(XDesktop& x, HWND frame, const StillPart& part, bool onScreen) {
    XDesktop::Area area = PartIn(frame, part.window);
    if (!onScreen) return x.ColoursIn(XHand::Window(frame), area);
    if (!x.ToScreen(XHand::Window(frame), area.x, area.y, area.x, area.y)) return 0;
    return x.ColoursOnScreen(area);
}

// The parts shown as one colour (the black the X server fills a window shown again with,
// until the program draws it) where they showed several as first drawn.
std::string ShownBlank(XDesktop& x, HWND frame, const std::vector<StillPart>& parts) {
    std::string out;
    for (const StillPart& part : parts) {
        if (ColoursOf(x, frame, part, false) <= 1 && part.inWindow > 1) out += " " + part.name + " in its window";
        if (ColoursOf(x, frame, part, true) <= 1 && part.onScreen > 1) out += " " + part.name + " on the screen";
    }
    return out;
}

// Every window manager that minimises (i3 does not). The trading screen maximised, as it
// first shows; 通知 and 交易通知 left open, 银期转账 opened over them. The window manager
// minimises the trading screen with the windows it owns (the program takes them along
// where it does not), and a moment later the trader brings it back, from the task bar or
// by starting the program again (which finds it running).
TEST_P(DesktopXRestore, TenMinimisesMoveNoWindowAndTheKeyboardComesBackWhereItWas) {
    Desk desk(WithWindowManager(GetParam()));
    GuideFinished(desk);
    // The program beside the shipped files, as installed: a second start finds the first.
    std::filesystem::copy_file(VX_TERMINAL_PROGRAM, desk.ProgramFolder() + "/vxterminal");
    const bool ran = desk.RunTerminal([&](Trader& trader) {
        XHand hand(trader);
        hand.LogIn();
        XDesktop& x = hand.X();
        CVxManager& app = trader.App();
        const HWND frame = trader.MainFrame(), transfer = app.m_pDlgTransferMoney->m_hWnd;
        const xcb_window_t screen = XHand::Window(frame);
        const std::vector<std::pair<HWND, std::string>> windows = {{frame, "the trading screen"},
                                                                   {app.m_pDlgTextBox->m_hWnd, "通知"},
                                                                   {app.m_pDlgHTML->m_hWnd, "交易通知"},
                                                                   {transfer, "银期转账"}};
        for (std::size_t i = 0; i + 1 < windows.size(); ++i) {
            const HWND shown = windows[i].first;
            ASSERT_TRUE(trader.WaitFor([&] { return Testing::ShownByDesktop(shown); }, 20000)) << windows[i].second << " never came";
        }
        ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(frame); }, 10000)) << "the trading screen has no keyboard";
        ASSERT_TRUE(OpenTheTransferAtItsAmount(trader, hand));
        const HWND amount = GetDlgItem(transfer, kTransferAmount);
        trader.Wait(500);  // the window manager has placed them
        std::vector<XDesktop::Area> places;
        for (const auto& entry : windows) places.push_back(FramedAt(x, entry.first));
        std::vector<StillPart> still = {{"the command bar", app.m_pMainFrame->GetCommandBar().m_hWnd},
                                        {"the account banner", app.m_pViewBanner->m_hWnd}};
        for (StillPart& part : still) {
            part.inWindow = ColoursOf(x, frame, part, false);
            part.onScreen = ColoursOf(x, frame, part, true);
            ASSERT_GT(part.inWindow, 1u) << part.name << " is not drawn at " << PartIn(frame, part.window).Text();
        }
        const auto moved = [&] {
            std::string out;
            for (std::size_t i = 0; i < windows.size(); ++i) {
                const XDesktop::Area now = FramedAt(x, windows[i].first);
                if (!(now == places[i])) out += " " + windows[i].second + " from " + places[i].Text() + " to " + now.Text();
            }
            return out;
        };
        for (int round = 1; round <= 10; ++round) {
            SCOPED_TRACE("minimise " + std::to_string(round));
            x.Iconify(screen);
            ASSERT_TRUE(trader.WaitFor([&] { return x.WmState(screen) == 3 && !x.Viewable(screen); }, 10000))
                << "the window manager did not minimise the trading screen";
            // A moment passes before the trader's hand is back: the program hears of the
            // minimise the X server has told it.
            trader.Wait(300);
            if (round % 2 == 0) {
                const Desk::CommandOutput second = desk.StartAgain(60);
                EXPECT_EQ(second.status, 0) << "the second start did not give way: " << second.text;
            } else {
                x.ActivateFromTaskBar(screen);
            }
            ASSERT_TRUE(trader.WaitFor([&] { return x.Viewable(screen) && x.Viewable(XHand::Window(transfer)); }, 10000))
                << "the trading screen did not come back with 银期转账";
            EXPECT_TRUE(trader.WaitFor([&] { return moved().empty(); }, 5000)) << "moved:" << moved();
            // Not drawn again, a part stays black until the next restore: the wait is for a
            // loaded program to draw the window shown again.
            EXPECT_TRUE(trader.WaitFor([&] { return ShownBlank(x, frame, still).empty(); }, 10000))
                << "shown blank after the restore:" << ShownBlank(x, frame, still);
            // The trader types once the window manager and the program are done with the
            // windows brought back: jwm passes the keyboard through 银期转账 first and the
            // trading screen last as it shows them, and the program gives it back once it
            // hears of that. Asserted: keys typed elsewhere would act in another window.
            hand.AwaitDesktop();
            ASSERT_TRUE(trader.WaitFor([&] { return hand.HasKeyboard(transfer); }, 10000))
                << "银期转账 did not get the keyboard back: the active window is " << x.ActiveWindow() << ", the keyboard in "
                << x.Focus() << " (银期转账 is " << XHand::Window(transfer) << ", the screen " << screen << ")";
            const std::string typed = std::to_string(round) + "00";
            hand.TypeOver(typed);
            ASSERT_TRUE(hand.Reads(amount, typed)) << "the keys typed after the restore went elsewhere";
        }
        // Done with 银期转账 (fvwm keeps the keyboard in a window the trading screen owns
        // when its title bar is clicked).
        hand.Press(XK_Escape);
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(transfer); }, 5000)) << "Esc did not close 银期转账";
        hand.Quit();
    });
    EXPECT_TRUE(ran) << "the terminal session failed";
}

INSTANTIATE_TEST_SUITE_P(, DesktopXRestore,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Icewm, WindowManager::Xfwm4,
                                           WindowManager::Metacity, WindowManager::Fvwm, WindowManager::Herbstluftwm,
                                           WindowManager::KwinX11, WindowManager::Jwm),
                         NameOfParam);

}  // namespace
