// Painting: one off-screen bitmap per paint; the background, the rows that meet the
// clip box (selection boxes, focus cell, cell colours, text, check boxes, links,
// progress bars, dates), the rubber band, the frame that shows the keyboard in a list
// with no row marked, the header with its sort arrow and the drop arrows, and last the
// scroll bars.
#include "skin/list/ListImpl.h"

#include <algorithm>
#include <cstdlib>

#include "skin/list/DcRestore.h"
#include "skin/list/ListEditors.h"
#include "skin/list/ListImages.h"

namespace ListCtrl {

using namespace Platform;

namespace {

TRIVERTEX Vertex(int x, int y, COLORREF c) {
    TRIVERTEX v;
    v.x = x;
    v.y = y;
    v.Red = static_cast<WORD>(GetRValue(c) << 8);
    v.Green = static_cast<WORD>(GetGValue(c) << 8);
    v.Blue = static_cast<WORD>(GetBValue(c) << 8);
    return v;
}

void VerticalGradient(HDC dc, const CRect& rc, COLORREF top, COLORREF bottom) {
    if (rc.IsRectEmpty()) return;
    TRIVERTEX v[2] = {Vertex(rc.left, rc.top, top), Vertex(rc.right, rc.bottom, bottom)};
    GRADIENT_RECT r;
    GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    RestorePen(dc, old);
}

bool Meets(const CRect& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

unsigned CListImpl::TextFlags(int flags) {
    unsigned f = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (flags & ITEM_FLAGS_CENTRE) f |= DT_CENTER;
    else if (flags & ITEM_FLAGS_RIGHT) f |= DT_RIGHT;
    return f;
}

LRESULT CListImpl::OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&) {
    if (msg == WM_PRINTCLIENT) {
        HDC target = reinterpret_cast<HDC>(wParam);
        CRect client;
        GetClientRect(&client);
        CMemoryDC dc(target, client);
        PaintList(dc, client);
        return 0;
    }
    // Only what was invalidated is drawn, part by part: the cells a tick changed, not the
    // rectangle around them.
    const std::vector<RECT> parts = GetUpdateParts(m_hWnd);
    CPaintDC paint(m_hWnd);
    for (const RECT& part : parts) {
        CMemoryDC dc(paint, part);
        PaintList(dc, part);
    }
    return 0;
}

void CListImpl::PaintList(HDC dc, const RECT& area) {
    CRect view;
    GetListClientRect(&view);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
    CRect clip;
    const int region = GetClipBox(dc, &clip);
    if (region != ERROR_REGION && region != NULLREGION && !clip.IsRectEmpty()) {
        UpdateSkin(dc);
        const int h = GetHeaderHeight();
        if (m_hAnimImage) {
            // The slide of line and page scrolling: the rows area comes from the picture.
            const int rowsVisible = VisibleRows(true) * m_nRowHeight;
            const int srcY = m_bAnimateDown ? m_nAnimImageHeight - rowsVisible - m_nAnimPixelsLeft : m_nAnimPixelsLeft;
            CDC src;
            src.CreateCompatibleDC(dc);
            HGDIOBJ old = src.SelectBitmap(m_hAnimImage);
            BitBlt(dc, view.left, h, view.Width(), view.Height() - h, src, 0, std::max(srcY, 0), SRCCOPY);
            src.SelectBitmap(old);
        } else if (m_nRowHeight > 0) {
            const int first = GetTopRow(), count = GetItemCount();
            const int x = m_ScrollBar.GetScrollPos(SB_HORZ);
            for (int row = first; row < count; ++row) {
                CRect rowRect(view.left - x, h + (row - first) * m_nRowHeight, view.left + m_nTotalWidth - 1 - x, 0);
                rowRect.bottom = rowRect.top + m_nRowHeight;
                if (rowRect.top >= clip.bottom || clip.right <= rowRect.left) break;
                if (rowRect.bottom > clip.top && rowRect.right > clip.left) DrawRow(dc, rowRect, clip, row);
            }
        }
        if (m_bRubberBand) DrawRubberBand(dc);
        const bool framed = KeyboardWithoutMark();
        if (framed) DrawKeyboardFrame(dc, CRect(view.left, h, view.right, view.bottom));
        if (framed != m_bKeyboardFramed) {
            // The frame runs round the whole list: come or gone, it is painted anew all round,
            // not only in the part painted now.
            m_bKeyboardFramed = framed;
            Invalidate(FALSE);
        }
        DrawHeader(dc, clip);
    }
    RestoreDC(dc, saved);
    // The bars, and the frame they draw around the client area, when the area reaches them.
    const bool inside = area.left > view.left && area.top > view.top && area.right < view.right && area.bottom < view.bottom;
    if (!inside) m_ScrollBar.Paint(dc);
}

void CListImpl::DrawSelectionBox(HDC dc, const RECT& rc, COLORREF outer, COLORREF inner, COLORREF top,
                                 COLORREF bottom) {
    CBrush back;
    back.CreateSolidBrush(m_colours[COLOUR_BACKGROUND]);
    CPen outerPen, innerPen;
    outerPen.CreatePen(PS_SOLID, 1, outer);
    innerPen.CreatePen(PS_SOLID, 1, inner);
    HGDIOBJ oldBrush = SelectObject(dc, back);
    HGDIOBJ oldPen = SelectObject(dc, outerPen);
    CRect box(rc);
    RoundRect(dc, box.left, box.top, box.right, box.bottom, 5, 5);
    box.DeflateRect(1, 1);
    SelectObject(dc, innerPen);
    RoundRect(dc, box.left, box.top, box.right, box.bottom, 2, 2);
    RestorePen(dc, oldPen);
    RestoreBrush(dc, oldBrush);
    box.DeflateRect(1, 1);
    VerticalGradient(dc, box, top, bottom);
}

bool CListImpl::KeyboardWithoutMark() {
    if (GetFocus() != m_hWnd) return false;
    const int count = GetItemCount();
    return std::none_of(m_setSelected.begin(), m_setSelected.end(), [count](int row) { return row < count; });
}

void CListImpl::DrawKeyboardFrame(HDC dc, const RECT& rows) {
    CRect frame(rows);
    frame.DeflateRect(1, 1);
    if (frame.IsRectEmpty()) return;
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, m_colours[COLOUR_SELECT_OUTER]);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, frame.left, frame.top, frame.right, frame.bottom, 5, 5);
    RestorePen(dc, oldPen);
    RestoreBrush(dc, oldBrush);
}

void CListImpl::DrawRow(HDC dc, const RECT& rowRect, const RECT& clip, int row) {
    int focusRow, focusColumn;
    GetFocusCell(focusRow, focusColumn);
    const bool selected = IsSelected(row);
    const bool focused = GetFocus() == m_hWnd || m_bEditing;
    if (selected) {
        if (focused)
            DrawSelectionBox(dc, rowRect, m_colours[COLOUR_SELECT_OUTER], m_colours[COLOUR_SELECT_INNER],
                             m_colours[COLOUR_SELECT_TOP], m_colours[COLOUR_SELECT_BOTTOM]);
        else
            DrawSelectionBox(dc, rowRect, m_colours[COLOUR_NOFOCUS_OUTER], m_colours[COLOUR_NOFOCUS_INNER],
                             m_colours[COLOUR_NOFOCUS_TOP], m_colours[COLOUR_NOFOCUS_BOTTOM]);
    }
    int left = rowRect.left;
    for (int position = 0; position < GetColumnCount(); ++position) {
        const int width = m_aColumns[static_cast<std::size_t>(position)].width;
        CRect cell(left, rowRect.top, left + width - 1, rowRect.bottom);
        left += width;
        if (clip.right <= cell.left) break;
        if (cell.right <= clip.left || width == 1) continue;
        if (GetColumnFormat(row, position) == ITEM_FORMAT_ENDROW) break;
        if (m_bCellFocus && row == focusRow && position == focusColumn) {
            if (focused) {
                DrawSelectionBox(dc, cell, m_colours[COLOUR_SELECT_OUTER], m_colours[COLOUR_SELECT_INNER],
                                 m_colours[COLOUR_FOCUS_TOP], m_colours[COLOUR_FOCUS_BOTTOM]);
                if (m_bEditing) {
                    CRect inside = cell;
                    inside.DeflateRect(2, 2);
                    if (!inside.IsRectEmpty()) FillSolidRect(dc, &inside, m_colours[COLOUR_BACKGROUND]);
                }
            }
            DrawCell(dc, cell, row, position, true);
            continue;
        }
        DrawCell(dc, cell, row, position, false);
    }
}

void CListImpl::DrawCell(HDC dc, const RECT& cellRect, int row, int position, bool focusCell) {
    const CRect cell(cellRect);
    COLORREF background = m_colours[COLOUR_BACKGROUND];
    COLORREF text = m_colours[COLOUR_ITEM_TEXT];
    if (!focusCell) {
        const bool given = GetItemColors(row, position, background, text);
        if (given && background != m_colours[COLOUR_BACKGROUND] && !IsSelected(row) && !cell.IsRectEmpty())
            FillSolidRect(dc, &cell, background);
    }
    CRect textRect = cell;
    textRect.left += position == 0 ? 4 : 3;
    textRect.DeflateRect(4, 0);
    if (textRect.IsRectEmpty()) return;
    const int index = GetColumnIndex(position);
    const int format = GetColumnFormat(row, position);
    const int flags = GetColumnFlags(row, position);
    const std::string value = GetItemText(row, index);
    HFONT font = GetItemFont(row, position);
    if (format == ITEM_FORMAT_HYPERLINK && row == m_nHotRow && position == m_nHotColumn && !(flags & ITEM_FLAGS_READ_ONLY)) {
        font = m_hLinkFont;
        text = m_colours[COLOUR_HYPERLINK];
    }
    switch (format) {
    case ITEM_FORMAT_CHECKBOX:
    case ITEM_FORMAT_CHECKBOX3: {
        const int v = std::atoi(value.c_str());
        int image = format == ITEM_FORMAT_CHECKBOX ? (v > 0 ? IMAGE_CHECK_BLUE : IMAGE_CHECK_EMPTY)
                                                   : (v < 0 ? IMAGE_CHECK_CROSS : (v == 0 ? IMAGE_CHECK_EMPTY : IMAGE_CHECK_GREEN));
        int cx = 16, cy = 16;
        ImageList_GetIconSize(m_hImages, &cx, &cy);
        const CPoint middle = textRect.CenterPoint();
        const int x = middle.x - cx / 2 - 1, y = middle.y - cy / 2;
        const int w = std::min(cx, static_cast<int>(cell.right) - x), h = std::min(cy, static_cast<int>(cell.bottom) - y);
        if (w > 0 && h > 0) ImageList_DrawEx(m_hImages, image, dc, x, y, w, h, CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT);
        return;
    }
    case ITEM_FORMAT_PROGRESS: {
        CRect bar = cell;
        bar.DeflateRect(3, 2);
        if (bar.IsRectEmpty()) return;
        DrawSelectionBox(dc, bar, m_colours[COLOUR_HEADER_SHADOW], m_colours[COLOUR_HEADER_BACKGROUND],
                         m_colours[COLOUR_BACKGROUND], m_colours[COLOUR_BACKGROUND]);
        bar.DeflateRect(3, 3);
        double p = std::atof(value.c_str());
        p = std::max(0.0, std::min(p, 100.0));
        CRect done = bar;
        done.right = bar.left + static_cast<int>(bar.Width() * p / 100);
        VerticalGradient(dc, done, m_colours[COLOUR_PROGRESS_TOP], m_colours[COLOUR_PROGRESS_BOTTOM]);
        return;
    }
    default:
        break;
    }
    std::string shown = value;
    if (format == ITEM_FORMAT_DATETIME) {
        SYSTEMTIME st;
        shown = !value.empty() && ParseCellDate(value, st) ? FormatDateText(st, flags) : std::string();
    }
    if (shown.empty()) return;
    HGDIOBJ oldFont = SelectObject(dc, font ? font : m_hListFont);
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, shown, -1, &textRect, TextFlags(flags));
    SelectObject(dc, oldFont);
}

void CListImpl::DrawRubberBand(HDC dc) {
    CRect client;
    GetListClientRect(&client);
    const int x = m_ScrollBar.GetScrollPos(SB_HORZ), v = m_ScrollBar.GetScrollPos(SB_VERT);
    CRect band = m_rcRubberBand;
    band.OffsetRect(-x, -v);
    SCROLLINFO si;
    m_ScrollBar.GetScrollInfo(SB_HORZ, si);
    if (x >= si.nMax - static_cast<int>(si.nPage) + 1) band.right = std::min(band.right, client.right);
    if (x == 0) band.left = std::max(band.left, client.left);
    m_ScrollBar.GetScrollInfo(SB_VERT, si);
    if (v >= si.nMax - static_cast<int>(si.nPage) + 1) band.bottom = std::min(band.bottom, client.bottom);
    if (v == 0) band.top = std::max<LONG>(band.top, GetHeaderHeight());
    CRect rows = client;
    rows.top = GetHeaderHeight();
    CRect tint;
    if (tint.IntersectRect(band, rows) && !tint.IsRectEmpty()) {
        const int w = tint.Width(), h = tint.Height();
        CDC copy, fill;
        copy.CreateCompatibleDC(dc);
        fill.CreateCompatibleDC(dc);
        CBitmap copyBmp, fillBmp;
        copyBmp.CreateCompatibleBitmap(dc, w, h);
        fillBmp.CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ oldCopy = copy.SelectBitmap(copyBmp);
        HGDIOBJ oldFill = fill.SelectBitmap(fillBmp);
        copy.BitBlt(0, 0, w, h, dc, tint.left, tint.top, SRCCOPY);
        fill.FillSolidRect(0, 0, w, h, m_colours[COLOUR_SELECTED_ITEM]);
        BLENDFUNCTION blend;
        blend.SourceConstantAlpha = 180;
        fill.AlphaBlend(0, 0, w, h, copy, 0, 0, w, h, blend);
        BitBlt(dc, tint.left, tint.top, w, h, fill, 0, 0, SRCCOPY);
        copy.SelectBitmap(oldCopy);
        fill.SelectBitmap(oldFill);
    }
    CBrush frame;
    frame.CreateSolidBrush(m_colours[COLOUR_SELECTED_ITEM]);
    FrameRect(dc, &band, frame);
}

void CListImpl::DrawHeaderCell(HDC dc, const RECT& cellRect, int position, bool withSortArrow) {
    const CListColumn& column = m_aColumns[static_cast<std::size_t>(position)];
    const CRect cell(cellRect);
    CRect text = cell;
    text.left += position == 0 ? 4 : 3;
    text.OffsetRect(0, 1);
    const bool arrow = withSortArrow && m_bSortOnHeaderClick && cell.Width() > 15 && !column.fixed &&
                       column.index == m_nSortColumn;
    if (arrow) text.right -= 15;
    text.left += 4;
    text.right -= 5;
    int cx = 16, cy = 16;
    ImageList_GetIconSize(m_hImages, &cx, &cy);
    if (column.image != -1) {
        int x = column.title.empty() ? (text.left + text.right) / 2 - cx / 2 - 1 : static_cast<int>(text.left);
        int y = (cell.top + cell.bottom) / 2 - cy / 2;
        int w = std::min(cx, static_cast<int>(cell.right) - 2 - x), h = std::min(cy, static_cast<int>(cell.bottom) - y);
        if (w > 0 && h > 0) ImageList_DrawEx(m_hImages, column.image, dc, x, y, w, h, CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT);
        text.left += cx + 4;
    }
    if (!column.title.empty() && !text.IsRectEmpty()) {
        HGDIOBJ old = SelectObject(dc, m_hListFont);
        SetTextColor(dc, m_colours[COLOUR_HEADER_TEXT]);
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, column.title, -1, &text, TextFlags(column.flags));
        SelectObject(dc, old);
    }
    if (arrow) {
        int x = text.right + 4, y = cell.Height() / 2 - 3 + cell.top;
        int w = std::min(cx, static_cast<int>(cell.right) - x), h = std::min(cy, static_cast<int>(cell.bottom) - y);
        if (w > 0 && h > 0)
            ImageList_DrawEx(m_hImages, m_bSortFlag ? IMAGE_SORT_DOWN : IMAGE_SORT_UP, dc, x, y, w, h, CLR_DEFAULT,
                             CLR_DEFAULT, ILD_TRANSPARENT);
    }
}

void CListImpl::DrawHeader(HDC dc, const RECT& clip) {
    const int h = GetHeaderHeight();
    if (!h) return;
    CRect client;
    GetListClientRect(&client);
    CRect area(client.left, client.top, client.right, h);
    if (!Meets(area, clip)) return;
    FillSolidRect(dc, &area, m_colours[COLOUR_HEADER_BACKGROUND]);
    int left = client.left - m_ScrollBar.GetScrollPos(SB_HORZ);
    for (int position = 0; position < GetColumnCount(); ++position) {
        const int width = m_aColumns[static_cast<std::size_t>(position)].width;
        CRect cell(left, area.top, left + width, h);
        left += width;
        if (clip.right < cell.left) break;
        if (cell.right < clip.left) continue;
        if (position == m_nPressedColumn) FillSolidRect(dc, &cell, m_colours[COLOUR_HEADER_HIGHLIGHT]);
        Line(dc, cell.right - 1, area.top + 4, cell.right - 1, h - 4, m_colours[COLOUR_HEADER_SPLITTER_SHADOW]);
        Line(dc, cell.right, area.top + 4, cell.right, h - 4, m_colours[COLOUR_HEADER_SPLITTER]);
        DrawHeaderCell(dc, cell, position, true);
    }
    if (m_nTotalWidth > 0) {
        CRect frame = area;
        frame.right += 2;
        Line(dc, frame.left, frame.top, frame.right, frame.top, m_colours[COLOUR_HEADER_BORDER]);
        Line(dc, frame.left, frame.top, frame.left, frame.bottom, m_colours[COLOUR_HEADER_BORDER]);
        Line(dc, frame.left, frame.bottom - 1, frame.right, frame.bottom - 1, m_colours[COLOUR_HEADER_SHADOW]);
        Line(dc, frame.right - 1, frame.top, frame.right - 1, frame.bottom, m_colours[COLOUR_HEADER_SHADOW]);
    }
}

HBITMAP CListImpl::MakeHeaderDragPicture(int position) {
    CRect cell;
    if (!GetColumnRect(position, cell)) return nullptr;
    const int w = cell.Width(), h = cell.Height();
    if (w <= 0 || h <= 0) return nullptr;
    CClientDC screen(m_hWnd);
    CDC dc;
    dc.CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = dc.SelectBitmap(picture);
    CRect rc(0, 0, w, h);
    dc.FillSolidRect(&rc, m_colours[COLOUR_HEADER_BACKGROUND]);
    Line(dc, 0, 0, w, 0, m_colours[COLOUR_HEADER_BORDER]);
    Line(dc, 0, 0, 0, h, m_colours[COLOUR_HEADER_BORDER]);
    Line(dc, 0, h - 1, w, h - 1, m_colours[COLOUR_HEADER_SHADOW]);
    Line(dc, w - 1, 0, w - 1, h, m_colours[COLOUR_HEADER_SHADOW]);
    DrawHeaderCell(dc, rc, position, false);
    dc.SelectBitmap(old);
    return picture;
}

}  // namespace ListCtrl
