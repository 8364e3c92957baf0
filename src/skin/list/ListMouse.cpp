// The mouse: presses and releases on cells and the header, check-box toggles and
// links, the rubber band, hot cells and title tips, header clicks (sorting) and the
// drag of a header column to another place (with the mouse captured by the list).
#include "skin/list/ListImpl.h"
#include "skin/list/ListEditors.h"

#include <algorithm>
#include <cstdlib>

namespace ListCtrl {

using namespace Platform;

namespace {

POINT PointOf(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void CListImpl::InvalidateHeader() {
    if (!IsWindow() || !m_bShowHeader) return;
    CRect client;
    GetListClientRect(&client);
    client.bottom = GetHeaderHeight();
    InvalidateRect(&client, FALSE);
}

void CListImpl::HideTitleTip() {
    m_TitleTip.Hide();
    m_nTipRow = m_nTipColumn = -1;
}

bool CListImpl::IsLinkCell(int row, int position) {
    if (row < 0 || position < 0) return false;
    return GetColumnFormat(row, position) == ITEM_FORMAT_HYPERLINK && !(GetColumnFlags(row, position) & ITEM_FLAGS_READ_ONLY);
}

void CListImpl::ToggleCheckCell(int row, int position) {
    const int format = GetColumnFormat(row, position);
    const int value = std::atoi(GetItemText(row, GetColumnIndex(position)).c_str());
    const char* next;
    if (format == ITEM_FORMAT_CHECKBOX) next = value > 0 ? "0" : "1";
    else next = value < 0 ? "0" : (value == 0 ? "1" : "-1");
    SetItemText(row, GetColumnIndex(position), next);
    NotifyParent(position, row, LCN_MODIFIED);
    InvalidateItem(row, -1);
}

// ---- left button ------------------------------------------------------------------------------

LRESULT CListImpl::OnLButtonDown(UINT, WPARAM keys, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    m_nLastButton = WM_LBUTTONDOWN;
    HideTitleTip();
    m_ptPress = pt;
    m_ptPressContent = CPoint(pt.x + m_ScrollBar.GetScrollPos(SB_HORZ), pt.y + m_ScrollBar.GetScrollPos(SB_VERT));
    m_bButtonCaptured = 1;
    StopAnimation();
    if (GetFocus() != m_hWnd) SetFocus();
    SetCapture();

    int position, flags;
    if (HitTestHeader(pt.x, pt.y, position, flags)) {
        if ((flags & HEADER_DIVIDER) && !m_aColumns[static_cast<std::size_t>(position)].fixed) {
            SetCursor(m_hDividerCursor);
            m_bResizing = 1;
            m_nResizeColumn = position;
            m_nResizeWidth = m_aColumns[static_cast<std::size_t>(position)].width;
            POINT screen = pt;
            ClientToScreen(&screen);
            m_nResizeStart = screen.x;
        } else {
            m_nPressedColumn = position;
            InvalidateHeader();
        }
        return 0;
    }
    int row;
    if (!HitTest(pt.x, pt.y, row, position)) {
        m_nAnchorRow = -1;
        return 0;
    }
    const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    if (!shift && !ctrl && position != 0) m_nAnchorRow = row;
    if (shift || ctrl || !IsSelected(row) || m_setSelected.size() < 2)
        SelectItem(row, position, static_cast<unsigned>(keys));
    if (!IsWindow() || (GetColumnFlags(row, position) & ITEM_FLAGS_READ_ONLY)) return 0;
    const int format = GetColumnFormat(row, position);
    if (format == ITEM_FORMAT_CHECKBOX || format == ITEM_FORMAT_CHECKBOX3) {
        ToggleCheckCell(row, position);
    } else if (format == ITEM_FORMAT_HYPERLINK) {
        SetCursor(m_hHandCursor);
        NotifyParent(position, row, LCN_HYPERLINK);
    }
    return 0;
}

LRESULT CListImpl::OnLButtonUp(UINT, WPARAM keys, LPARAM lParam, BOOL&) {
    if (!m_bButtonCaptured) return 0;
    const POINT pt = PointOf(lParam);
    const bool wasHeader = m_bResizing || m_nPressedColumn >= 0;
    // A drop comes first: releasing the capture would cancel the drag.
    if (m_nDragColumn >= 0) EndHeaderDrag(!(keys & MK_CONTROL));
    if (GetCapture() == m_hWnd) ReleaseCapture();
    if (!m_bResizing && m_nPressedColumn >= 0) HeaderClick(m_nPressedColumn);
    if (wasHeader) {
        m_bResizing = 0;
        m_nResizeColumn = -1;
        m_nPressedColumn = -1;
        InvalidateHeader();
    }
    m_bButtonCaptured = 0;
    m_ptPress = m_ptPressContent = CPoint(0, 0);
    if (m_bRubberBand) {
        m_bRubberBand = 0;
        Invalidate(FALSE);
        return 0;
    }
    int row, position;
    const bool onCell = HitTest(pt.x, pt.y, row, position);
    if (onCell && m_setSelected.size() >= 2 && IsSelected(row) && !(keys & (MK_SHIFT | MK_CONTROL)))
        SelectItem(row, position, static_cast<unsigned>(keys));
    if (m_nLastButton == static_cast<int>(WM_LBUTTONDOWN)) NotifyParent(position, row, LCN_LEFTCLICK);
    return 0;
}

LRESULT CListImpl::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    HideTitleTip();
    SendMessage(WM_LBUTTONDOWN, 0, lParam);
    if (!IsWindow()) return 0;
    m_nLastButton = WM_LBUTTONDBLCLK;
    int position, flags;
    if (HitTestHeader(pt.x, pt.y, position, flags)) {
        if (flags & HEADER_DIVIDER) AutoSizeColumn(position);
        return 0;
    }
    int row;
    const bool onCell = HitTest(pt.x, pt.y, row, position);
    if (onCell && m_setSelected.size() == 1 && IsSelected(row) && (GetColumnFlags(row, position) & ITEM_FLAGS_DELAY_EDIT))
        EditItem(row, position);
    NotifyParent(position, row, LCN_DBLCLICK);
    return 0;
}

// ---- right button -------------------------------------------------------------------------------

LRESULT CListImpl::OnRButtonDown(UINT, WPARAM keys, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    StopAnimation();
    if (GetFocus() != m_hWnd) SetFocus();
    HideTitleTip();
    int row, position;
    if (HitTest(pt.x, pt.y, row, position) && !IsSelected(row)) SelectItem(row, -1, static_cast<unsigned>(keys));
    return 0;
}

LRESULT CListImpl::OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    int row, position;
    if (!HitTest(pt.x, pt.y, row, position)) ResetSelection();
    NotifyParent(position, row, LCN_RIGHTCLICK);
    return 0;
}

// ---- pointer moves ---------------------------------------------------------------------------------

LRESULT CListImpl::OnMouseMove(UINT, WPARAM keys, LPARAM lParam, BOOL&) {
    const POINT pt = PointOf(lParam);
    if (!(keys & MK_LBUTTON)) {
        if (m_bButtonCaptured && GetCapture() == m_hWnd) ReleaseCapture();
        m_bButtonCaptured = 0;
    }
    if (!m_bLeaveTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        m_bLeaveTracking = TrackMouseEvent(&tme) ? 1 : 0;
    }
    if (m_bButtonCaptured) {
        if (m_bResizing) {
            POINT screen = pt;
            ClientToScreen(&screen);
            ResizeColumnTo(screen);
            return 0;
        }
        if (m_nDragColumn >= 0) {
            POINT screen = pt;
            ClientToScreen(&screen);
            m_DragImage.MoveTo(screen);
            UpdateDropPosition(pt.x, pt.y);
            return 0;
        }
        const int dx = std::abs(pt.x - m_ptPress.x), dy = std::abs(pt.y - m_ptPress.y);
        if (m_nPressedColumn >= 0) {
            if (dx > 4 || dy > 4) StartHeaderDrag(pt);
            return 0;
        }
        if (!m_bRubberBand && (dx > 3 || dy > 3) && !m_bSingleSelect && !m_bEditing) m_bRubberBand = 1;
        if (m_bRubberBand) UpdateRubberBand(pt);
        return 0;
    }
    int position, flags;
    const bool onHeader = HitTestHeader(pt.x, pt.y, position, flags);
    const int hot = onHeader ? position : -1;
    if (hot != m_nHotHeader) {
        m_nHotHeader = hot;
        InvalidateHeader();
    }
    if (onHeader) {
        HideTitleTip();
        if ((flags & HEADER_DIVIDER) && !m_aColumns[static_cast<std::size_t>(position)].fixed) SetCursor(m_hDividerCursor);
        return 0;
    }
    int row;
    if (HitTest(pt.x, pt.y, row, position)) {
        UpdateHotCell(row, position);
        OfferTitleTip(row, position, pt);
    } else {
        UpdateHotCell(-1, -1);
        HideTitleTip();
    }
    return 0;
}

LRESULT CListImpl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_bLeaveTracking = 0;
    if (m_nHotHeader != -1) {
        m_nHotHeader = -1;
        InvalidateHeader();
    }
    if (m_nHotRow != -1 || m_nHotColumn != -1) {
        m_nHotRow = m_nHotColumn = -1;
        Invalidate(FALSE);
    }
    return 0;
}

void CListImpl::UpdateHotCell(int row, int position) {
    if (row == m_nHotRow && position == m_nHotColumn) return;
    if (IsLinkCell(m_nHotRow, m_nHotColumn)) InvalidateItem(m_nHotRow, m_nHotColumn);
    m_nHotRow = row;
    m_nHotColumn = position;
    if (IsLinkCell(row, position)) {
        InvalidateItem(row, position);
        SetCursor(m_hHandCursor);
    }
}

void CListImpl::OfferTitleTip(int row, int position, POINT pt) {
    if (m_bEditing || (row == m_nTipRow && position == m_nTipColumn)) return;
    CRect cell;
    if (!GetCellRect(row, position, cell)) {
        HideTitleTip();
        return;
    }
    cell.left += position == 0 ? 4 : 3;
    cell.DeflateRect(4, 0);
    if (!cell.PtInRect(pt)) return;
    const int format = GetColumnFormat(row, position);
    if (format == ITEM_FORMAT_CHECKBOX || format == ITEM_FORMAT_CHECKBOX3 || format == ITEM_FORMAT_PROGRESS) return;
    std::string text = GetItemText(row, GetColumnIndex(position));
    if (format == ITEM_FORMAT_DATETIME) {
        SYSTEMTIME st;
        text = ParseCellDate(text, st) ? FormatDateText(st, GetColumnFlags(row, position)) : std::string();
    }
    if (text.empty()) return;
    ClientToScreen(&cell);
    if (m_TitleTip.Show(text, cell, m_hListFont)) {
        m_nTipRow = row;
        m_nTipColumn = position;
    } else {
        HideTitleTip();
    }
}

// ---- rubber band ---------------------------------------------------------------------------------

void CListImpl::UpdateRubberBand(POINT pt) {
    const int x = m_ScrollBar.GetScrollPos(SB_HORZ), v = m_ScrollBar.GetScrollPos(SB_VERT);
    CRect band(m_ptPressContent.x, m_ptPressContent.y, pt.x + x, pt.y + v);
    band.NormalizeRect();
    m_rcRubberBand = band;
    if (band.IsRectEmpty()) return;
    m_setSelected.clear();
    if (band.left < m_nTotalWidth - 1 && m_nRowHeight > 0) {
        const int h = GetHeaderHeight(), first = GetTopRow(), count = GetItemCount();
        const int top = band.top - v, bottom = band.bottom - v;
        const int from = std::max(0, first + FloorDiv(top - h, m_nRowHeight));
        const int to = first + FloorDiv(bottom - h, m_nRowHeight);
        m_nAnchorRow = -1;
        for (int r = from; r <= to && r < count; ++r) {
            m_setSelected.insert(m_setSelected.end(), r);
            if (m_nAnchorRow == -1) m_nAnchorRow = r;
            m_nFocusRow = r;
        }
        m_nFocusColumn = -1;
    }
    SetTimer(TIMER_RUBBER_SCROLL, 20);
    const DWORD now = GetTickCount();
    if (now - m_dwRubberScrollTime > 10 && RubberBandAutoScroll(pt)) m_dwRubberScrollTime = now;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- header clicks and column drags ------------------------------------------------------------------

void CListImpl::HeaderClick(int position) {
    if (!m_bShowHeader || !m_bSortOnHeaderClick || position < 0 || position >= GetColumnCount()) return;
    HCURSOR previous = SetCursor(LoadCursor(IDC_WAIT));
    const int index = m_aColumns[static_cast<std::size_t>(position)].index;
    if (index == m_nSortColumn) {
        m_bSortFlag = !m_bSortFlag;
        ReverseItems();
    } else {
        m_bSortFlag = 1;
        m_nSortColumn = index;
        SortItems(index, true);
    }
    ResetSelection();
    SetCursor(previous);
}

void CListImpl::StartHeaderDrag(POINT pointer) {
    HideTitleTip();
    if (m_nPressedColumn < 0 || m_nPressedColumn >= GetColumnCount()) return;
    m_nDragColumn = m_nPressedColumn;
    m_nDropPosition = m_nDropHeaderColumn = -1;
    // The column's picture goes with the pointer, held at its middle.
    POINT screen = pointer;
    ClientToScreen(&screen);
    m_DragImage.Show(m_hWnd, MakeHeaderDragPicture(m_nDragColumn), screen);
    InvalidateHeader();
}

void CListImpl::EndHeaderDrag(bool drop) {
    if (drop) MoveDraggedColumn();
    m_DropArrows.Hide();
    m_DragImage.Hide();
    if (m_bButtonCaptured && GetCapture() == m_hWnd) ReleaseCapture();
    m_bButtonCaptured = 0;
    m_nPressedColumn = -1;
    m_nDragColumn = -1;
    m_nDropPosition = m_nDropHeaderColumn = -1;
    Invalidate(FALSE);
}

bool CListImpl::UpdateDropPosition(int x, int y) {
    if (!m_bShowHeader) return false;
    m_nDropPosition = m_nDropHeaderColumn = -1;
    int position, flags;
    if (HitTestHeader(x, y, position, flags)) {
        CRect rc;
        GetColumnRect(position, rc);
        m_nDropHeaderColumn = position;
        m_nDropPosition = x >= (rc.left + rc.right) / 2 ? position + 1 : position;
        if (m_nDropPosition == m_nDragColumn || m_nDropPosition == m_nDragColumn + 1) m_nDropPosition = -1;
    }
    if (m_nDropPosition == -1) {
        m_DropArrows.Hide();
        return false;
    }
    CRect rc;
    POINT at;
    if (m_nDropPosition < GetColumnCount()) {
        GetColumnRect(m_nDropPosition, rc);
        at.x = rc.left;
    } else {
        GetColumnRect(GetColumnCount() - 1, rc);
        at.x = rc.right;
    }
    at.y = GetHeaderHeight() / 2;
    ClientToScreen(&at);
    m_DropArrows.Show(at.x, at.y);
    return true;
}

bool CListImpl::MoveDraggedColumn() {
    if (m_nDragColumn < 0 || m_nDropPosition < 0) return false;
    if (m_nDragColumn >= GetColumnCount()) return false;
    CListColumn column = m_aColumns[static_cast<std::size_t>(m_nDragColumn)];
    m_aColumns.erase(m_aColumns.begin() + m_nDragColumn);
    int place = m_nDropPosition;
    if (m_nDragColumn < m_nDropHeaderColumn) place = std::max(place - 1, 0);
    if (place >= GetColumnCount()) m_aColumns.push_back(column);
    else m_aColumns.insert(m_aColumns.begin() + place, column);
    Invalidate(FALSE);
    OnColumnsChanged();
    return true;
}

}  // namespace ListCtrl
