// Journeys of the list colour schemes: each shipped scheme chosen in the options takes
// effect at once, in the scheme's font, and the panes keep the sizes they had; and the
// quote table's scroll slide paints without a word from Qt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Desk.h"
#include "Trader.h"
#include "app/shell/VxManager.h"
#include "options/DialogOption.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"
#include "skin/list/ListImpl.h"
#include "views/ViewPosition.h"
#include "views/ViewQuoteList.h"

namespace {

using namespace Journey;
using namespace Platform;

const std::vector<std::string> kPanes = {"报价表", "多档行情", "持仓", "标准下单板", "资金账户", "状态栏"};

// Width and height of each pane as the trader sees it.
std::map<std::string, SIZE> PaneSizes(Trader& trader) {
    std::map<std::string, SIZE> sizes;
    for (const std::string& name : kPanes) {
        RECT rc{};
        GetWindowRect(trader.App().PaneWindow(name), &rc);
        sizes[name] = SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    return sizes;
}

::testing::AssertionResult SameSizes(const std::map<std::string, SIZE>& before, const std::map<std::string, SIZE>& after) {
    std::string moved;
    for (const auto& [name, size] : before) {
        const SIZE now = after.at(name);
        if (std::abs(now.cx - size.cx) > 3 || std::abs(now.cy - size.cy) > 3)
            moved += name + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy) + " -> " +
                     std::to_string(now.cx) + "x" + std::to_string(now.cy) + "; ";
    }
    if (moved.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "panes changed size: " << moved;
}

// The font a list draws with: face and height.
std::string ListFont(ListCtrl::CListImpl& list) {
    LOGFONT lf;
    if (!GetFontLogFont(list.GetListFontHandle(), &lf)) return "none";
    return lf.lfFaceName + " " + std::to_string(lf.lfHeight);
}

// The height of a text in the font, as the list measures its header.
int TextHeight(HFONT font) {
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, "Height", &size);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return size.cy;
}

// The shipped list colour schemes (config/listskin.xml), with the quote table's font and
// extra row spacing and the other lists' font that each gives.
struct Scheme {
    std::string name;
    std::string quoteFont, otherFont;
    int quoteRowMargin;
};
const std::vector<Scheme> kSchemes = {
    {"黑底彩字", "宋体 -14", "宋体 -12", 2},
    {"护眼绿", "宋体 -14", "宋体 -12", 2},
    {"白底黑字", "宋体 -14", "宋体 -12", 2},
};

// The depth ladder beside the quote table paints in the table's look, so it reads the
// table's skin before the table itself paints.
TEST(Scheme, EachShippedListSchemeTakesEffectAtOnceInItsFontAndThePanesKeepTheirSizes) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        trader.ChooseMenu({"选项", "显示多档行情"});
        // The layout with the depth ladder, once it has settled (no change for half a second).
        std::map<std::string, SIZE> before = PaneSizes(trader);
        EXPECT_TRUE(trader.WaitFor([&] {
            trader.Wait(500);
            const std::map<std::string, SIZE> now = PaneSizes(trader);
            const bool settled = SameSizes(before, now);
            before = now;
            return settled;
        }, 10000)) << "the panes never settled";
        ListCtrl::CListImpl& quotes = trader.App().m_pViewQuoteList->List();
        ListCtrl::CListImpl& positions = trader.App().m_pViewPosition->PositionList();
        for (const Scheme& scheme : kSchemes) {
            SCOPED_TRACE(scheme.name);
            HWND options = trader.OpenOptions({"显示", "表格字体颜色"});
            Option::CVxOptionPageBase* page = trader.App().m_pDlgOption->GetCurrentPage();
            ASSERT_NE(page, nullptr) << "the page did not show";
            HWND combo = GetDlgItem(page->GetPageWindow(), 1282);
            ASSERT_TRUE(IsWindowVisible(combo)) << "the page did not show";
            trader.ChooseInCombo(combo, scheme.name);
            trader.ClickButton(options, "确定");
            EXPECT_FALSE(IsWindowVisible(options));
            EXPECT_TRUE(SameSizes(before, PaneSizes(trader)));
            EXPECT_EQ(ListFont(quotes), scheme.quoteFont) << "the quote table's font";
            EXPECT_EQ(quotes.GetRowHeight(), TextHeight(quotes.GetListFontHandle()) + 6 + scheme.quoteRowMargin)
                << "the quote table's rows";
            EXPECT_EQ(ListFont(positions), scheme.otherFont) << "the positions list's font";
            trader.Picture(trader.MainFrame(), scheme.name);
        }
        trader.Quit();
    }));
}

// A click on the quote table's down arrow slides the rows up by one; the slide's picture
// is painted by one painter at a time, which the harness would hear of from Qt.
TEST(Scheme, TheQuoteTableSlidesAlongAClickOnItsScrollArrow) {
    Desk desk;
    EXPECT_TRUE(desk.RunTerminal([](Trader& trader) {
        trader.LogIn();
        ListCtrl::CListImpl& quotes = trader.App().m_pViewQuoteList->List();
        ASSERT_TRUE(quotes.GetScrollBar().IsBarShown(SB_VERT)) << "the group fits the table: nothing to scroll";
        RECT view;
        quotes.GetListClientRect(&view);
        const int size = quotes.GetScrollBar().GetBarSize();
        const POINT arrow{view.right + size / 2, view.bottom - size / 2};
        ASSERT_EQ(quotes.GetScrollBar().HitTest(arrow), Skin::CSkinScrollBar::PART_DOWN);
        const int top = quotes.GetTopRow();
        trader.ClickAt(quotes.m_hWnd, arrow.x, arrow.y);
        EXPECT_TRUE(trader.WaitFor([&] { return quotes.GetTopRow() == top + 1; }, 2000)) << "the table did not scroll";
        trader.Wait(500);  // the slide's steps
        trader.Quit();
    }));
}

}  // namespace
