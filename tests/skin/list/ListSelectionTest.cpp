// Columns by position and by index, selection with the mouse and the keyboard, the
// notifications to the owner and the parent, and sorting by header clicks.
#include "ListTestSupport.h"

namespace ListTest {
namespace {

class ListColumns : public ListFixture {};

TEST_F(ListColumns, FlagsAreNormalisedAndIndexesStayWhenColumnsMove) {
    struct Case {
        int given;
        int normalised;
    } cases[] = {
        {ITEM_FLAGS_CENTRE | ITEM_FLAGS_LEFT | ITEM_FLAGS_RIGHT, ITEM_FLAGS_CENTRE},
        {ITEM_FLAGS_RIGHT | ITEM_FLAGS_LEFT, ITEM_FLAGS_RIGHT},
        {ITEM_FLAGS_DATE_ONLY | ITEM_FLAGS_TIME_ONLY, ITEM_FLAGS_DATE_ONLY},
        {ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_UPPER | ITEM_FLAGS_EDIT_NEGATIVE, ITEM_FLAGS_EDIT_NUMBER | ITEM_FLAGS_EDIT_NEGATIVE},
        {ITEM_FLAGS_EDIT_UPPER | ITEM_FLAGS_EDIT_NEGATIVE | ITEM_FLAGS_EDIT_OPERATOR, ITEM_FLAGS_EDIT_UPPER},
        {ITEM_FLAGS_COMBO_EDIT | ITEM_FLAGS_TIME_ONLY | ITEM_FLAGS_DATETIME_NONE, ITEM_FLAGS_COMBO_EDIT},
    };
    Make(0, 0);
    for (const Case& c : cases) {
        int position = list.AddColumn("x", 50, ITEM_FORMAT_EDIT, c.given);
        CListColumn column;
        ASSERT_TRUE(list.GetColumn(position, column));
        EXPECT_EQ(column.flags, c.normalised) << std::hex << c.given;
        EXPECT_EQ(column.index, position);
    }
    // Bad positions answer 0, false or -1 and never read outside the columns.
    EXPECT_EQ(list.GetColumnWidth(99), 0);
    EXPECT_EQ(list.GetColumnIndex(-1), 0);
    EXPECT_FALSE(list.SetColumnWidth(99, 10));
    EXPECT_EQ(list.FindColumn(42), -1);
}

TEST_F(ListColumns, DraggingAHeaderReordersColumnsAndCellsKeepTheirFields) {
    Make(5, 3, 500);
    auto drag = [&](int from, POINT to, WPARAM keysAtDrop = 0) {
        POINT start = HeaderPoint(from);
        Testing::SendMouse(list, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
        Testing::SendMouse(list, WM_MOUSEMOVE, start.x + 8, start.y, MK_LBUTTON);
        Testing::SendMouse(list, WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        Testing::SendMouse(list, WM_LBUTTONUP, to.x, to.y, keysAtDrop);
    };
    // Column 1 over the right half of column 3: behind it.
    drag(1, HeaderPoint(3, 20));
    EXPECT_EQ(list.ColumnIndexes(), (std::vector<int>{0, 2, 3, 1, 4}));
    // Column at position 3 (index 1) over the left half of position 1: before it.
    drag(3, HeaderPoint(1, -20));
    EXPECT_EQ(list.ColumnIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Onto its own header, or the near half of its neighbour: nothing moves.
    drag(2, HeaderPoint(2, 20));
    drag(2, HeaderPoint(3, -20));
    EXPECT_EQ(list.ColumnIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Ctrl held at the drop drops nothing; Esc during the drag cancels it.
    drag(0, HeaderPoint(4, 20), MK_CONTROL);
    EXPECT_EQ(list.ColumnIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
    POINT start = HeaderPoint(0);
    Testing::SendMouse(list, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, start.x + 8, start.y, MK_LBUTTON);
    POINT end = HeaderPoint(4, 20);
    Testing::SendMouse(list, WM_MOUSEMOVE, end.x, end.y, MK_LBUTTON);
    Testing::SendKeyDown(list, VK_ESCAPE);
    Testing::SendMouse(list, WM_LBUTTONUP, end.x, end.y, 0);
    EXPECT_EQ(list.ColumnIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Past the last column's middle: to the end. The moved column's cells still show
    // (and report) its own field.
    drag(1, HeaderPoint(4, 20));
    EXPECT_EQ(list.ColumnIndexes(), (std::vector<int>{0, 2, 3, 4, 1}));
    EXPECT_EQ(list.FindColumn(1), 4);
    EXPECT_EQ(list.GetColumnIndex(4), 1);
    parent.notes.clear();
    Click(CellPoint(2, 4));
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back().code, LCN_LEFTCLICK);
    EXPECT_EQ(parent.notes.back().row, 2);
    EXPECT_EQ(parent.notes.back().column, 1);
    // No header click (sorting) happened during any of the drags.
    EXPECT_TRUE(list.sorts.empty());
    EXPECT_EQ(list.reverses, 0);
}

// While a header column is dragged its picture goes with the pointer, held at its middle,
// and two red arrows, a popup reaching 10 pixels above and below the header, stand at the
// boundary where it would land.
TEST_F(ListColumns, ADraggedHeaderFollowsThePointerBesideRedDropArrows) {
    Make(5, 3, 500);
    const int h = list.GetHeaderHeight();
    auto screen = [&](POINT p) {
        ClientToScreen(list, &p);
        return p;
    };
    POINT start = HeaderPoint(1);
    Testing::SendMouse(list, WM_LBUTTONDOWN, start.x, start.y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, start.x + 8, start.y, MK_LBUTTON);
    ASSERT_TRUE(list.DragImage().IsShown());
    auto imageRect = [&] {
        RECT rc;
        list.DragImage().GetWindowRect(&rc);
        return rc;
    };
    RECT image = imageRect();
    EXPECT_EQ(image.right - image.left, 80) << "the column's own width";
    EXPECT_EQ(image.bottom - image.top, h);
    POINT held = screen(POINT{start.x + 8, start.y});
    EXPECT_EQ(image.left, held.x - 40);
    EXPECT_EQ(image.top, held.y - h / 2);
    // The picture: the header's face in its frame, and the title.
    const COLORREF face = list.GetColour(CListImpl::COLOUR_HEADER_BACKGROUND);
    EXPECT_EQ(Testing::GetWindowPixel(list.DragImage(), 70, h / 2), face);
    EXPECT_EQ(Testing::GetWindowPixel(list.DragImage(), 0, h / 2), list.GetColour(CListImpl::COLOUR_HEADER_BORDER));
    EXPECT_EQ(Testing::GetWindowPixel(list.DragImage(), 79, h / 2), list.GetColour(CListImpl::COLOUR_HEADER_SHADOW));
    int title = 0;
    const Testing::WindowPicture dragged(list.DragImage());
    for (int x = 1; x < 40; ++x)
        for (int y = 1; y < h - 1; ++y) title += dragged.Pixel(x, y) != face;
    EXPECT_GT(title, 5) << "the title \"C1\"";
    EXPECT_FALSE(list.DropArrows().IsShown()) << "no arrows over its own place";

    const POINT over = HeaderPoint(3, 20);
    Testing::SendMouse(list, WM_MOUSEMOVE, over.x, over.y, MK_LBUTTON);
    image = imageRect();
    held = screen(over);
    EXPECT_EQ(image.left, held.x - 40) << "the picture follows the pointer";
    EXPECT_EQ(image.top, held.y - h / 2);
    ASSERT_TRUE(list.DropArrows().IsShown());
    RECT arrows, column;
    list.DropArrows().GetWindowRect(&arrows);
    list.GetColumnRect(3, column);
    const POINT boundary = screen(POINT{column.right, 0});
    EXPECT_EQ(arrows.left, boundary.x - 7);
    EXPECT_EQ(arrows.right - arrows.left, 12);
    EXPECT_EQ(arrows.bottom - arrows.top, h + 20);
    EXPECT_EQ(arrows.top, boundary.y + h / 2 - (h + 20) / 2) << "10 pixels above the header";
    // Only the two arrows show: their stems and heads in red, nothing beside them.
    EXPECT_EQ(Testing::GetWindowPixel(list.DropArrows(), 6, 2), RGB(255, 0, 0));
    EXPECT_EQ(Testing::GetWindowPixel(list.DropArrows(), 6, 6), RGB(255, 0, 0));
    EXPECT_EQ(Testing::GetWindowPixel(list.DropArrows(), 6, h + 20 - 3), RGB(255, 0, 0));
    EXPECT_EQ(Testing::GetWindowPixel(list.DropArrows(), 6, h + 20 - 7), RGB(255, 0, 0));
    for (POINT p : {POINT{1, 1}, POINT{10, 1}, POINT{6, (h + 20) / 2}, POINT{1, h + 20 - 2}})
        EXPECT_EQ(Testing::GetWindowPixel(list.DropArrows(), p.x, p.y), CLR_INVALID) << p.x << "," << p.y;

    Testing::SendMouse(list, WM_LBUTTONUP, over.x, over.y, 0);
    EXPECT_FALSE(list.DragImage().IsShown());
    EXPECT_FALSE(list.DropArrows().IsShown());
    EXPECT_EQ(list.ColumnIndexes(), (std::vector<int>{0, 2, 3, 1, 4}));
}

class ListSelection : public ListFixture {};

TEST_F(ListSelection, MouseSelectsWithShiftAndCtrlAndReportsToOwnerAndParent) {
    Make(3, 12);
    // Taking the focus selects the first row.
    list.SetFocus();
    EXPECT_EQ(list.Selection(), (std::vector<int>{0}));
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_SELECTED}));
    parent.notes.clear();
    list.ownerNotes.clear();
    Click(CellPoint(2, 0));
    EXPECT_EQ(list.Selection(), (std::vector<int>{2}));
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_SELECTED, LCN_LEFTCLICK}));
    // Owner hears first, with the same cell.
    ASSERT_EQ(list.ownerNotes.size(), 2u);
    EXPECT_EQ(list.ownerNotes[1].code, LCN_LEFTCLICK);
    EXPECT_EQ(list.ownerNotes[1].title, "C0");

    Click(CellPoint(5, 1), MK_SHIFT);
    EXPECT_EQ(list.Selection(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(list.AnchorRow(), 2);
    Click(CellPoint(8, 1), MK_CONTROL);
    EXPECT_EQ(list.Selection(), (std::vector<int>{2, 3, 4, 5, 8}));
    // Ctrl+click on a selected row removes it without a notification; the focus stays on it.
    parent.notes.clear();
    Click(CellPoint(3, 1), MK_CONTROL);
    EXPECT_EQ(list.Selection(), (std::vector<int>{2, 4, 5, 8}));
    EXPECT_EQ(list.FocusRow(), 3);
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_LEFTCLICK}));
    // A press on one of several selected rows keeps them; the release narrows to it.
    parent.notes.clear();
    POINT p = CellPoint(4, 1);
    Testing::SendMouse(list, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    EXPECT_EQ(list.Selection(), (std::vector<int>{2, 4, 5, 8}));
    Testing::SendMouse(list, WM_LBUTTONUP, p.x, p.y, 0);
    EXPECT_EQ(list.Selection(), (std::vector<int>{4}));
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_SELECTED, LCN_LEFTCLICK}));
    // A point exactly on a column boundary hits no cell: the anchor goes, nothing is selected.
    RECT c1;
    list.GetColumnRect(1, c1);
    Testing::SendMouse(list, WM_LBUTTONDOWN, c1.left, p.y, MK_LBUTTON);
    EXPECT_EQ(list.AnchorRow(), -1);
    Testing::SendMouse(list, WM_LBUTTONUP, c1.left, p.y, 0);
    EXPECT_EQ(parent.notes.back().row, -1);
    // Right click on an unselected row selects it; released off the rows the selection goes.
    parent.notes.clear();
    POINT r = CellPoint(6, 0);
    Testing::SendMouse(list, WM_RBUTTONDOWN, r.x, r.y, MK_RBUTTON);
    Testing::SendMouse(list, WM_RBUTTONUP, r.x, r.y, 0);
    EXPECT_EQ(list.Selection(), (std::vector<int>{6}));
    Testing::SendMouse(list, WM_RBUTTONUP, 300, 290, 0);
    EXPECT_TRUE(list.Selection().empty());
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_SELECTED, LCN_RIGHTCLICK, LCN_RIGHTCLICK}));
    EXPECT_EQ(parent.notes.back().row, -1);
}

TEST_F(ListSelection, CheckBoxesLinksAndDoubleClicksReportTheirCodes) {
    Make(1, 4);
    list.AddColumn("勾选", 50, ITEM_FORMAT_CHECKBOX);
    list.AddColumn("三态", 50, ITEM_FORMAT_CHECKBOX3);
    list.AddColumn("链接", 60, ITEM_FORMAT_HYPERLINK);
    list.AddColumn("只读", 50, ITEM_FORMAT_CHECKBOX, ITEM_FLAGS_READ_ONLY);
    for (auto& row : list.rows) row = {"x", "0", "-1", "link", "0"};
    list.m_bCellFocus = 1;
    list.SetFocus();
    parent.notes.clear();
    // A click toggles a check box and reports the stored value.
    Click(CellPoint(1, 1));
    EXPECT_EQ(list.rows[1][1], "1");
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_SELECTED, LCN_MODIFIED, LCN_LEFTCLICK}));
    // A three-state box cycles -1, 0, 1, -1; Space toggles the focus cell.
    Click(CellPoint(1, 2));
    EXPECT_EQ(list.rows[1][2], "0");
    Testing::PressKey(list, VK_SPACE);
    EXPECT_EQ(list.rows[1][2], "1");
    Testing::PressKey(list, VK_SPACE);
    EXPECT_EQ(list.rows[1][2], "-1");
    // A double click toggles twice (the press and the press the list sends itself).
    parent.notes.clear();
    POINT p = CellPoint(2, 1);
    Testing::SendMouse(list, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, p.x, p.y, 0);
    Testing::SendMouse(list, WM_LBUTTONDBLCLK, p.x, p.y, MK_LBUTTON);
    Testing::SendMouse(list, WM_LBUTTONUP, p.x, p.y, 0);
    EXPECT_EQ(list.rows[2][1], "0");
    EXPECT_EQ(parent.notes.back().code, LCN_DBLCLICK);
    EXPECT_EQ(parent.notes.back().row, 2);
    EXPECT_EQ(parent.notes.back().column, 1);
    // A link reports its press; a read-only box neither toggles nor reports a change.
    parent.notes.clear();
    Click(CellPoint(3, 3));
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_SELECTED, LCN_HYPERLINK, LCN_LEFTCLICK}));
    parent.notes.clear();
    Click(CellPoint(3, 4));
    EXPECT_EQ(list.rows[3][4], "0");
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_LEFTCLICK}));
}

TEST_F(ListSelection, RubberBandSelectsTheRowsItSpansSilently) {
    Make(2, 10);
    list.SetFocus();
    parent.notes.clear();
    POINT from = CellPoint(2, 1), to = CellPoint(5, 0);
    Testing::SendMouse(list, WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
    Testing::SendMouse(list, WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    EXPECT_TRUE(list.RubberBand());
    EXPECT_EQ(list.Selection(), (std::vector<int>{2, 3, 4, 5}));
    Testing::SendMouse(list, WM_LBUTTONUP, to.x, to.y, 0);
    EXPECT_FALSE(list.RubberBand());
    EXPECT_EQ(list.Selection(), (std::vector<int>{2, 3, 4, 5}));
    // The press selected row 2; the band itself reports nothing, nor does its release.
    EXPECT_EQ(parent.Codes(), (std::vector<int>{LCN_SELECTED}));
}

TEST_F(ListSelection, TitleTipShowsTheWholeTextOfATruncatedCell) {
    Make(2, 5);
    list.rows[1][0] = "a text much too long for its narrow column";
    list.rows[2][0] = "short";
    POINT shortCell = CellPoint(2, 0);
    Testing::SendMouse(list, WM_MOUSEMOVE, shortCell.x - 20, shortCell.y, 0);
    EXPECT_FALSE(list.TitleTip().IsWindowVisible());
    POINT longCell = CellPoint(1, 0);
    Testing::SendMouse(list, WM_MOUSEMOVE, longCell.x - 20, longCell.y, 0);
    EXPECT_TRUE(list.TitleTip().IsWindowVisible());
    RECT tip;
    list.TitleTip().GetWindowRect(&tip);
    EXPECT_GT(tip.right - tip.left, 80);
    // A click on the tip goes to the cell under it.
    Testing::SendMouse(list.TitleTip(), WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
    Testing::SendMouse(list.TitleTip(), WM_LBUTTONUP, 10, 5, 0);
    Testing::PumpUntil([&] { return !list.Selection().empty(); }, 2000);
    EXPECT_EQ(list.Selection(), (std::vector<int>{1}));
    // Leaving the tip hides it.
    Testing::SendMouse(list.TitleTip(), WM_MOUSEMOVE, 500, 500, 0);
    EXPECT_FALSE(list.TitleTip().IsWindowVisible());
}

// The tip may stick out of the list; a click on that part is no click into the list (the
// list's hit test says where the point is), while a click over the list selects the cell.
TEST_F(ListSelection, TitleTipClicksGoWhereTheListsHitTestSays) {
    Make(1, 3, 120, 200);
    list.rows[1][0] = "a text much too long for its narrow column and for the whole list";
    POINT cell = CellPoint(1, 0);
    Testing::SendMouse(list, WM_MOUSEMOVE, cell.x - 20, cell.y, 0);
    ASSERT_TRUE(list.TitleTip().IsWindowVisible());
    RECT tip, frame;
    list.TitleTip().GetWindowRect(&tip);
    list.GetWindowRect(&frame);
    ASSERT_GT(tip.right, frame.right + 20) << "the tip sticks out of the list";
    parent.notes.clear();
    const int outside = frame.right + 10 - tip.left;  // tip coordinates
    Testing::SendMouse(list.TitleTip(), WM_LBUTTONDOWN, outside, 5, MK_LBUTTON);
    Testing::SendMouse(list.TitleTip(), WM_LBUTTONUP, outside, 5, 0);
    Testing::PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(list.Selection().empty());
    EXPECT_TRUE(parent.notes.empty()) << "no click, no selection reported";
    EXPECT_NE(GetCapture(), list.m_hWnd);

    Testing::SendMouse(list.TitleTip(), WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
    Testing::SendMouse(list.TitleTip(), WM_LBUTTONUP, 10, 5, 0);
    EXPECT_TRUE(Testing::PumpUntil([&] { return !list.Selection().empty(); }, 2000));
    EXPECT_EQ(list.Selection(), (std::vector<int>{1}));
}

TEST_F(ListSelection, KeyboardMovesSelectsRangesAndRespectsSingleSelection) {
    Make(2, 30, 400, 0);
    // Exactly 5 fully visible rows.
    list.MoveWindow(0, 0, 400, list.GetHeaderHeight() + 5 * list.GetRowHeight());
    Testing::Pump();
    list.SetFocus();
    // The focus selects the first row when nothing is selected.
    EXPECT_EQ(list.Selection(), (std::vector<int>{0}));
    Testing::PressKey(list, VK_DOWN);
    Testing::PressKey(list, VK_DOWN, MOD_SHIFT);
    Testing::PressKey(list, VK_DOWN, MOD_SHIFT);
    EXPECT_EQ(list.Selection(), (std::vector<int>{1, 2, 3}));
    // Ctrl moves the focus only.
    Testing::PressKey(list, VK_DOWN, MOD_CONTROL);
    EXPECT_EQ(list.FocusRow(), 4);
    EXPECT_EQ(list.Selection(), (std::vector<int>{1, 2, 3}));
    Testing::PressKey(list, VK_END);
    EXPECT_EQ(list.Selection(), (std::vector<int>{29}));
    Testing::PressKey(list, VK_DOWN);
    EXPECT_EQ(list.Selection(), (std::vector<int>{29}));
    EXPECT_GT(list.GetTopRow(), 0);  // scrolled to show it
    for (int i = 0; i < 24; ++i) Testing::PressKey(list, VK_UP);
    EXPECT_EQ(list.Selection(), (std::vector<int>{5}));
    Testing::PressKey(list, VK_PRIOR);
    EXPECT_EQ(list.Selection(), (std::vector<int>{1}));
    Testing::PressKey(list, VK_HOME);
    Testing::PressKey(list, VK_UP);
    EXPECT_EQ(list.Selection(), (std::vector<int>{0}));
    Testing::PressKey(list, 'A', MOD_CONTROL);
    EXPECT_EQ(list.Selection().size(), 30u);

    list.m_bSingleSelect = 1;
    Click(CellPoint(2, 0));
    Click(CellPoint(3, 0), MK_CONTROL);
    EXPECT_EQ(list.Selection(), (std::vector<int>{3}));
    Click(CellPoint(1, 0), MK_SHIFT);
    EXPECT_EQ(list.Selection(), (std::vector<int>{1}));
    Testing::PressKey(list, 'A', MOD_CONTROL);
    EXPECT_EQ(list.Selection(), (std::vector<int>{1}));
}

TEST_F(ListSelection, SelectionFollowsInsertsAndDeletes) {
    Make(2, 10);
    list.SelectItem(3, -1, 0);
    list.SelectItem(6, -1, MK_CONTROL);
    list.InsertRow(2, {"new", "row"}, 900);
    EXPECT_EQ(list.Selection(), (std::vector<int>{4, 7}));
    EXPECT_EQ(list.FocusRow(), 7);
    list.RemoveRow(7);
    EXPECT_EQ(list.Selection(), (std::vector<int>{4}));
    EXPECT_EQ(list.FocusRow(), -1);
    list.RemoveRow(0);
    EXPECT_EQ(list.Selection(), (std::vector<int>{3}));
    // Rows outside the list are refused.
    EXPECT_FALSE(list.SelectItem(10, -1, 0));
    EXPECT_FALSE(list.SelectItem(-1, -1, 0));
}

TEST_F(ListSelection, HeaderClicksSortThenReverseAndClearTheSelection) {
    Make(3, 5);
    list.SelectItem(2, -1, 0);
    Click(HeaderPoint(1));
    EXPECT_EQ(list.sorts, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_EQ(list.SortFlag(), 1);
    EXPECT_TRUE(list.Selection().empty());
    Click(HeaderPoint(1));
    EXPECT_EQ(list.reverses, 1);
    EXPECT_EQ(list.SortFlag(), 0);
    Click(HeaderPoint(2));
    EXPECT_EQ(list.sorts.back(), (std::pair<int, bool>{2, true}));
    EXPECT_EQ(list.SortFlag(), 1);
    // Owners may turn sorting off.
    list.m_bSortOnHeaderClick = 0;
    Click(HeaderPoint(0));
    EXPECT_EQ(list.sorts.size(), 2u);
}

TEST_F(ListSelection, TypeAheadStepsThroughRowsOfTheSearchColumn) {
    Make(1, 0);
    for (const char* t : {"apple", "Banana", "avocado", "cherry", "Abc"}) list.rows.push_back({t});
    list.keys = {1, 2, 3, 4, 5};
    list.ResetScrollBars(-1, SB_BOTH, false);
    list.SetFocus();
    list.SelectItem(3, -1, 0);
    // A first letter searches from the top; the same letter again steps on, wrapping.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Testing::PressKey(list, 'A');
        seen.push_back(list.Selection().at(0));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 4, 0}));
    Testing::PressKey(list, 'V');  // "av": the next row below that begins with it
    EXPECT_EQ(list.Selection(), (std::vector<int>{2}));
    Testing::PressKey(list, 'O');  // "avo": the current row still begins with it
    EXPECT_EQ(list.Selection(), (std::vector<int>{2}));
}

}  // namespace
}  // namespace ListTest
