// Journeys on a desktop with a window manager (openbox), worked only through the X server,
// on the keys a trader types fast into fields whose lists drop down while they type: every
// key typed into the order panel's instrument field lands in it, in order, whether the list
// of instruments or products opens, stays or closes meanwhile (a code typed over the same
// code, Backspace and then letters, a click into the field and the code typed at once);
// and Esc closes 设置触发条件 every time: as soon as the dialog is in front, with a condition
// typed, at once after a click on the trading screen, with the panel's list of products open.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Desk.h"
#include "TestSupport.h"
#include "Trader.h"
#include "XDesktop.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Window.h"

namespace {

using namespace Journey;
using namespace Platform;

// The keys of a round, sent one after the other without waiting for the terminal, and the
// text the field then reads.
struct Typing {
    const char* what;
    std::function<void(XHand&)> keys;
    const char* reads;
};

TEST(DesktopXField, EveryKeyTypedFastIntoTheInstrumentFieldLandsInOrderWhateverItsListDoes) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        XDesktop& x = hand.X();
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        HWND field = GetDlgItem(panel, kPanelInstrument);
        const xcb_window_t screen = XHand::Window(trader.MainFrame());
        ASSERT_TRUE(hand.TypeInto(field, "rb2705"));

        const Typing rounds[] = {
            {"the code typed over the same code", [](XHand& h) { h.TypeOver("rb2705"); }, "rb2705"},
            {"Backspace at the end, then the digits again",
             [](XHand& h) {
                 h.Press(XK_End);
                 h.Press(XK_BackSpace);
                 h.Press(XK_BackSpace);
                 h.X().Type("05");
             },
             "rb2705"},
            {"Backspace over the whole code, then the code",
             [](XHand& h) {
                 h.Press(XK_Home);
                 h.Press(XK_End, {XK_Shift_L});
                 h.Press(XK_BackSpace);
                 h.X().Type("rb2705");
             },
             "rb2705"},
            {"letters, Backspace, letters",
             [](XHand& h) {
                 h.TypeOver("rc");
                 h.Press(XK_BackSpace);
                 h.X().Type("b2705");
             },
             "rb2705"},
            {"another code typed over the code", [](XHand& h) { h.TypeOver("cu2706"); }, "cu2706"},
            {"the code typed over that one", [](XHand& h) { h.TypeOver("rb2705"); }, "rb2705"},
        };
        // The lists open and close at other moments in every round; a few rounds give the
        // window manager its chance to take the keys at each of them.
        for (int round = 0; round < 5; ++round) {
            for (const Typing& typing : rounds) {
                typing.keys(hand);
                EXPECT_TRUE(hand.Reads(field, typing.reads)) << typing.what << " (round " << round + 1 << ")";
                EXPECT_EQ(x.Focus(), screen) << "the keyboard left the trading screen: " << typing.what;
            }
            // A click into the field (which opens the product list) and the code at once.
            EXPECT_TRUE(hand.TypeInto(field, round % 2 ? "rb2705" : "cu2706")) << "a click and the code (round " << round + 1 << ")";
        }
        hand.Quit();
    }));
}

// How the trader comes to press Esc in 设置触发条件.
enum class BeforeEsc { Nothing, ConditionTyped, ScreenClicked, ProductListOpen };

TEST(DesktopXField, EscClosesTheConditionDialogEveryTime) {
    EXPECT_TRUE(RunLoggedInOnDesktop([](Trader& trader, XHand& hand) {
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        ASSERT_TRUE(hand.TypeInto(GetDlgItem(panel, kPanelInstrument), "rb2705"));
        hand.Press(XK_Return);
        const std::pair<BeforeEsc, const char*> ways[] = {
            {BeforeEsc::Nothing, "as soon as the dialog is in front"},
            {BeforeEsc::ConditionTyped, "with 条件 chosen and a trigger price typed"},
            {BeforeEsc::ScreenClicked, "at once after a click on the trading screen"},
            {BeforeEsc::ProductListOpen, "with the panel's list of products open behind the dialog"},
        };
        // An Esc lost at once after a click on the screen showed in about one press in 40.
        for (int round = 0; round < 8; ++round) {
            for (const auto& [way, what] : ways) {
                const BeforeEsc before = way;
                HWND conditionDialog = 0;
                trader.WhenDialog([&](HWND dialog) {
                    conditionDialog = dialog;
                    ASSERT_TRUE(trader.WaitFor([&] { return InFront(hand, dialog, trader.MainFrame()); }, 10000))
                        << "设置触发条件 did not open in front with the keyboard";
                    if (before == BeforeEsc::ConditionTyped) {
                        hand.Click(GetDlgItem(dialog, CDialogOrderCondition::IDC_CONDITION));
                        HWND trigger = GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER);
                        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(trigger) != FALSE; }, 5000)) << "no trigger price";
                        ASSERT_TRUE(hand.TypeInto(trigger, "4000"));
                    } else if (before == BeforeEsc::ScreenClicked) {
                        RECT rc{};
                        GetClientRect(trader.MainFrame(), &rc);
                        hand.Click(trader.MainFrame(), POINT{rc.right / 8, rc.bottom / 2});
                    }
                    // Giving the condition up is confirmed.
                    hand.AnswerNextBox("是(Y)");
                    hand.Press(XK_Escape);
                });
                if (before == BeforeEsc::ProductListOpen) {
                    // A click into the instrument field opens the list of products.
                    CControlInstrumentInput& input = trader.App().m_pViewOrderStand->InstrumentInput();
                    hand.Click(input.GetEditWindow());
                    ASSERT_TRUE(trader.WaitFor(
                        [&] { return IsWindowVisible(input.GetSoftKeyboard().m_hWnd) && !input.IsMatchList(); }, 5000))
                        << "a click into the instrument field did not open the list of products";
                }
                hand.ClickButton(panel, "预埋/条件");
                ASSERT_TRUE(trader.WaitFor([&] { return conditionDialog != 0; }, 10000)) << "设置触发条件 did not open";
                ASSERT_TRUE(trader.WaitFor([&] { return !IsWindowVisible(conditionDialog); }, 5000))
                    << "Esc " << what << " left 设置触发条件 open (round " << round + 1 << ")";
            }
        }
        hand.Quit();
    }));
}

}  // namespace
