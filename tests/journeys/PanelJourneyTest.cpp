// Journeys of the horizontal and vertical order panels: shown from the options after the
// standard panel, each takes the current instrument over with its volume and price, and
// each works in the width its pane gives it (the horizontal bar scrolls to its order
// button, which then sends the order; the vertical bar fits its fields and buttons); the
// horizontal bar left the current tab keeps the layout through a restart, and either bar
// the current tab of its pane leaves every tab of that pane where it was shown, through a
// restart and through a kill -9; every figure of
// the three panels, the day's counters and the volume multiple among them, reads whole
// where it is shown, docked and popped out, at one and at one and a half times the scale.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Desk.h"
#include "PanelFigures.h"
#include "Trader.h"
#include "XHand.h"
#include "app/shell/VxManager.h"
#include "options/DialogOption.h"
#include "options/OptionDisplay.h"
#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "orderentry/ViewInsertOrderHorizon.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "orderentry/ViewInsertOrderVertical.h"
#include "platform/ui/Window.h"
#include "skin/SkinBmpBtn.h"
#include "skin/list/ListImpl.h"

namespace {

using namespace Journey;
using namespace Platform;

// Ticks "是否显示" of the panes in the options' display page and confirms.
void ShowPanes(Trader& trader, const std::vector<std::string>& panes) {
    HWND options = trader.OpenOptions({"显示", "常规"});
    auto* page = dynamic_cast<Option::COptionDisplay*>(trader.App().m_pDlgOption->GetCurrentPage());
    ASSERT_NE(page, nullptr) << "the display page did not show";
    auto& list = page->GetList();
    for (const std::string& name : panes) {
        const int row = Trader::FindRow(list, "板块名称", name);
        ASSERT_GE(row, 0) << name;
        const RECT cell = Trader::CellRect(list, row, "是否显示");
        trader.ClickAt(list.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }
    trader.ClickButton(options, "确定");
}

// The shown controls of a panel that do not lie wholly inside its client area, and the
// buttons whose caption does not stand on one line of them.
std::string Overflowing(HWND panel) {
    RECT client{};
    GetClientRect(panel, &client);
    std::string out;
    for (HWND child : GetChildWindows(panel)) {
        if (!(GetWindowStyle(child) & WS_VISIBLE)) continue;
        const RECT rc = WindowRectIn(child, panel);
        const std::string name = std::to_string(GetDlgCtrlID(child)) + " \"" + GetWindowText(child) + "\"";
        if (rc.left < 0 || rc.right > client.right) out += " " + name + " outside";
        const int id = GetDlgCtrlID(child);
        const bool button = id == CViewInsertOrderBase::IDC_ORDER || id == CViewInsertOrderBase::IDC_CLEAR ||
                            id == CViewInsertOrderBase::IDC_PARKED;
        if (button && Skin::PushCaptionWidth(child, GetWindowText(child)) > rc.right - rc.left)
            out += " " + name + " caption too wide";
    }
    return out;
}

TEST(Panels, TheBarsShowTheCurrentInstrumentAndWorkInTheWidthOfTheirPane) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        CVxManager& app = trader.App();
        const std::string current = app.m_pViewOrderStand->InstrumentInput().GetInstrumentID().ToString();
        ASSERT_FALSE(current.empty()) << "the standard panel shows no instrument";
        ShowPanes(trader, {"横条下单板", "竖条下单板"});

        // The vertical bar: the same instrument, every control inside the pane's width and
        // every button wide enough for its caption.
        trader.ShowPane("竖条下单板");
        CViewInsertOrderVertical& column = *app.m_pViewOrderVertical;
        EXPECT_EQ(column.InstrumentInput().GetInstrumentID().ToString(), current);
        EXPECT_EQ(Overflowing(column.m_hWnd), "");
        trader.Picture(trader.MainFrame(), "vertical");

        // The horizontal bar, another tab beside the standard panel: the same instrument, with a
        // volume and a price to order at.
        trader.ShowPane("横条下单板");
        CViewInsertOrderHorizon& bar = *app.m_pViewOrderHorizon;
        EXPECT_EQ(bar.InstrumentInput().GetInstrumentID().ToString(), current);
        EXPECT_TRUE(trader.WaitFor([&] { return bar.PriceInput().GetPrice().IsValid(); }, 5000)) << "no price";
        EXPECT_GT(bar.VolumeInput().GetVolume().value, 0) << "no volume";
        trader.Picture(trader.MainFrame(), "horizontal");
        // Narrower than its row, it scrolls: walking right along the row brings 下单 into view.
        HWND order = GetDlgItem(bar.m_hWnd, CViewInsertOrderBase::IDC_ORDER);
        RECT client{};
        GetClientRect(bar.m_hWnd, &client);
        trader.Click(GetDlgItem(bar.m_hWnd, 3801));
        for (int step = 0; step < 5 && GetFocus() != order; ++step) trader.Press(VK_RIGHT);
        ASSERT_EQ(GetFocus(), order) << "the walk did not reach 下单";
        const RECT shown = WindowRectIn(order, bar.m_hWnd);
        EXPECT_GE(shown.left, 0);
        EXPECT_LE(shown.right, client.right) << "下单 has the focus but is out of view";
        trader.Picture(bar.m_hWnd, "horizontal-scrolled");
        std::string confirmation;
        trader.ConfirmNext(&confirmation);
        trader.Click(order);
        ASSERT_TRUE(trader.WaitFor([&] { return !confirmation.empty(); })) << "no confirmation";
        EXPECT_NE(confirmation.find(current), std::string::npos) << confirmation;
        EXPECT_TRUE(trader.WaitFor([&] { return !trader.AskDesk("Orders", {"000001"}).empty(); }))
            << "the broker has no order";
        trader.Quit();
    }));
}

// The horizontal bar shown and left the current tab of its pane: the next start lays every
// pane out where it was left, the quote table and the lists above as tall as they were.
TEST(Panels, ARestartWithTheHorizontalBarTheCurrentTabKeepsTheLayoutAsItWasLeft) {
    Desk desk;
    // Where each pane lay in the trading screen, by view.
    const auto places = [](Trader& trader) {
        CVxManager& app = trader.App();
        std::string out;
        for (const auto& [name, view] : std::vector<std::pair<std::string, HWND>>{
                 {"报价表", app.m_pViewQuoteList->m_hWnd}, {"持仓", app.m_pViewPosition->m_hWnd},
                 {"横条下单板", app.m_pViewOrderHorizon->m_hWnd}}) {
            const RECT rc = WindowRectIn(view, trader.MainFrame());
            out += name + " " + std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.right - rc.left) +
                   "x" + std::to_string(rc.bottom - rc.top) + "; ";
        }
        return out;
    };
    // Each session runs in a process of its own: the first leaves its places in a file.
    const std::string noted = desk.UserFile("places-left.txt");
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ShowPanes(trader, {"横条下单板"});
        trader.ShowPane("横条下单板");
        trader.Wait(500);
        EXPECT_TRUE(WriteFileAtomic(noted, places(trader)));
        trader.Quit();
    }));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        trader.Wait(500);
        EXPECT_TRUE(IsWindowVisible(trader.App().m_pViewOrderHorizon->m_hWnd)) << "the bar is not the current tab";
        std::string left;
        ASSERT_TRUE(ReadWholeFile(noted, left));
        EXPECT_EQ(places(trader), left);
        trader.ShowPane("持仓");
        trader.Quit();
    }));
}

// The settings' text in the file's own encoding (GBK).
std::pair<std::string, std::string> Gbk(const std::string& from, const std::string& to) {
    return {Utf8ToGbk(from), Utf8ToGbk(to)};
}

// The bars as the last tabs of the panes left of the standard panel: the horizontal bar
// with the lists, the vertical bar with the quote table; the first tabs current.
std::vector<std::pair<std::string, std::string>> BarsAsTabs() {
    return {Gbk("<item>预埋单</item>\n                </PaneNames>\n                <CurrentTab>0<",
                "<item>预埋单</item><item>横条下单板</item></PaneNames><CurrentTab>0<"),
            Gbk("<item>合约列表</item>\n                </PaneNames>\n                <CurrentTab>0<",
                "<item>合约列表</item><item>竖条下单板</item></PaneNames><CurrentTab>0<"),
            Gbk("PaneName=\"横条下单板\" IsVisible=\"0\"", "PaneName=\"横条下单板\" IsVisible=\"1\""),
            Gbk("PaneName=\"竖条下单板\" IsVisible=\"0\"", "PaneName=\"竖条下单板\" IsVisible=\"1\"")};
}

// Where each tab's view and its pane lie in the trading screen, each tab of the panes left
// of the standard panel (and it) brought to the front in turn.
std::string TabPlaces(Trader& trader) {
    std::string out;
    for (const std::string name :
         {"报价表", "报价块", "合约列表", "竖条下单板", "持仓", "未成交单", "所有委托单", "成交记录", "预埋单", "横条下单板", "标准下单板"}) {
        trader.ShowPane(name);
        trader.HandleQueued();
        const HWND view = trader.App().PaneWindow(name);
        for (const HWND window : {GetParent(view), view}) {
            const RECT rc = WindowRectIn(window, trader.MainFrame());
            out += name + " " + std::to_string(rc.left) + "," + std::to_string(rc.top) + " " +
                   std::to_string(rc.right - rc.left) + "x" + std::to_string(rc.bottom - rc.top) + "; ";
        }
        out += "\n";
    }
    return out;
}

// A bar the current tab of its pane at a start (the horizontal bar beside the lists, the
// vertical bar beside the quote table): every tab of both panes, brought to the front in
// turn, lies where the saved layout puts it, as when a list and the quote table are the
// current tabs; the bar's own height or width does not squeeze its pane.
TEST(Panels, ARestartWithABarTheCurrentTabShowsEveryTabOfItsPaneAtTheSavedSize) {
    Desk desk;
    const auto places = TabPlaces;
    const std::string noted = desk.UserFile("places-left.txt");
    ASSERT_TRUE(desk.ChangeSettings(BarsAsTabs()));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        trader.Wait(500);
        EXPECT_TRUE(WriteFileAtomic(noted, places(trader)));
        trader.Quit();
    }));
    // The same first start, the bars the current tabs.
    for (const char* name : {"config.xml", "skin.xml"}) std::remove(desk.UserFile(name).c_str());
    ASSERT_TRUE(desk.ChangeSettings({Gbk("<item>横条下单板</item></PaneNames><CurrentTab>0<", "<item>横条下单板</item></PaneNames><CurrentTab>5<"),
                                     Gbk("<item>竖条下单板</item></PaneNames><CurrentTab>0<", "<item>竖条下单板</item></PaneNames><CurrentTab>3<")}));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        trader.Wait(500);
        EXPECT_TRUE(IsWindowVisible(trader.App().m_pViewOrderHorizon->m_hWnd)) << "the horizontal bar is not the current tab";
        EXPECT_TRUE(IsWindowVisible(trader.App().m_pViewOrderVertical->m_hWnd)) << "the vertical bar is not the current tab";
        trader.Picture(trader.MainFrame(), "bars-current");
        std::string left;
        ASSERT_TRUE(ReadWholeFile(noted, left));
        EXPECT_EQ(places(trader), left);
        trader.Quit();
    }));
}

// The trading screen maximised by a window manager (as shipped), the bars tabs beside the
// lists and the quote table, the bar between the quote table and the lists dragged 100
// pixels down and the horizontal bar left the current tab: killed (kill -9) once the
// settings were kept, the next start shows every tab where it was last shown.
TEST(Panels, AfterAKillTheLayoutLastShownComesBack) {
    Desk desk(WithWindowManager());
    ASSERT_TRUE(desk.ChangeSettings(BarsAsTabs()));
    const std::string noted = desk.UserFile("places-left.txt");
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        CVxManager& app = trader.App();
        ASSERT_TRUE(trader.WaitFor([&] { return IsZoomed(trader.MainFrame()) != FALSE; })) << "not maximised";
        DockSplitTab::CSplitterWindow* bar = nullptr;
        for (const auto& [hwnd, splitter] : app.m_pSplitLayout->GetSplitPane()->GetSplitters())
            if (!splitter->IsVertical() && splitter->GetSplitterPane(0) == GetParent(app.m_pViewQuoteList->m_hWnd))
                bar = splitter.get();
        ASSERT_NE(bar, nullptr) << "no bar below the quote table";
        const RECT at = bar->GetSplitterBarRect();
        const int x = (at.left + at.right) / 2, y = (at.top + at.bottom) / 2;
        Testing::SendMouse(bar->m_hWnd, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Testing::SendMouse(bar->m_hWnd, WM_MOUSEMOVE, x, y + 50, MK_LBUTTON);
        Testing::SendMouse(bar->m_hWnd, WM_MOUSEMOVE, x, y + 100, MK_LBUTTON);
        Testing::SendMouse(bar->m_hWnd, WM_LBUTTONUP, x, y + 100, 0);
        trader.HandleQueued();
        ASSERT_EQ(bar->GetSplitterPos(), at.top + 100) << "the bar did not follow the drag";
        EXPECT_TRUE(WriteFileAtomic(noted, TabPlaces(trader)));  // ends with the horizontal bar in front
        trader.ShowPane("报价表");
        // The settings are kept every 2 s: what was kept at the last tick is on disk.
        trader.Wait(4500);
        trader.AskDesk(kKillTerminal, {});
    }));
    EXPECT_TRUE(desk.RunTerminal([&](Trader& trader) {
        trader.LogIn();
        ASSERT_TRUE(trader.WaitFor([&] { return IsZoomed(trader.MainFrame()) != FALSE; })) << "not maximised";
        trader.Wait(500);
        std::string left;
        ASSERT_TRUE(ReadWholeFile(noted, left));
        EXPECT_EQ(TabPlaces(trader), left);
        trader.Quit();
    }));
}

// Every figure of the three panels at a scale: the day's counters (open limits set and
// reached, for CFFEX only), the volume multiple 3 and the account's figures. The standard
// panel popped out comes out at the size of what it shows, and grows with the counters
// that come while it floats; the bars where the options put them (tabs beside it) read
// whole, the horizontal bar's counters too with the bar scrolled to its end; docked again,
// the standard panel reads whole.
class PanelsAtScale : public ::testing::TestWithParam<const char*> {};

// The room a panel keeps right of and below its shown controls beyond what it keeps left
// of and above them ("" when none).
std::string RoomLeftOver(HWND panel) {
    RECT shown{1 << 20, 1 << 20, 0, 0}, client{};
    for (HWND child : GetChildWindows(panel)) {
        if (!(GetWindowStyle(child) & WS_VISIBLE)) continue;
        const RECT rc = WindowRectIn(child, panel);
        shown = RECT{std::min(shown.left, rc.left), std::min(shown.top, rc.top), std::max(shown.right, rc.right),
                     std::max(shown.bottom, rc.bottom)};
    }
    GetClientRect(panel, &client);
    const int across = (client.right - shown.right) - shown.left, down = (client.bottom - shown.bottom) - shown.top;
    if (across <= 1 && down <= 1) return "";
    return std::to_string(client.right) + "x" + std::to_string(client.bottom) + " for controls up to " +
           std::to_string(shown.right) + "," + std::to_string(shown.bottom);
}

TEST_P(PanelsAtScale, EveryFigureReadsWholePoppedOutAndDocked) {
    Desk desk;
    desk.SetTerminalEnvironment("QT_SCALE_FACTOR", GetParam());
    ASSERT_TRUE(desk.ChangeSettings({{"<m_MaxOpenVolume>0<", "<m_MaxOpenVolume>4<"},
                                     {"<m_MaxOpenCount>0<", "<m_MaxOpenCount>5<"},
                                     {"<m_MaxCancelCount>0<", "<m_MaxCancelCount>5<"},
                                     {"<m_OpenLimitCFFEXOnly>0<", "<m_OpenLimitCFFEXOnly>1<"},
                                     {"<m_DefaultVolumeMultiple>1<", "<m_DefaultVolumeMultiple>3<"}}));
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        CVxManager& app = trader.App();
        ShowPanes(trader, {"横条下单板", "竖条下单板"});

        // The standard panel popped out by a double click on its tab: as large as what it shows.
        const HWND stand = app.m_pViewOrderStand->m_hWnd;
        trader.ShowPane("标准下单板");
        HWND tabs = 0;
        RECT tab{};
        ASSERT_TRUE(trader.PaneTab("标准下单板", tabs, tab));
        trader.DoubleClickAt(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        CVxSplitLayoutPopupFrame* popped = app.m_pSplitLayout->GetPopupFrame();
        ASSERT_TRUE(trader.WaitFor([&] { return popped->GetHostedView() == stand && IsWindowVisible(popped->m_hWnd); }))
            << "the panel did not come out";
        trader.HandleQueued();
        EXPECT_EQ(RoomLeftOver(stand), "") << "popped out";
        // Three lots of four opened from it: the counters show, and the frame grows for them.
        const Trader::BrokerQuote q = trader.Quote("IF2701");
        trader.OrderByPanel("IF2701", "买入", "开仓", 3, Trader::PriceText(q.BuyThrough(), q.tick));
        ASSERT_TRUE(trader.WaitFor([&] { return trader.AskDesk("Lots", {"000001"}) == "IF2701 0 3 today\n"; }))
            << trader.AskDesk("Lots", {"000001"});
        ASSERT_TRUE(trader.WaitFor([&] { return IsWindowVisible(GetDlgItem(stand, 1345)); })) << "no counters";
        trader.HandleQueued();
        trader.Picture(popped->m_hWnd, "standard-popped-out");
        EXPECT_EQ(Trader::Text(GetDlgItem(stand, 1345)), "开仓3手\n撤单0笔\n开仓1笔(股指)");
        EXPECT_EQ(Testing::UnreadableFigures(stand), "") << "popped out";
        EXPECT_EQ(RoomLeftOver(stand), "") << "popped out";

        // The bars, docked.
        trader.ShowPane("竖条下单板");
        const HWND column = app.m_pViewOrderVertical->m_hWnd;
        ASSERT_TRUE(trader.WaitFor([&] { return trader.Text(GetDlgItem(column, 3912)) != "可开手数："; }));
        EXPECT_EQ(Trader::Text(GetDlgItem(column, 3910)), "已开仓3手撤单0笔开仓1笔(股指)\n数量倍率: 3");
        EXPECT_EQ(Testing::UnreadableFigures(column), "");
        trader.Picture(column, "vertical");

        trader.ShowPane("横条下单板");
        const HWND bar = app.m_pViewOrderHorizon->m_hWnd;
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(bar, 1345))) << "no counters";
        EXPECT_EQ(Testing::UnreadableFigures(bar), "");
        Testing::ScrollBarAction(bar, SB_HORZ, SB_BOTTOM);
        trader.Picture(bar, "horizontal-at-the-end");
        RECT client{};
        GetClientRect(bar, &client);
        EXPECT_LE(WindowRectIn(GetDlgItem(bar, 1345), bar).right, client.right) << "the counters are cut at the end";

        // The standard panel docked again by a double click on the frame's caption band.
        trader.DoubleClickAt(popped->m_hWnd, 20, CCaptionButton::kBandHeight / 2);
        ASSERT_TRUE(trader.WaitFor([&] {
            DockSplitTab::SplitPane* split = app.m_pSplitLayout->GetSplitPane();
            return popped->GetHostedView() == 0 && split && split->PaneOfView(stand);
        })) << "the panel did not dock again";
        trader.ShowPane("标准下单板");
        EXPECT_EQ(Testing::UnreadableFigures(stand), "") << "docked";
        trader.Picture(stand, "standard");
        trader.Quit();
    }));
}

INSTANTIATE_TEST_SUITE_P(, PanelsAtScale, ::testing::Values("1", "1.5"), [](const auto& info) {
    return std::string(info.param) == "1" ? std::string("AtScaleOne") : std::string("AtOneAndAHalf");
});

}  // namespace
