// Scrolling and column sizing: the bars appear only when needed and take their room
// from the list, line and page scrolling slide, the wheel, the skinned bar's thumb on
// very long lists, dragging and auto-sizing columns, and the deferred edit of a
// partly hidden row.
#include "ListTestSupport.h"

#include <chrono>

#include "dispatcher/DispatcherAgent.h"

namespace ListTest {
namespace {

class ListScroll : public ListFixture {
protected:
    int V() { return list.GetScrollBar().GetScrollPos(SB_VERT); }
    int X() { return list.GetScrollBar().GetScrollPos(SB_HORZ); }
    CRect View() {
        CRect rc;
        list.GetListClientRect(&rc);
        return rc;
    }
};

TEST_F(ListScroll, BarsAppearWhenNeededAndTakeTheirRoomFromTheList) {
    Make(3, 3);
    SCROLLINFO si;
    list.GetScrollBar().GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(si.nMax, 0);
    EXPECT_FALSE(list.GetScrollBar().IsBarShown(SB_VERT));
    EXPECT_FALSE(list.GetScrollBar().IsBarShown(SB_HORZ));
    EXPECT_EQ(View().Width(), 400);
    // Rows beyond the height: the vertical bar, 15 pixels of the list's width.
    for (int r = 0; r < 40; ++r) list.InsertRow(0, {"a", "b", "c"}, 1000 + r);
    EXPECT_TRUE(list.GetScrollBar().IsBarShown(SB_VERT));
    EXPECT_EQ(View().Width(), 400 - list.GetScrollBar().GetBarSize());
    // Columns beyond the width: the horizontal bar.
    list.SetColumnWidth(2, 400);
    EXPECT_TRUE(list.GetScrollBar().IsBarShown(SB_HORZ));
    EXPECT_EQ(View().Height(), 300 - list.GetScrollBar().GetBarSize());
    list.SetColumnWidth(2, 80);
    EXPECT_FALSE(list.GetScrollBar().IsBarShown(SB_HORZ));
    // Pressing the bar's down arrow scrolls one row; the release ends the scroll.
    CRect client;
    list.GetClientRect(&client);
    const int barX = client.right - 5;
    Testing::SendMouse(list, WM_LBUTTONDOWN, barX, client.bottom - 5, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, barX, client.bottom - 5, 0);
    Testing::PumpUntil([&] { return V() > 0; }, 2000);
    EXPECT_EQ(V(), list.GetRowHeight());
    EXPECT_TRUE(list.Selection().empty());  // presses on the bar are no cell presses
}

TEST_F(ListScroll, LineAndPageScrollingSlideInStepsToTheNewRow) {
    Make(2, 60);
    list.SetRowHeightForTest(20);
    // A page of 45 pixels: a page down moves two rows.
    list.MoveWindow(0, 0, 300, list.GetHeaderHeight() + 45);
    list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    ASSERT_TRUE(list.AnimationImage());
    std::vector<int> offsets{list.AnimationPixelsLeft()};
    while (list.StepAnimation()) offsets.push_back(list.AnimationPixelsLeft());
    EXPECT_EQ(offsets, (std::vector<int>{31, 22, 13, 4, 3, 2, 1, 0}));
    EXPECT_EQ(list.GetTopRow(), 2);
    list.SendMessage(WM_VSCROLL, SB_ENDSCROLL);
    // Without the end of the scroll (a held arrow) the next steps repaint directly.
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_TRUE(list.AnimationImage());
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_FALSE(list.AnimationImage());
    EXPECT_EQ(list.GetTopRow(), 4);
    list.SendMessage(WM_VSCROLL, SB_ENDSCROLL);
    // Top and bottom jump; at the bottom a line down moves nothing.
    list.SendMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_FALSE(list.AnimationImage());
    const int bottom = V();
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(V(), bottom);
    EXPECT_FALSE(list.AnimationImage());
    list.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(V(), 0);
    // One notch of the wheel: three rows.
    POINT p = CellPoint(0, 0);
    Testing::SendWheel(list, -WHEEL_DELTA, p.x, p.y);
    EXPECT_EQ(list.GetTopRow(), 3);
    Testing::SendWheel(list, WHEEL_DELTA * 2, p.x, p.y);
    EXPECT_EQ(V(), 0);
}

TEST_F(ListScroll, ThumbDragOnAVeryLongListKeepsItsArithmetic) {
    Make(1, 0);
    list.virtualRows = 3000000;
    list.ResetScrollBars(-1, SB_BOTH, false);
    SCROLLINFO si;
    list.GetScrollBar().GetScrollInfo(SB_VERT, si);
    ASSERT_GT(si.nMax, 50000000);
    CRect client;
    list.GetClientRect(&client);
    const int x = client.right - 5;
    // The thumb sits at the top of the track, below the up arrow.
    const int y = list.GetScrollBar().GetBarSize() + 5;
    ASSERT_EQ(list.GetScrollBar().HitTest(POINT{x, y}), Skin::CSkinScrollBar::PART_VTHUMB);
    Testing::SendMouse(list, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, x, y + 100, MK_LBUTTON);
    Testing::PumpUntil([&] { return V() > 0; }, 2000);
    // A third of the travel the thumb can make, give or take the thumb's own length.
    const long long range = static_cast<long long>(si.nMax) - si.nPage + 1;
    const int track = client.Height() - 2 * list.GetScrollBar().GetBarSize();
    EXPECT_NEAR(static_cast<double>(V()), static_cast<double>(range) * 100 / (track + 1 - 10), range * 0.01);
    // Past the end of the track: the last position.
    Testing::SendMouse(list, WM_MOUSEMOVE, x, y + 5000, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, x, y + 5000, 0);
    Testing::PumpUntil([&] { return V() == si.nMax + 1 - static_cast<int>(si.nPage); }, 2000);
    EXPECT_EQ(V(), si.nMax + 1 - static_cast<int>(si.nPage));
}

// A window with only the skinned bars.
class CBarHost : public CWindowImpl<CBarHost> {
public:
    DECLARE_WND_CLASS("VxBarHost")
    BEGIN_MSG_MAP(CBarHost)
        if (bar.ProcessWindowMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        MESSAGE_HANDLER(WM_VSCROLL, OnScroll)
        MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()
    LRESULT OnScroll(UINT msg, WPARAM w, LPARAM, BOOL&) {
        codes.push_back((msg == WM_HSCROLL ? 100 : 0) + LOWORD(w));
        times.push_back(std::chrono::steady_clock::now());
        return 0;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        CPaintDC dc(m_hWnd);
        bar.Paint(dc);
        return 0;
    }
    Skin::CSkinScrollBar bar{&m_hWnd};
    std::vector<int> codes;
    std::vector<std::chrono::steady_clock::time_point> times;  // when each code came
    // 15 wide for the bar, 130 high: a 100-pixel track between two 15-pixel arrows, the
    // thumb's page a hundredth of the range.
    void CreateBeside(HWND parent) {
        ASSERT_TRUE(Create(parent, CRect(0, 0, 115, 130), "", WS_CHILD | WS_VISIBLE));
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = 999;
        si.nPage = 10;
        bar.SetScrollInfo(si, SB_VERT);
        ASSERT_TRUE(bar.IsBarShown(SB_VERT));
    }
};

TEST_F(ListScroll, SkinnedBarHasAMinimumThumbAndReportsPressesAndReleases) {
    CBarHost host;
    ASSERT_NO_FATAL_FAILURE(host.CreateBeside(parent));
    EXPECT_EQ(host.bar.HitTest(POINT{105, 10}), Skin::CSkinScrollBar::PART_UP);
    EXPECT_EQ(host.bar.HitTest(POINT{105, 15}), Skin::CSkinScrollBar::PART_VTHUMB);
    EXPECT_EQ(host.bar.HitTest(POINT{105, 24}), Skin::CSkinScrollBar::PART_VTHUMB);
    EXPECT_EQ(host.bar.HitTest(POINT{105, 25}), Skin::CSkinScrollBar::PART_PAGEDOWN);
    EXPECT_EQ(host.bar.HitTest(POINT{105, 120}), Skin::CSkinScrollBar::PART_DOWN);
    EXPECT_EQ(host.bar.HitTest(POINT{50, 50}), Skin::CSkinScrollBar::PART_NONE);
    // A page-area press scrolls at once; the release ends the scroll.
    Testing::SendMouse(host, WM_LBUTTONDOWN, 105, 60, MK_LBUTTON);
    Testing::SendMouse(host, WM_LBUTTONUP, 105, 60, 0);
    Testing::PumpUntil([&] { return host.codes.size() >= 2; }, 2000);
    EXPECT_EQ(host.codes, (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
    // Without a skin the bar is drawn in plain colours: blue thumb, green arrows.
    EXPECT_TRUE(Near(Testing::GetWindowPixel(host, 107, 18), RGB(0, 0, 255)));
    EXPECT_TRUE(Near(Testing::GetWindowPixel(host, 107, 5), RGB(0, 255, 0)));
    host.DestroyWindow();
}

// An arrow held down scrolls a line at once, again no sooner than 300 ms later and then
// every 55 ms at the soonest; with the pointer moved off the arrow the repetition pauses,
// back on it it goes on, and the release ends it.
TEST_F(ListScroll, AHeldArrowRepeatsAfterAPauseAndOnlyWhileThePointerIsOnIt) {
    using namespace std::chrono;
    CBarHost host;
    ASSERT_NO_FATAL_FAILURE(host.CreateBeside(parent));
    ASSERT_EQ(host.bar.HitTest(POINT{105, 120}), Skin::CSkinScrollBar::PART_DOWN);
    const auto pressed = steady_clock::now();
    Testing::SendMouse(host, WM_LBUTTONDOWN, 105, 120, MK_LBUTTON);
    ASSERT_TRUE(Testing::PumpUntil([&] { return host.codes.size() >= 4; }, 5000)) << host.codes.size();
    for (std::size_t i = 0; i < host.codes.size(); ++i) {
        EXPECT_EQ(host.codes[i], SB_LINEDOWN) << i;
        if (i > 0) {
            EXPECT_GE(host.times[i] - pressed, milliseconds(300 + 55 * (i - 1))) << i;
        }
    }

    Testing::SendMouse(host, WM_MOUSEMOVE, 50, 60, MK_LBUTTON);  // off the bar
    Testing::Pump();  // what was posted before the move
    const std::size_t paused = host.codes.size();
    const auto away = steady_clock::now() + milliseconds(300);
    Testing::PumpUntil([&] { return steady_clock::now() > away; }, 2000);
    EXPECT_EQ(host.codes.size(), paused) << "the arrow repeated with the pointer off it";
    Testing::SendMouse(host, WM_MOUSEMOVE, 105, 121, MK_LBUTTON);
    EXPECT_TRUE(Testing::PumpUntil([&] { return host.codes.size() >= paused + 2; }, 5000)) << "no repeat once back";

    Testing::SendMouse(host, WM_LBUTTONUP, 105, 121, 0);
    ASSERT_TRUE(Testing::PumpUntil([&] { return host.codes.back() == SB_ENDSCROLL; }, 2000));
    const std::size_t ended = host.codes.size();
    const auto after = steady_clock::now() + milliseconds(200);
    Testing::PumpUntil([&] { return steady_clock::now() > after; }, 2000);
    EXPECT_EQ(host.codes.size(), ended) << "the arrow repeated after its release";
    host.DestroyWindow();
}

TEST_F(ListScroll, DividersResizeWithAMinimumFixedColumnsStayAndDoubleClicksFit) {
    Make(3, 4);
    list.rows[1][1] = "a rather long text in the middle column";
    CListColumn fixed;
    fixed.title = "F";
    fixed.width = 60;
    fixed.fixed = 1;
    list.AddColumnRecord(fixed);
    RECT c1;
    list.GetColumnRect(1, c1);
    const int y = list.GetHeaderHeight() / 2;
    // Dragging the divider far to the left stops at 12 pixels.
    Testing::SendMouse(list, WM_LBUTTONDOWN, c1.right - 1, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, c1.right - 30, y, MK_LBUTTON);
    EXPECT_EQ(list.GetColumnWidth(1), 80 - 29);
    Testing::SendMouse(list, WM_MOUSEMOVE, c1.right - 200, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, c1.right - 200, y, 0);
    EXPECT_EQ(list.GetColumnWidth(1), 12);
    EXPECT_TRUE(list.sorts.empty());
    // A fixed column keeps its width, by drag or by double click.
    RECT c3;
    list.GetColumnRect(3, c3);
    Testing::SendMouse(list, WM_LBUTTONDOWN, c3.right - 1, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, c3.right + 40, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, c3.right + 40, y, 0);
    EXPECT_EQ(list.GetColumnWidth(3), 60);
    list.AutoSizeColumn(3);
    EXPECT_EQ(list.GetColumnWidth(3), 60);
    // A double click on a divider fits the column to its longest shown text.
    list.GetColumnRect(1, c1);
    Testing::SendMouse(list, WM_LBUTTONDBLCLK, c1.right - 1, y, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, c1.right - 1, y, 0);
    EXPECT_GT(list.GetColumnWidth(1), 150);
    // "AutoSizeAllColumn" addressed to the list's agent fits every column.
    list.SetColumnWidth(0, 5);
    Dispatcher::CDispatcherAgentWindow sender("ListTestSender");
    EXPECT_EQ(sender.Post(Dispatcher::CTopic(Dispatcher::Item("ListCtrl测试", "AutoSizeAllColumn"))), 1);
    Testing::PumpUntil([&] { return list.GetColumnWidth(0) > 5; }, 2000);
    EXPECT_GT(list.GetColumnWidth(0), 16);
}

TEST_F(ListScroll, APartlyHiddenEditableCellScrollsIntoViewBeforeItsEditorOpens) {
    list.Fill(20, 2);
    ASSERT_TRUE(list.Create(parent, CRect(0, 0, 300, 200), "", WS_CHILD | WS_VISIBLE, 0, kListId));
    list.AddColumn("C0", 80);
    list.AddColumn("C1", 80, ITEM_FORMAT_EDIT);
    list.m_bCellFocus = 1;
    list.SetFocus();
    // The last row shown only in part.
    list.MoveWindow(0, 0, 300, list.GetHeaderHeight() + 5 * list.GetRowHeight() + list.GetRowHeight() / 2);
    ASSERT_FALSE(list.IsItemVisible(5, 1, false));
    ASSERT_TRUE(list.IsItemVisible(5, 1, true));
    list.SelectItem(5, 1, 0);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(Testing::PumpUntil([&] { return list.IsEditing(); }, 3000));
    EXPECT_TRUE(list.IsItemVisible(5, 1, false));
    EXPECT_EQ(list.GetTopRow(), 1);
}

}  // namespace
}  // namespace ListTest
