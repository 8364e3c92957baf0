// Journeys of where the trader's keys and clicks go: a notice that comes while the trader
// types takes none of the keys, also when it comes from a second terminal of the same
// investor on the same desktop, and Esc from the panel closes it; Ctrl+Tab gives the
// keyboard to the next pane's list or panel; the depth ladder orders only at the book as it is; a gesture whose confirmation
// is refused leaves the order panel as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogTextBox.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "skin/list/ListImpl.h"
#include "views/ViewInstrument.h"
#include "views/ViewOrderParked.h"
#include "views/ViewQuoteDeep.h"
#include "views/ViewQuoteList.h"

namespace {

using namespace Journey;
using namespace Platform;

// A buy of one rb2705 at the price, sent from the order panel; whether it then rests at the
// exchange (status 3, nothing traded, one left).
bool RestABuy(Trader& trader, const std::string& price) {
    trader.OrderByPanel("rb2705", "买入", "开仓", 1, price);
    return trader.WaitFor([&] { return trader.AskDesk("Orders", {"000001"}).find(" 3 0 1 ") != std::string::npos; });
}

// The market comes down to a buy resting at `resting` (the best ask there, the bid a tick
// below), so the buy fills; the desk's answer ("ok").
std::string MarketComesDownTo(Trader& trader, const Trader::BrokerQuote& q, const std::string& resting) {
    return trader.AskDesk("SetQuote", {"rb2705", resting, Trader::PriceText(q.bid - 11 * q.tick, q.tick), "30",
                                       resting, "30"});
}

// The price of the broker's last order of the investor ("instrument status traded total
// price" a line).
double LastOrderPrice(Trader& trader) {
    std::istringstream lines(trader.AskDesk("Orders", {"000001"}));
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty()) last = line;
    std::istringstream fields(last);
    std::string instrument, status, traded, total;
    double price = NAN;
    fields >> instrument >> status >> traded >> total >> price;
    return price;
}

// What the standard order panel shows: instrument, the checked direction and offset (or
// the open/close preview), volume and price.
std::string PanelShows(HWND panel) {
    std::string shown = Trader::Text(GetWindow(GetDlgItem(panel, 3301), GW_CHILD));
    for (int id : {3310, 3311, 3312, 3313, 3314})
        if (IsDlgButtonChecked(panel, id) == BST_CHECKED && IsWindowVisible(GetDlgItem(panel, id)))
            shown += " " + Trader::Text(GetDlgItem(panel, id));
    if (IsWindowVisible(GetDlgItem(panel, CViewInsertOrderBase::IDC_PREVIEW)))
        shown += " " + Trader::Text(GetDlgItem(panel, CViewInsertOrderBase::IDC_PREVIEW));
    for (int id : {3302, 3303}) shown += " " + Trader::Text(GetWindow(GetDlgItem(panel, id), GW_CHILD));
    return shown;
}

// A trader who goes on typing an order while a notice comes: after the instrument and
// its Tab, F2 (sell), Tab, F3 (open), Tab, the volume 3, Tab and the price, one key after
// another with no rest between them. Until `announced` holds the trader goes on correcting the price (typing
// it over); once it holds, the price is typed over once more. True when it held.
bool TypeOnWhileANoticeComes(Trader& trader, const std::string& price, const std::function<bool()>& announced) {
    bool came = false;
    const auto key = [&](UINT vk, UINT mods = 0) {
        trader.Press(vk, mods);
        came = came || trader.WaitFor(announced, 100);
    };
    const auto typePrice = [&] {
        key(VK_HOME);
        key(VK_END, MOD_SHIFT);
        for (char digit : price) key(static_cast<UINT>(digit == '.' ? VK_DECIMAL : digit));
    };
    for (UINT vk : {VK_F2, VK_TAB, VK_F3, VK_TAB, UINT('3'), VK_TAB}) key(vk);
    typePrice();
    for (int again = 0; again < 200 && !came; ++again) typePrice();
    if (came) typePrice();
    return came;
}

// The keys the trader typed are all in the panel: the order sells 3 rb2705 to open at the price.
void ExpectTheTypedOrder(HWND panel, const std::string& price) {
    EXPECT_EQ(PanelShows(panel), "rb2705 卖出 开仓 3 " + price) << "the keys went elsewhere";
}

// A keyboard-first order: the trader types the instrument and goes on with Tab; a fill of
// an earlier order is announced meanwhile. None of the keys that follow go to the notice:
// the order on the panel is the one typed. Esc in the panel closes the notice, the
// keyboard stays in the panel's price, and the panel is as typed: the order sent is that
// one.
TEST(Input, AFillAnnouncedWhileTheTraderTypesTakesNoneOfTheKeys) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string resting = Trader::PriceText(q.bid - 10 * q.tick, q.tick);
        ASSERT_TRUE(RestABuy(trader, resting))
            << trader.AskDesk("Orders", {"000001"});

        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        HWND message = trader.MessageWindow();
        trader.TypeInto(GetDlgItem(panel, 3301), "rb2705");
        trader.Press(VK_TAB);
        // The market comes down to the resting order: it fills, and the fill is announced.
        ASSERT_EQ(MarketComesDownTo(trader, q, resting), "ok");
        const std::string price = Trader::PriceText(q.bid + 30 * q.tick, q.tick);
        ASSERT_TRUE(TypeOnWhileANoticeComes(trader, price, [&] { return trader.ShownMessage().rfind("成交通知", 0) == 0; }))
            << "no notice of the fill";
        ExpectTheTypedOrder(panel, price);
        EXPECT_NE(GetActiveWindow(), message) << "the notice took the keyboard while the trader typed";
        EXPECT_EQ(Trader::Text(message), "成交通知") << "one notice, no other";

        trader.Press(VK_ESCAPE);
        EXPECT_FALSE(IsWindowVisible(message)) << "Esc did not close the notice";
        EXPECT_TRUE(IsChild(GetDlgItem(panel, 3303), GetFocus())) << "the keyboard left the price";
        ExpectTheTypedOrder(panel, price);

        std::string confirmation;
        trader.ConfirmNext(&confirmation);
        trader.Press(VK_RETURN, MOD_CONTROL);
        ASSERT_TRUE(trader.WaitFor([&] { return !confirmation.empty(); })) << "no confirmation";
        EXPECT_NE(confirmation.find("开仓 卖 rb2705 3手"), std::string::npos) << confirmation;
        EXPECT_TRUE(trader.WaitFor([&] {
            return trader.AskDesk("Orders", {"000001"}).find("rb2705 3 0 3 " + price) != std::string::npos;
        })) << trader.AskDesk("Orders", {"000001"});
        trader.Quit();
    }));
}

// How many of the messages the terminal's message window holds have this title.
long CountMessages(Trader& trader, const std::string& title) {
    const std::vector<std::string> messages = trader.ReadMessages();
    return std::count_if(messages.begin(), messages.end(),
                         [&](const std::string& m) { return m.rfind(title + ":", 0) == 0; });
}

// The notices a log-in brings (the broker's 通知, the trading notices) are read and
// closed, as a trader does before turning to another terminal: back in the trading screen
// (a click into the quote table), each Esc closes the newest notice.
void CloseTheLogInsNotices(Trader& trader) {
    const HWND notices[] = {trader.App().m_pDlgTextBox->m_hWnd, trader.App().m_pDlgHTML->m_hWnd};
    const auto shown = [&] { return std::count_if(std::begin(notices), std::end(notices), IsWindowVisible); };
    ASSERT_TRUE(trader.WaitFor([&] { return shown() == 2; }, 10000)) << "no notices at the log-in";
    trader.Click(trader.App().m_pViewQuoteList->List().m_hWnd);
    trader.Press(VK_ESCAPE);
    EXPECT_EQ(shown(), 1) << "Esc in the trading screen closed no notice, or more than the newest";
    trader.Press(VK_ESCAPE);
    EXPECT_EQ(shown(), 0) << "Esc in the trading screen left a notice open";
}

// The same investor at two terminals on one desktop, logged in one after the other: an
// order of the first fills while the trader types an order in the second. Each terminal
// shows the fill's notice once, and no notice takes the keys typed in the second
// terminal, nor does the first terminal take the desktop's keyboard.
TEST(Input, TheSameInvestorAtTwoTerminalsEachShowsTheNoticeOnceAndKeepsTheKeys) {
    Desk desk;
    const auto noted = [](Trader& trader, const std::string& what) {
        return trader.WaitFor([&] { return trader.AskDesk("Recall", {what}) == "yes"; }, 60000);
    };
    const auto note = [](Trader& trader, const std::string& what) { trader.AskDesk("Note", {what, "yes"}); };
    const std::function<void(Trader&)> first = [&](Trader& trader) {
        trader.LogIn();
        CloseTheLogInsNotices(trader);
        note(trader, "first logged in");
        ASSERT_TRUE(noted(trader, "second logged in"));
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string resting = Trader::PriceText(q.bid - 10 * q.tick, q.tick);
        ASSERT_TRUE(RestABuy(trader, resting));
        note(trader, "order rests");
        ASSERT_TRUE(noted(trader, "second types"));
        ASSERT_EQ(MarketComesDownTo(trader, q, resting), "ok");
        EXPECT_TRUE(trader.WaitForMessage("成交通知")) << "no notice of the fill";
        note(trader, "filled");
        ASSERT_TRUE(noted(trader, "second done"));
        EXPECT_EQ(CountMessages(trader, "成交通知"), 1);
        trader.Quit();
    };
    const std::function<void(Trader&)> second = [&](Trader& trader) {
        ASSERT_TRUE(noted(trader, "first logged in"));
        trader.LogIn();
        CloseTheLogInsNotices(trader);
        note(trader, "second logged in");
        ASSERT_TRUE(noted(trader, "order rests"));
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string price = Trader::PriceText(q.bid + 30 * q.tick, q.tick);
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        trader.TypeInto(GetDlgItem(panel, 3301), "rb2705");
        trader.Press(VK_TAB);
        note(trader, "second types");
        EXPECT_TRUE(TypeOnWhileANoticeComes(trader, price, [&] { return trader.ShownMessage().rfind("成交通知", 0) == 0; }))
            << "the account's fill is not announced here";
        ExpectTheTypedOrder(panel, price);
        EXPECT_EQ(GetAncestor(GetFocus(), GA_ROOT), trader.MainFrame()) << "the keyboard left the trading screen";
        EXPECT_EQ(CountMessages(trader, "成交通知"), 1);
        note(trader, "second done");
        trader.Quit();
    };
    EXPECT_TRUE(desk.RunTerminals({first, second}));
}

// The trader sets a condition for an order while an earlier order fills: the fill's notice
// waits until the dialog is done, so it neither covers the dialog's price field nor takes
// the keys typed there; then it is shown.
TEST(Input, AClickIntoTheConditionsPriceFieldTypesThereWhileAFillIsAnnounced) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string resting = Trader::PriceText(q.bid - 10 * q.tick, q.tick);
        ASSERT_TRUE(RestABuy(trader, resting));

        HWND panel = trader.FillOrderPanel("rb2705", "卖出", "开仓", 2, Trader::PriceText(q.bid - 30 * q.tick, q.tick));
        const std::string trigger = Trader::PriceText(q.bid - 30 * q.tick, q.tick);
        trader.WhenDialog([&](HWND dialog) {
            trader.ClickButton(dialog, "条件(本地)，当行情满足以下条件时");
            trader.ChooseInCombo(GetDlgItem(dialog, CDialogOrderCondition::IDC_COMPARE), "≤");
            // Meanwhile the market comes down to the resting order, which fills.
            EXPECT_EQ(MarketComesDownTo(trader, q, resting), "ok");
            EXPECT_TRUE(trader.WaitFor([&] { return trader.AskDesk("TradeCount", {"000001"}) == "1"; }));
            // The fill's notice has reached the terminal, and waits.
            const auto& queue = trader.App().m_pDlgMessageBox->Queue();
            EXPECT_TRUE(trader.WaitFor([&] { return !queue.empty() && queue.back().title == "成交通知"; }))
                << "the fill was never announced";
            EXPECT_EQ(trader.ShownMessage(), "") << "a notice over the dialog";
            trader.TypeInto(GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER), trigger);
            EXPECT_EQ(Trader::Text(GetWindow(GetDlgItem(dialog, CDialogOrderCondition::IDC_TRIGGER), GW_CHILD)), trigger);
            trader.ClickButton(dialog, "确定");
        });
        trader.ClickButton(panel, "预埋/条件");
        auto& kept = trader.App().m_pViewOrderParked->List();
        ASSERT_TRUE(trader.WaitFor([&] { return kept.GetItemCount() == 1; }, 5000)) << "no kept order";
        EXPECT_EQ(Trader::Cell(kept, 0, "触发条件"), "当最新价≤" + trigger + "时发出");
        // Now the notice shows.
        EXPECT_TRUE(trader.WaitForMessage("成交通知", 5000)) << "the fill was never announced";
        trader.Quit();
    }));
}

// A window of the program takes the keyboard at the moment the trader clicks into the order
// panel: the desktop gave the trading screen the keyboard for the click, and the program,
// not yet aware of the press, activates the fill's notice (which the trader had clicked
// before). The click wins, as it does on the desktop: the keyboard is in the field clicked.
TEST(Input, AClickIntoThePanelWinsOverANoticeTakingTheKeyboardAtThatMoment) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string resting = Trader::PriceText(q.bid - 10 * q.tick, q.tick);
        ASSERT_TRUE(RestABuy(trader, resting));
        ASSERT_EQ(MarketComesDownTo(trader, q, resting), "ok");
        HWND message = trader.MessageWindow();
        ASSERT_TRUE(trader.WaitForMessage("成交通知")) << "no notice of the fill";
        trader.Click(message);
        ASSERT_EQ(GetActiveWindow(), message) << "a click on the notice did not give it the keyboard";
        // The trader goes back to the panel; the notice stays on the screen.
        HWND frame = trader.MainFrame();
        HWND panel = trader.App().m_pViewOrderStand->m_hWnd;
        HWND volume = GetDlgItem(panel, 3302), price = GetDlgItem(panel, 3303);
        trader.Click(volume);
        ASSERT_TRUE(trader.WaitFor([&] { return IsChild(volume, GetFocus()); }, 5000));
        ASSERT_TRUE(IsWindowVisible(message));

        Testing::PostMouse(price, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        Testing::PostMouse(price, WM_LBUTTONUP, 5, 5, 0);
        SetActiveWindow(message);  // before the program heard of the press
        trader.HandleQueued();
        trader.Wait(300);
        EXPECT_EQ(Testing::DesktopKeyboardWindow(), frame) << "the notice kept the desktop's keyboard after the click";
        EXPECT_EQ(GetActiveWindow(), frame) << "the notice stayed active after the click";
        EXPECT_TRUE(IsChild(price, GetFocus())) << "the keyboard is not in the price clicked";
        trader.Quit();
    }));
}

// From the quote table, Ctrl+Tab goes from pane to pane; at each the keyboard is in the
// pane's list or panel, so in the instrument list the arrow keys move at once.
TEST(Input, CtrlTabGivesTheKeyboardToThePanesListOrPanel) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        auto& quotes = trader.App().m_pViewQuoteList->List();
        const RECT cell = Trader::CellRect(quotes, 0, "合约");
        trader.ClickAt(quotes.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        auto& instruments = trader.App().m_pViewInstrument->List();
        const HWND instrumentPane = trader.App().PaneWindow("合约列表");
        for (int step = 0; step < 15 && !IsChild(instrumentPane, GetFocus()); ++step) {
            trader.Press(VK_TAB, MOD_CONTROL);
            // The pane holding the keyboard now; where it has a control that takes keys
            // (a list, an order panel's field), the keyboard is there.
            const HWND focus = GetFocus();
            HWND pane = 0;
            for (const std::string& name : {"报价表", "报价块", "持仓", "未成交单", "所有委托单", "成交记录", "预埋单",
                                            "标准下单板", "资金账户", "状态栏", "合约列表"}) {
                const HWND view = trader.App().PaneWindow(name);
                if (view && (view == focus || IsChild(view, focus))) pane = view;
            }
            ASSERT_NE(pane, 0) << "Ctrl+Tab left the keyboard outside the panes";
            if (GetNextDlgTabItem(pane, 0, FALSE)) {
                EXPECT_NE(focus, pane) << "the keyboard is on the pane's own window, where no key works";
            }
        }
        ASSERT_TRUE(IsChild(instrumentPane, GetFocus())) << "Ctrl+Tab never reached the instrument list";
        EXPECT_EQ(GetFocus(), instruments.m_hWnd);
        std::vector<int> before, after;
        instruments.GetSelectedIndexes(before);
        trader.Press(VK_DOWN);
        trader.Press(VK_DOWN);
        instruments.GetSelectedIndexes(after);
        ASSERT_EQ(after.size(), 1u) << "the arrow keys select no row";
        EXPECT_EQ(after[0], (before.empty() ? -1 : before[0]) + 2) << "the arrow keys did not move in the list";
        trader.Quit();
    }));
}

// The market jumps up twenty ticks and comes back: the ladder shows the book as it is now,
// without the ask the market left behind, and a double click where that level used to be
// drawn buys at the ask of the moment.
TEST(Input, TheDepthLadderShowsAndOrdersOnlyTheBookAsItIs) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.ChooseMenu({"选项", "显示多档行情"});
        CViewQuoteDeep& ladder = *trader.App().m_pViewQuoteDeep;
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(ladder.m_hWnd); }, 5000)) << "no depth ladder";
        // rb2705 becomes the current instrument with a click on its row.
        auto& quotes = trader.App().m_pViewQuoteList->List();
        const int row = Trader::FindRow(quotes, "合约", "rb2705");
        ASSERT_GE(row, 0);
        const RECT cell = Trader::CellRect(quotes, row, "合约");
        trader.ClickAt(quotes.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);

        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const double high = q.ask + 20 * q.tick;
        auto askShown = [&] {
            for (const auto& shown : ladder.GetShownRows())
                if (shown.label == "卖①") return std::atof(shown.price.c_str());
            return 0.0;
        };
        auto price = [&](double p) { return Trader::PriceText(p, q.tick); };
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", price(high), price(high - q.tick), "30", price(high), "30"}), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return askShown() > high - 5 * q.tick; }, 10000)) << "the ladder did not follow";
        ASSERT_EQ(trader.AskDesk("SetQuote", {"rb2705", price(q.last), price(q.bid), "30", price(q.ask), "30"}), "ok");
        ASSERT_TRUE(trader.WaitFor([&] { return askShown() < high - 10 * q.tick; }, 10000)) << "the ladder did not follow";
        trader.Picture(ladder.m_hWnd, "ladder");

        // One level a side, the book as it is: the ask of twenty ticks up is gone.
        std::vector<std::string> labels;
        for (const auto& shown : ladder.GetShownRows()) {
            labels.push_back(shown.label);
            EXPECT_LT(std::atof(shown.price.c_str()), high - 10 * q.tick) << shown.label << " " << shown.price;
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"卖①", "买①"}));

        // A double click in the ask half, above the best ask, where an earlier ladder drew
        // the level the market left: a buy at the ask of the moment.
        RECT client{};
        GetClientRect(ladder.m_hWnd, &client);
        const double ask = askShown();
        std::string confirmation;
        trader.ConfirmNext(&confirmation);
        trader.DoubleClickAt(ladder.m_hWnd, client.right / 4, client.bottom / 3);
        ASSERT_TRUE(trader.WaitFor([&] { return !confirmation.empty(); })) << "no confirmation";
        EXPECT_NE(confirmation.find("买"), std::string::npos) << confirmation;
        ASSERT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Orders", {"000001"}).empty(); })) << "no order";
        const double sent = LastOrderPrice(trader);
        EXPECT_LT(sent, high - 10 * q.tick) << "an order at a level the market left";
        EXPECT_LE(std::fabs(sent - ask), 3 * q.tick) << "the ladder showed " << ask << ", the order went at " << sent;
        trader.Quit();
    }));
}

// The trader has an order ready on the panel and double-clicks a quote of another
// instrument by mistake: the first click of the double click fills the panel, the double
// click asks to confirm, and Esc there leaves the panel as the trader had it.
TEST(Input, EscOnAGesturesConfirmationLeavesThePanelAsItWas) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        const Trader::BrokerQuote q = trader.Quote("rb2705");
        const std::string price = Trader::PriceText(q.bid - 30 * q.tick, q.tick);
        HWND panel = trader.FillOrderPanel("rb2705", "卖出", "开仓", 3, price);
        const std::string ready = PanelShows(panel);
        EXPECT_EQ(ready, "rb2705 卖出 开仓 3 " + price);

        auto& quotes = trader.App().m_pViewQuoteList->List();
        const int row = Trader::FindRow(quotes, "合约", "cu2705");
        ASSERT_GE(row, 0);
        const RECT cell = Trader::CellRect(quotes, row, "卖价");
        std::string asked;
        HWND question = 0;
        trader.WhenDialog([&](HWND dialog) {
            asked = Trader::Text(dialog);
            question = dialog;
            trader.Press(VK_ESCAPE);
        });
        trader.DoubleClickAt(quotes.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        ASSERT_TRUE(trader.WaitFor([&] { return !asked.empty(); })) << "no confirmation";
        EXPECT_NE(asked.find("cu2705"), std::string::npos) << asked;
        ASSERT_TRUE(trader.WaitFor([&] { return !IsWindow(question) || !IsWindowVisible(question); }))
            << "Esc did not end the confirmation";
        EXPECT_EQ(PanelShows(panel), ready);
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}), "") << "an order went out";

        // The panel's order is still the one the trader prepared.
        std::string confirmation;
        trader.ConfirmNext(&confirmation);
        trader.ClickButton(panel, "下单");
        ASSERT_TRUE(trader.WaitFor([&] { return !confirmation.empty(); })) << "no confirmation";
        EXPECT_NE(confirmation.find("卖 rb2705 3手"), std::string::npos) << confirmation;
        EXPECT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Orders", {"000001"}).empty(); }));
        EXPECT_EQ(trader.AskDesk("Orders", {"000001"}).substr(0, 7), "rb2705 ");
        trader.Quit();
    }));
}

}  // namespace
