// Geometry and hit testing: rows are whole multiples of the row height below the
// header, columns sit side by side from the horizontal scroll position; nothing here
// searches over rows.
#include "skin/list/ListImpl.h"

#include <algorithm>

namespace ListCtrl {

using namespace Platform;

int CListImpl::GetTopRow() const {
    return m_nRowHeight > 0 ? m_ScrollBar.GetScrollPos(SB_VERT) / m_nRowHeight : 0;
}

int CListImpl::VisibleRows(bool partial) const {
    CRect client;
    GetListClientRect(&client);
    if (m_nRowHeight <= 0) return 1;
    const int area = client.Height() - GetHeaderHeight();
    int n = area / m_nRowHeight;
    if (partial && area % m_nRowHeight != 0) ++n;
    return std::max(n, 1);
}

bool CListImpl::GetCellRect(int row, int position, RECT& rc) {
    const int first = GetTopRow();
    if (row < first || row >= GetItemCount() || row >= first + VisibleRows(true)) return false;
    CRect client;
    GetListClientRect(&client);
    CRect cell(client.left, GetHeaderHeight() + (row - first) * m_nRowHeight, std::min<int>(client.right, m_nTotalWidth - 1), 0);
    cell.bottom = cell.top + m_nRowHeight;
    if (position != -1) {
        CRect column;
        if (!GetColumnRect(position, column)) return false;
        cell.left = column.left;
        cell.right = column.right;
    }
    rc = cell;
    return true;
}

bool CListImpl::GetColumnRect(int position, RECT& rc) {
    if (position < 0 || position >= GetColumnCount()) return false;
    CRect client;
    GetListClientRect(&client);
    const int x = m_ScrollBar.GetScrollPos(SB_HORZ);
    rc.top = client.top;
    rc.bottom = GetHeaderHeight();
    rc.left = client.left + ColumnLeft(position) - x;
    rc.right = rc.left + m_aColumns[static_cast<std::size_t>(position)].width;
    return true;
}

bool CListImpl::IsItemVisible(int row, int position, bool partial) {
    const int first = GetTopRow();
    if (row < first || row >= GetItemCount() || row >= first + VisibleRows(partial)) return false;
    if (!m_bCellFocus || position == -1) return true;
    CRect client, column;
    GetListClientRect(&client);
    if (!GetColumnRect(position, column)) return false;
    return column.left >= client.left && column.right <= client.right;
}

void CListImpl::EnsureVisible(int row, int position) {
    if (IsItemVisible(row, position, false)) return;
    HideTitleTip();
    CRect client;
    GetListClientRect(&client);
    const int h = GetHeaderHeight();
    const int first = GetTopRow();
    const int top = h + (row - first) * m_nRowHeight;
    const int area = client.Height() - h;
    int newFirst = first;
    if (top < h) newFirst = row;
    else if (top + m_nRowHeight > client.bottom && area >= m_nRowHeight) newFirst = row + 1 - VisibleRows(false);
    else if (area < m_nRowHeight) newFirst = row;
    if (newFirst != first) ResetScrollBars(std::max(newFirst, 0) * m_nRowHeight, SB_VERT, false);
    CRect column;
    if (m_bCellFocus && position != -1 && GetColumnRect(position, column)) {
        int x = m_ScrollBar.GetScrollPos(SB_HORZ);
        if (column.Width() <= client.Width()) {
            if (column.left < client.left) x += column.left - client.left;
            else if (column.right > client.right) x += column.right - client.right;
        } else {
            x += column.left - client.left;
        }
        ResetScrollBars(std::max(x, 0), SB_HORZ, false);
    }
    Invalidate(FALSE);
}

bool CListImpl::HitTest(int x, int y, int& row, int& position) {
    row = position = -1;
    const int h = GetHeaderHeight();
    if (y < h || m_nRowHeight <= 0) return false;
    const int r = (y - h) / m_nRowHeight + GetTopRow();
    if (r < 0 || r >= GetItemCount()) return false;
    CRect client;
    GetListClientRect(&client);
    int left = client.left - m_ScrollBar.GetScrollPos(SB_HORZ);
    for (int i = 0; i < GetColumnCount(); ++i) {
        const int width = m_aColumns[static_cast<std::size_t>(i)].width;
        if (left < x && x < left + width) {
            row = r;
            position = i;
            return true;
        }
        left += width;
    }
    return false;
}

bool CListImpl::HitTestHeader(int x, int y, int& position, int& flags) {
    position = -1;
    flags = 0;
    CRect client;
    GetListClientRect(&client);
    if (!m_bShowHeader || y < client.top || y > GetHeaderHeight()) return false;
    const int count = GetColumnCount();
    int edge = client.left - m_ScrollBar.GetScrollPos(SB_HORZ);
    for (int i = 0; i < count; ++i) {
        const int width = m_aColumns[static_cast<std::size_t>(i)].width;
        edge += width;
        if (edge - 5 <= x && x <= edge + 4) {
            if (x < edge || i + 1 >= count || i + 1 == count - 1) {
                position = i;
                flags = HEADER_DIVIDER | HEADER_DIVIDER_OWN;
            } else {
                // A hidden column right of the divider can be pulled open.
                int j = i;
                while (j + 1 < count && m_aColumns[static_cast<std::size_t>(j + 1)].width == 0) ++j;
                position = j;
                flags = HEADER_DIVIDER | HEADER_DIVIDER_HIDDEN;
            }
            return true;
        }
        if (edge - width < x && x < edge) {
            position = i;
            return true;
        }
    }
    return false;
}

}  // namespace ListCtrl
