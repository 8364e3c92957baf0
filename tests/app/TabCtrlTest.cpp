// The tab strip: items, selection and deletion rules with their notifications and
// vetoes, tab reordering by dragging inside a pane, and the skin's colours on screen.
#include <memory>

#include "AppTestSupport.h"
#include "app/docking/DotNetButtonTabCtrl.h"
#include "app/docking/DotNetTabCtrl.h"
#include "app/docking/Pane.h"
#include "app/docking/TabControl.h"

namespace AppTest {
namespace {

using namespace DockSplitTab;

constexpr DWORD kStripStyle = WS_CHILD | WS_VISIBLE | CTCS_TOOLTIPS | CTCS_BOLDSELECTEDTAB | CTCS_HOTTRACK;

class TabStrip : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(host.CreateShown(400, 60));
        ASSERT_TRUE(strip.Create(host, CRect(0, 0, 400, 24), kStripStyle, 7));
    }
    void TearDown() override {
        strip.DestroyWindow();
        host.DestroyWindow();
        UiFixture::TearDown();
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            auto* item = new TabControlItem(0, std::string(1, static_cast<char>('A' + i)), 0);
            item->SetText(item->GetName());
            strip.InsertItem(-1, item);
        }
        host.notes.clear();
    }
    // A scrolling strip 150 pixels wide holding six tabs too wide for it together.
    void ScrollingStripOfSixLongTabs() {
        strip.ModifyStyle(0, CTCS_SCROLL);
        strip.MoveWindow(0, 0, 150, 24);
        for (int i = 0; i < 6; ++i) {
            auto* item = new TabControlItem(0, "tab", 0);
            item->SetText("一个很长的标签");
            strip.InsertItem(-1, item);
        }
    }
    std::string Order() const {
        std::string out;
        for (int i = 0; i < strip.GetItemCount(); ++i) out += strip.GetItem(i)->GetName();
        return out;
    }

    CHostWindow host;
    TabControl strip;
};

TEST_F(TabStrip, InsertingSelectsEachNewItemAndReportsTheParentInOrder) {
    EXPECT_EQ(strip.InsertItem(0, nullptr), -1);
    Fill(2);
    auto* c = new TabControlItem(0, "C", 0);
    EXPECT_EQ(strip.InsertItem(99, c), 2);  // out of range appends
    const std::vector<UINT> expected{TAB_ITEMINSERTED, TCN_SELCHANGING, TCN_SELCHANGE};
    EXPECT_EQ(host.Codes(), expected);
    EXPECT_EQ(host.notes[1].a, 1);
    EXPECT_EQ(host.notes[1].b, 2);
    EXPECT_EQ(strip.GetCurSel(), 2);
    // Inserting in front keeps the selection on the same tab before selecting the new one.
    host.notes.clear();
    strip.InsertItem(0, new TabControlItem(0, "Z", 0));
    EXPECT_EQ(Order(), "ZABC");
    ASSERT_EQ(host.notes.size(), 3u);
    EXPECT_EQ(host.notes[1].a, 3);  // the old selection, C, now at index 3
    EXPECT_EQ(host.notes[1].b, 0);
    // Every tab has its rectangle, side by side from the indent.
    RECT first, second;
    ASSERT_TRUE(strip.GetItemRect(0, first));
    ASSERT_TRUE(strip.GetItemRect(1, second));
    EXPECT_EQ(first.left, 5);
    EXPECT_EQ(first.right, second.left);
    EXPECT_FALSE(strip.GetItemRect(4, first));
}

TEST_F(TabStrip, DeletionSelectsTheNeighbourTheRulesName) {
    struct Case {
        int count, sel, index;
        bool neighbour;
        int selAfter;
        const char* orderAfter;
    };
    const Case cases[] = {
        {3, 2, 2, true, 1, "AB"},   // the selected last tab: the one to its left
        {3, 1, 1, true, 1, "AC"},   // the selected tab elsewhere: the one moving into its place
        {3, 2, 0, true, 1, "BC"},   // left of the selection: the same tab stays selected
        {3, 0, 2, true, 0, "AB"},   // right of the selection: unchanged
        {1, 0, 0, true, -1, ""},    // the only tab: none
        {3, 2, 2, false, -1, "AB"}, // no neighbour wanted
        {3, 2, 0, false, 1, "BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " sel " << c.sel << " index " << c.index);
        strip.DeleteAllItems();
        Fill(c.count);
        strip.SetCurSel(c.sel);
        ASSERT_TRUE(strip.DeleteItem(c.index, c.neighbour));
        EXPECT_EQ(strip.GetCurSel(), c.selAfter);
        EXPECT_EQ(Order(), c.orderAfter);
    }
    EXPECT_FALSE(strip.DeleteItem(5));
    EXPECT_FALSE(strip.DeleteItem(-1));
}

TEST_F(TabStrip, AParentVetoKeepsSelectionAndItemsAlsoForClicksAndKeys) {
    Fill(3);
    host.vetoSelChanging = true;
    EXPECT_EQ(strip.SetCurSel(0), -1);
    RECT first;
    strip.GetItemRect(0, first);
    Testing::SendMouse(strip, WM_LBUTTONDOWN, first.left + 3, 10, MK_LBUTTON);
    Testing::SendMouse(strip, WM_LBUTTONUP, first.left + 3, 10, 0);
    strip.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(strip.GetCurSel(), 2);
    host.vetoSelChanging = false;
    strip.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(strip.GetCurSel(), 1);

    host.vetoDeleting = true;
    EXPECT_FALSE(strip.DeleteItem(0));
    EXPECT_EQ(Order(), "ABC");
    host.vetoDeleting = false;

    // Swapping follows the selected tab and reports the pair.
    host.notes.clear();
    ASSERT_TRUE(strip.SwapItems(1, 2));
    EXPECT_EQ(Order(), "ACB");
    EXPECT_EQ(strip.GetCurSel(), 2);
    EXPECT_EQ(host.notes.back().code, TAB_ITEMSSWAPPED);
    EXPECT_FALSE(strip.SwapItems(1, 3));
}

TEST_F(TabStrip, ThePopOutButtonReportsOnlyAReleaseOverIt) {
    Fill(2);
    strip.ModifyStyle(0, CTCS_BUTTON | CTCS_POPOUTBUTTON);
    const CRect button(strip.GetStripButtonRect());
    ASSERT_FALSE(button.IsRectEmpty());
    EXPECT_EQ(button.Width(), 15);
    const CPoint in = button.CenterPoint();
    Testing::SendMouse(strip, WM_LBUTTONDOWN, in.x, in.y, MK_LBUTTON);
    Testing::SendMouse(strip, WM_MOUSEMOVE, 100, in.y, MK_LBUTTON);
    Testing::SendMouse(strip, WM_LBUTTONUP, 100, in.y, 0);
    EXPECT_TRUE(host.notes.empty());
    Testing::SendMouse(strip, WM_MOUSEMOVE, in.x, in.y, 0);
    Testing::SendMouse(strip, WM_LBUTTONDOWN, in.x, in.y, MK_LBUTTON);
    Testing::SendMouse(strip, WM_LBUTTONUP, in.x, in.y, 0);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].code, TAB_BUTTONCLICKED);
    EXPECT_EQ(host.notes[0].a, 1);
    // A strip 14 pixels wide has no buttons.
    strip.MoveWindow(0, 0, 14, 24);
    EXPECT_TRUE(CRect(strip.GetStripButtonRect()).IsRectEmpty());
}

TEST_F(TabStrip, ScrollingKeepsItemsBetweenTheirHomeAndTheRightEdge) {
    ScrollingStripOfSixLongTabs();
    // The last insertion scrolled the selected last tab into view.
    EXPECT_LT(strip.GetScrollOffset(), 0);
    EXPECT_TRUE(strip.CanScrollLeft());
    for (int i = 0; i < 50; ++i) strip.ScrollRight();
    RECT last;
    strip.GetItemRect(5, last);
    EXPECT_EQ(last.right, strip.GetItemsArea().right - 5);
    for (int i = 0; i < 50; ++i) strip.ScrollLeft();
    EXPECT_EQ(strip.GetScrollOffset(), 0);
    EXPECT_FALSE(strip.CanScrollLeft());
    EXPECT_TRUE(strip.CanScrollRight());
}

// A scroll button held scrolls a step at the press and then a step at every repeat until
// the end is reached; the pointer off the button pauses the repeat, back on it resumes.
TEST_F(TabStrip, AHeldScrollButtonRepeatsUntilTheEndAndPausesOffTheButton) {
    ScrollingStripOfSixLongTabs();
    for (int i = 0; i < 50; ++i) strip.ScrollLeft();
    ASSERT_EQ(strip.GetScrollOffset(), 0);
    const CRect right(strip.GetScrollButtonRect(true));
    ASSERT_FALSE(right.IsRectEmpty());
    const CPoint on = right.CenterPoint();
    Testing::SendMouse(strip, WM_MOUSEMOVE, on.x, on.y, 0);
    Testing::SendMouse(strip, WM_LBUTTONDOWN, on.x, on.y, MK_LBUTTON);
    EXPECT_EQ(strip.GetScrollOffset(), -40);  // a step at the press
    ASSERT_TRUE(Testing::PumpUntil([&] { return strip.GetScrollOffset() < -40; }, 1000)) << "no repeat";
    ASSERT_TRUE(strip.CanScrollRight()) << "the end came too soon to show a pause";
    // Off the button, still held: the repeat waits.
    Testing::SendMouse(strip, WM_MOUSEMOVE, 5, on.y, MK_LBUTTON);
    Testing::Pump();
    const int paused = strip.GetScrollOffset();
    Testing::PumpUntil([] { return false; }, 150);
    EXPECT_EQ(strip.GetScrollOffset(), paused);
    // Back on it: on to the end (the last tab whole in view), where it stops.
    Testing::SendMouse(strip, WM_MOUSEMOVE, on.x, on.y, MK_LBUTTON);
    EXPECT_TRUE(Testing::PumpUntil([&] { return !strip.CanScrollRight(); }, 2000));
    const int end = strip.GetScrollOffset();
    Testing::PumpUntil([] { return false; }, 150);
    EXPECT_EQ(strip.GetScrollOffset(), end);
    RECT last;
    strip.GetItemRect(5, last);
    EXPECT_LE(last.right, strip.GetItemsArea().right);
    EXPECT_GE(last.right, strip.GetItemsArea().right - 5);
    Testing::SendMouse(strip, WM_LBUTTONUP, on.x, on.y, 0);
}

// A pane's strip reorders its tabs when one is dragged over the others.
class Reorder : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(host.CreateShown(500, 300));
        pane = std::make_unique<Pane>(&listener, true);
        ASSERT_TRUE(pane->Create(host, CRect(0, 0, 500, 300), std::string(), WS_CHILD | WS_VISIBLE));
        for (int i = 0; i < 3; ++i) {
            views[i].CreateIn(host);
            pane->InsertTab(views[i], std::string(1, static_cast<char>('A' + i)), -1, std::string(1, static_cast<char>('A' + i)),
                            std::string(), -1, 0);
        }
        Testing::Pump();
    }
    void TearDown() override {
        pane.reset();
        for (auto& v : views) v.DestroyWindow();
        host.DestroyWindow();
        UiFixture::TearDown();
    }
    std::string Order() const {
        std::string out;
        for (int i = 0; i < pane->GetTabCount(); ++i) out += pane->GetTabControl().GetItem(i)->GetName();
        return out;
    }
    CPoint TabCenter(int index) const {
        RECT rc;
        pane->GetTabControl().GetItemRect(index, rc);
        return CRect(rc).CenterPoint();
    }
    // Presses on one tab, moves over another and releases there.
    bool Drag(int from, int to, WPARAM keys) {
        HWND tabs = pane->GetTabControl();
        const CPoint a = TabCenter(from), b = TabCenter(to);
        return input.Run({
            [=] { Testing::SendMouse(tabs, WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON | keys); },
            [=] { Testing::SendMouse(tabs, WM_MOUSEMOVE, a.x + 8, a.y, MK_LBUTTON | keys); },
            [=] { Testing::SendMouse(tabs, WM_MOUSEMOVE, (a.x + b.x) / 2, b.y, MK_LBUTTON | keys); },
            [=] { Testing::SendMouse(tabs, WM_MOUSEMOVE, b.x, b.y, MK_LBUTTON | keys); },
            [=] { Testing::SendMouse(tabs, WM_LBUTTONUP, b.x, b.y, keys); },
        });
    }

    CHostWindow host;
    CallBackListener listener;
    std::unique_ptr<Pane> pane;
    CStandInView views[3];
    CScriptedInput input;
};

TEST_F(Reorder, DraggingATabOverItsNeighboursMovesItThereSelected) {
    ASSERT_TRUE(Drag(0, 2, 0));
    EXPECT_EQ(Order(), "BCA");
    EXPECT_EQ(pane->GetSelectedIndex(), 2);
    EXPECT_EQ(pane->GetSelectedView(), views[0].m_hWnd);
    EXPECT_TRUE(views[0].IsWindowVisible());
    EXPECT_FALSE(views[1].IsWindowVisible());
    EXPECT_FALSE(views[2].IsWindowVisible());
    ASSERT_TRUE(Drag(2, 0, 0));
    EXPECT_EQ(Order(), "ABC");
}

TEST_F(Reorder, HoldingCtrlNeverReorders) {
    ASSERT_TRUE(Drag(0, 2, MK_CONTROL));
    EXPECT_EQ(Order(), "ABC");
}

// The flat look paints with the skin's "SplitPane" colours, the focus keys while the
// focus is in the strip's pane.
class SkinnedStrip : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        skin.Brush("SplitPane", "hBrushBackground", kBack);
        skin.Brush("SplitPane", "hBrushBackgroundFocus", kBackFocus);
        skin.Color("SplitPane", "clrSelectedTab", kTab);
        ASSERT_TRUE(host.CreateShown(300, 60));
        ASSERT_TRUE(strip.Create(host, CRect(0, 0, 300, 24), kStripStyle | CTCS_FLATEDGE, 3));
        for (const char* text : {"甲", "乙"}) {
            auto* item = new TabControlItem(0, text, 0);
            item->SetText(text);
            strip.InsertItem(-1, item);
        }
        other.Create(host, CRect(0, 30, 50, 50), std::string(), WS_CHILD | WS_VISIBLE);
        Testing::Pump();
    }
    void TearDown() override {
        strip.DestroyWindow();
        host.DestroyWindow();
        UiFixture::TearDown();
    }

    static constexpr COLORREF kBack = RGB(10, 120, 30);
    static constexpr COLORREF kBackFocus = RGB(140, 20, 160);
    static constexpr COLORREF kTab = RGB(250, 200, 0);
    CScopedSkin skin;
    CHostWindow host;
    TabControl strip;
    CStandInView other;
};

TEST_F(SkinnedStrip, PaintsTheSkinColoursAndSwitchesWithTheFocus) {
    RECT selected;
    ASSERT_TRUE(strip.GetItemRect(1, selected));
    const int tabX = selected.left + 2, tabY = selected.top + 6;
    const int backX = 280, backY = 10;
    // Without the focus in the host: the plain keys; the system colour elsewhere.
    SetFocus(0);
    EXPECT_EQ(Testing::GetWindowPixel(strip, backX, backY), kBack);
    EXPECT_EQ(Testing::GetWindowPixel(strip, tabX, tabY), kTab);
    // The focus in a window of the strip's parent: the focus keys; keys the skin lacks
    // keep the look's defaults.
    other.SetFocus();
    Testing::Pump();
    ASSERT_EQ(GetFocus(), other.m_hWnd);
    EXPECT_EQ(Testing::GetWindowPixel(strip, backX, backY), kBackFocus);
    EXPECT_EQ(Testing::GetWindowPixel(strip, tabX, tabY), GetSysColor(COLOR_BTNFACE));
}

// The command bar's button look: a framed selected button on the button face, new
// items selected only when asked.
class ButtonLook : public UiFixture {};

TEST_F(ButtonLook, FramesTheSelectedButtonAndSelectsNewItemsOnlyWhenAsked) {
    CHostWindow host;
    ASSERT_TRUE(host.CreateShown(300, 40));
    CDotNetButtonTabCtrl bar;
    ASSERT_TRUE(bar.Create(host, CRect(0, 0, 300, 24), 0x56006140, 9));
    auto add = [&](const char* text, bool select) {
        auto* item = new CCustomTabItem;
        item->SetText(text);
        return bar.InsertItem(-1, item, select);
    };
    add("自选一", false);
    EXPECT_EQ(bar.GetCurSel(), 0);  // the only item is selected anyway
    add("自选二", false);
    EXPECT_EQ(bar.GetCurSel(), 0);
    add("自选三", true);
    EXPECT_EQ(bar.GetCurSel(), 2);
    RECT selected;
    ASSERT_TRUE(bar.GetItemRect(2, selected));
    EXPECT_EQ(Testing::GetWindowPixel(bar, selected.left + 2, selected.top + 3), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Testing::GetWindowPixel(bar, selected.left, selected.top + 5), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Testing::GetWindowPixel(bar, 295, 12), GetSysColor(COLOR_BTNFACE));
    bar.DestroyWindow();
    host.DestroyWindow();
}

TEST(FlatLookColours, DerivedFromTheSystemColoursAsTheExamplesSay) {
    EXPECT_EQ(CDotNetTabCtrlImpl::LightenedBackground(RGB(236, 233, 216)), RGB(255, 252, 233));
    EXPECT_EQ(CDotNetTabCtrlImpl::LightenedBackground(RGB(212, 208, 200)), RGB(247, 242, 233));
    EXPECT_EQ(CDotNetTabCtrlImpl::DarkenedGrayText(RGB(172, 168, 153)), RGB(128, 125, 114));
    EXPECT_EQ(CDotNetTabCtrlImpl::DarkenedGrayText(RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(CDotNetTabCtrlImpl::DarkenedGrayText(RGB(40, 100, 100)), RGB(20, 56, 56));
}

}  // namespace
}  // namespace AppTest
