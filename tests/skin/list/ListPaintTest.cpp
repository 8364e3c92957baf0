// Pictures of the list's cells, compared at the pixels that matter with the same drawing
// done on its own: check-box images by value, the progress bar's fill (clipped to 0 and
// 100 %), date-only and time-only texts, the sort arrow of the sorted column after one
// and two header clicks, and a link under the pointer in the link font and colour; a
// repaint of a few cells draws those cells only; and the frame that shows the keyboard in
// a list with no row marked comes and goes all round, whatever part is painted.
#include <algorithm>

#include "ListTestSupport.h"
#include "platform/ui/Gdi.h"
#include "skin/list/ListEditors.h"
#include "skin/list/ListImages.h"

namespace ListTest {
namespace {

class ListPaint : public ListFixture {
protected:
    // The list's picture of a rectangle (client coordinates) against what `draw` makes of
    // an area of the list's background the same size: the number of pixels that differ.
    int Differences(const RECT& area, const std::function<void(HDC, const RECT&)>& draw) {
        const CRect rc(area);
        HBITMAP shown = Testing::CaptureWindow(list);
        CClientDC screen(list);
        CDC dc;
        dc.CreateCompatibleDC(screen);
        CBitmap expected;
        expected.CreateCompatibleBitmap(screen, rc.Width(), rc.Height());
        HGDIOBJ old = dc.SelectBitmap(expected);
        CRect local(0, 0, rc.Width(), rc.Height());
        dc.FillSolidRect(&local, list.GetColour(CListImpl::COLOUR_BACKGROUND));
        draw(dc, local);
        dc.SelectBitmap(old);
        int differ = 0;
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x)
                differ += GetBitmapPixel(shown, rc.left + x, rc.top + y) != GetBitmapPixel(expected, x, y);
        DeleteObject(shown);
        return differ;
    }
    // The text rectangle of a cell, as the list lays its contents out.
    RECT TextRect(int row, int position) {
        RECT cell;
        EXPECT_TRUE(list.GetCellRect(row, position, cell));
        CRect text(cell.left, cell.top, cell.right - 1, cell.bottom);
        text.left += position == 0 ? 4 : 3;
        text.DeflateRect(4, 0);
        return text;
    }
};

TEST_F(ListPaint, CheckBoxesShowTheImageOfTheirValue) {
    Make(1, 0);
    list.AddColumn("两态", 60, ITEM_FORMAT_CHECKBOX);
    list.AddColumn("三态", 60, ITEM_FORMAT_CHECKBOX3);
    list.rows = {{"", "1", "-1"}, {"", "0", "0"}, {"", "7", "1"}};
    list.ResetScrollBars(-1, SB_BOTH, true);
    struct Case {
        int row, position, image;
    } cases[] = {{0, 1, IMAGE_CHECK_BLUE}, {1, 1, IMAGE_CHECK_EMPTY}, {2, 1, IMAGE_CHECK_BLUE},
                 {0, 2, IMAGE_CHECK_CROSS}, {1, 2, IMAGE_CHECK_EMPTY}, {2, 2, IMAGE_CHECK_GREEN}};
    for (const Case& c : cases) {
        RECT cell;
        ASSERT_TRUE(list.GetCellRect(c.row, c.position, cell));
        const RECT text = TextRect(c.row, c.position);
        const int x = (text.left + text.right) / 2 - 8 - 1 - cell.left, y = (text.top + text.bottom) / 2 - 8 - cell.top;
        EXPECT_EQ(Differences(cell, [&](HDC dc, const RECT&) {
                      ImageList_DrawEx(list.Images(), c.image, dc, x, y, 16, 16, CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT);
                  }),
                  0)
            << c.row << "," << c.position;
    }
}

TEST_F(ListPaint, ProgressFillsItsShareOfTheBarBetweenNoneAndAll) {
    Make(1, 0);
    list.AddColumn("进度", 110, ITEM_FORMAT_PROGRESS);
    list.rows = {{"", "150"}, {"", "-5"}, {"", "37.5"}, {"", "100"}};
    list.ResetScrollBars(-1, SB_BOTH, true);
    const COLORREF background = list.GetColour(CListImpl::COLOUR_BACKGROUND);
    struct Case {
        int row;
        double share;
    } cases[] = {{0, 1.0}, {1, 0.0}, {2, 0.375}, {3, 1.0}};
    for (const Case& c : cases) {
        RECT cell;
        ASSERT_TRUE(list.GetCellRect(c.row, 1, cell));
        CRect bar(cell.left, cell.top, cell.right - 1, cell.bottom);
        bar.DeflateRect(6, 5);  // the frame's 3 and 2, then 3 more inside it
        const int filled = static_cast<int>(bar.Width() * c.share);
        const int y = (bar.top + bar.bottom) / 2;
        auto green = [](COLORREF p) { return GetGValue(p) > GetRValue(p) + 40 && GetGValue(p) > GetBValue(p) + 40; };
        int greens = 0;
        const Testing::WindowPicture shown(list);
        for (int x = bar.left; x < bar.right; ++x) {
            const COLORREF p = shown.Pixel(x, y);
            if (x < bar.left + filled) greens += green(p);
            else EXPECT_EQ(p, background) << c.row << " at " << x;
        }
        EXPECT_EQ(greens, filled) << c.row;
        EXPECT_FALSE(green(shown.Pixel(bar.right + 1, y))) << c.row << ": nothing beyond the bar";
    }
}

TEST_F(ListPaint, DateCellsShowTheDateTheTimeOrBoth) {
    Make(1, 0, 600);
    list.AddColumn("日期", 120, ITEM_FORMAT_DATETIME, ITEM_FLAGS_DATE_ONLY);
    list.AddColumn("时间", 120, ITEM_FORMAT_DATETIME, ITEM_FLAGS_TIME_ONLY);
    list.AddColumn("日期时间", 160, ITEM_FORMAT_DATETIME);
    list.rows = {{"", "20240305093015", "20240305093015", "20240305093015"}, {"", "", "", ""}};
    list.ResetScrollBars(-1, SB_BOTH, true);
    const char* texts[] = {"2024/3/5", "9:30:15", "2024/3/5 9:30:15"};
    for (int position = 1; position <= 3; ++position) {
        RECT cell;
        ASSERT_TRUE(list.GetCellRect(0, position, cell));
        RECT text = TextRect(0, position);
        OffsetRect(&text, -cell.left, -cell.top);
        EXPECT_EQ(Differences(cell, [&](HDC dc, const RECT&) {
                      SelectObject(dc, list.GetListFontHandle());
                      SetTextColor(dc, list.GetColour(CListImpl::COLOUR_ITEM_TEXT));
                      SetBkMode(dc, TRANSPARENT);
                      DrawText(dc, texts[position - 1], -1, &text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
                  }),
                  0)
            << texts[position - 1];
        // An empty date cell draws nothing.
        ASSERT_TRUE(list.GetCellRect(1, position, cell));
        EXPECT_EQ(Differences(cell, [](HDC, const RECT&) {}), 0) << position;
    }
}

TEST_F(ListPaint, TheSortedColumnShowsItsArrowDownThenUp) {
    Make(3, 4);
    const RECT header = [&] {
        RECT rc;
        list.GetColumnRect(1, rc);
        return rc;
    }();
    const int h = header.bottom - header.top;
    // The arrow: 4 pixels right of the text area, which gives up 15 pixels for it (the
    // column's divider lines at its right edge and the header's frame below left out).
    const int x = header.right - 15 - 5 + 4 - header.left, y = h / 2 - 3;
    auto arrowShown = [&](int image) {
        return Differences(CRect(header.left + x, header.top + y, header.left + x + 14, header.bottom - 1), [&](HDC dc, const RECT&) {
                   CRect face(0, 0, 14, h - y - 1);
                   FillSolidRect(dc, &face, list.GetColour(CListImpl::COLOUR_HEADER_BACKGROUND));
                   ImageList_DrawEx(list.Images(), image, dc, 0, 0, 16, std::min(16, h - y), CLR_DEFAULT, CLR_DEFAULT,
                                    ILD_TRANSPARENT);
               }) == 0;
    };
    EXPECT_FALSE(arrowShown(IMAGE_SORT_DOWN));
    Click(HeaderPoint(1));
    EXPECT_TRUE(arrowShown(IMAGE_SORT_DOWN)) << "after the first click";
    Click(HeaderPoint(1));
    EXPECT_TRUE(arrowShown(IMAGE_SORT_UP)) << "after the second";
}

TEST_F(ListPaint, ALinkUnderThePointerTakesTheLinkFontAndColour) {
    Make(1, 3);
    list.AddColumn("链接", 120, ITEM_FORMAT_HYPERLINK);
    for (auto& row : list.rows) row.push_back("打开网页");
    list.ResetScrollBars(-1, SB_BOTH, true);
    RECT cell;
    ASSERT_TRUE(list.GetCellRect(1, 1, cell));
    RECT text = TextRect(1, 1);
    OffsetRect(&text, -cell.left, -cell.top);
    auto drawn = [&](HFONT font, COLORREF colour) {
        return Differences(cell, [&](HDC dc, const RECT&) {
            SelectObject(dc, font);
            SetTextColor(dc, colour);
            SetBkMode(dc, TRANSPARENT);
            DrawText(dc, "打开网页", -1, &text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        });
    };
    EXPECT_EQ(drawn(list.GetListFontHandle(), list.GetColour(CListImpl::COLOUR_ITEM_TEXT)), 0) << "not under the pointer";
    const POINT over = CellPoint(1, 1);
    Testing::SendMouse(list, WM_MOUSEMOVE, over.x, over.y);
    EXPECT_EQ(drawn(list.LinkFont(), list.GetColour(CListImpl::COLOUR_HYPERLINK)), 0) << "underlined, in the link colour";
    int underline = 0;
    const Testing::WindowPicture shown(list);
    for (int x = cell.left; x < cell.right; ++x)
        for (int y = cell.top; y < cell.bottom; ++y) underline += shown.Pixel(x, y) == list.GetColour(CListImpl::COLOUR_HYPERLINK);
    EXPECT_GT(underline, 20);
}

TEST_F(ListPaint, InvalidatedCellsAreTheOnlyCellsDrawnAgain) {
    Make(5, 10, 420);
    Testing::Pump();
    // Two cells apart in one row, and one of another row: the cells between them and
    // the rest of the rows are not drawn, though they lie in the rectangle around them.
    list.asked.clear();
    list.InvalidateCells(2, [](int position) { return position == 1 || position == 3; });
    list.InvalidateCells(6, [](int position) { return position == 0; });
    list.UpdateWindow();
    std::sort(list.asked.begin(), list.asked.end());
    const std::vector<std::pair<int, int>> drawn{{2, 1}, {2, 3}, {6, 0}};
    EXPECT_EQ(list.asked, drawn);

    // Side by side cells are one rectangle; a row out of view invalidates nothing.
    Testing::RecordInvalidations(list);
    list.InvalidateCells(3, [](int position) { return position >= 1 && position <= 2; });
    list.InvalidateCells(40, [](int) { return true; });
    const std::vector<RECT> rects = Testing::TakeInvalidatedRects(list);
    ASSERT_EQ(rects.size(), 1u);
    RECT first{}, second{};
    ASSERT_TRUE(list.GetCellRect(3, 1, first));
    ASSERT_TRUE(list.GetCellRect(3, 2, second));
    EXPECT_EQ(CRect(rects[0]), CRect(first.left, first.top, second.right, second.bottom));
}

// The frame that shows the keyboard in a list with no row marked, as the screen shows it
// (what was painted last): on the list's left edge low down, where no row comes. It shows
// on the empty list and stays when a row comes that is not chosen; choosing the row
// repaints that row only, and the frame goes all the same; it comes back when the choice
// is undone, and goes with the keyboard.
TEST_F(ListPaint, TheKeyboardsFrameComesAndGoesWhole) {
    Make(3, 0);
    RECT client{};
    list.GetClientRect(&client);
    const int y = client.bottom * 3 / 4;
    const COLORREF outline = list.GetColour(CListImpl::COLOUR_SELECT_OUTER);
    const auto framed = [&] {
        for (int x = 0; x < 4; ++x)
            if (Testing::GetShownPixel(list, x, y) == outline) return true;
        return false;
    };
    const auto settled = [&](bool wanted) { return Testing::PumpUntil([&] { return framed() == wanted; }, 2000); };
    ASSERT_NE(outline, list.GetColour(CListImpl::COLOUR_BACKGROUND));
    list.UpdateWindow();
    EXPECT_FALSE(framed()) << "a frame without the keyboard";
    SetFocus(list);
    EXPECT_TRUE(settled(true)) << "the empty list with the keyboard shows no frame";
    list.InsertRow(0, {"a", "b", "c"}, 100);
    Testing::Pump();
    EXPECT_TRUE(framed()) << "a row not chosen took the frame away";
    list.SelectItem(0, -1, 0);
    EXPECT_TRUE(settled(false)) << "the frame stayed beside the chosen row";
    list.ResetSelection();
    EXPECT_TRUE(settled(true)) << "the frame did not come back";
    SetFocus(parent);
    EXPECT_TRUE(settled(false)) << "the frame stayed when the keyboard left";
}

}  // namespace
}  // namespace ListTest
