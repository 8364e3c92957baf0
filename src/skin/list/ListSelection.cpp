// Selection and row bookkeeping: the selected set follows the owner's inserts and
// deletes; SelectItem applies the Ctrl, Shift and single-selection rules, reports the
// change and opens the focus cell's editor.
#include "skin/list/ListImpl.h"

#include <algorithm>
#include <vector>

namespace ListCtrl {

using namespace Platform;

namespace {

// Adds `delta` to every selected row at or after `from` (the rows after a change).
void ShiftFrom(std::set<int>& rows, int from, int delta) {
    auto first = rows.lower_bound(from);
    std::vector<int> moved(first, rows.end());
    rows.erase(first, rows.end());
    for (int r : moved) rows.insert(rows.end(), r + delta);
}

}  // namespace

void CListImpl::InsertItem(int row) {
    if (row >= 0) {
        if (m_nAnchorRow >= row) ++m_nAnchorRow;
        if (m_nFocusRow >= row) ++m_nFocusRow;
        if (m_nEditRow >= row) ++m_nEditRow;
        ShiftFrom(m_setSelected, row, 1);
    }
    ResetScrollBars(-1, SB_BOTH, false);
    if (IsWindow()) Invalidate(FALSE);
}

void CListImpl::DeleteItem(int row) {
    auto follow = [row](int& r) {
        if (r == row) r = -1;
        else if (r > row) --r;
    };
    follow(m_nAnchorRow);
    follow(m_nFocusRow);
    follow(m_nEditRow);
    m_setSelected.erase(row);
    ShiftFrom(m_setSelected, row + 1, -1);
    ResetScrollBars(-1, SB_BOTH, true);
    if (IsWindow()) Invalidate(FALSE);
}

void CListImpl::ResetSelection() {
    m_setSelected.clear();
    m_nAnchorRow = m_nFocusRow = m_nFocusColumn = -1;
    if (IsWindow()) Invalidate(FALSE);
}

bool CListImpl::SelectItem(int row, int position, unsigned keys) {
    if (row < 0 || row >= GetItemCount()) return false;
    const bool ctrl = (keys & MK_CONTROL) != 0;
    const bool shift = (keys & MK_SHIFT) != 0;
    auto focusColumn = [&] { return m_setSelected.size() <= 1 ? position : -1; };
    bool notify = false;
    if (ctrl && (m_bSingleSelect || !shift)) {
        if (m_bSingleSelect) m_setSelected.clear();
        bool wasSelected = m_setSelected.erase(row) != 0;
        if (!wasSelected) m_setSelected.insert(row);
        m_nAnchorRow = m_nFocusRow = row;
        m_nFocusColumn = focusColumn();
        notify = !wasSelected;
    } else if (m_setSelected.size() == 1 && *m_setSelected.begin() == row) {
        m_nAnchorRow = m_nFocusRow = row;
        m_nFocusColumn = position;
    } else {
        m_setSelected.clear();
        if (shift && !m_bSingleSelect) {
            if (m_nAnchorRow == -1) m_nAnchorRow = row;
            const int count = GetItemCount();
            for (int r = std::min(m_nAnchorRow, row); r <= std::max(m_nAnchorRow, row); ++r) {
                if (r >= 0 && r < count) m_setSelected.insert(m_setSelected.end(), r);
            }
        } else {
            m_nAnchorRow = row;
            m_setSelected.insert(row);
        }
        m_nFocusRow = row;
        m_nFocusColumn = focusColumn();
        notify = true;
    }
    if (notify) NotifyParent(m_nFocusColumn, m_nFocusRow, LCN_SELECTED);
    if (!IsWindow()) return true;
    if (m_bDialogKeys && m_bKeySelecting) {
        // In a dialog the keys only choose the cell; F2 or Enter edits it.
    } else if (IsItemVisible(row, m_setSelected.size() <= 1 ? m_nFocusColumn : -1, false)) {
        if (m_nFocusRow >= 0 && m_nFocusColumn >= 0) EditItem(m_nFocusRow, m_nFocusColumn);
    } else {
        SetTimer(TIMER_EDIT, 250);
    }
    Invalidate(FALSE);
    return true;
}

void CListImpl::SetFocusCell(int row, int position) {
    m_nFocusRow = row;
    m_nFocusColumn = position;
    EnsureVisible(row, position);
}

bool CListImpl::GetFocusCell(int& row, int& position) const {
    row = -1;
    if (m_nFocusRow >= 0 && IsSelected(m_nFocusRow)) row = m_nFocusRow;
    else if (!m_setSelected.empty()) row = *m_setSelected.begin();
    position = m_bCellFocus && row >= 0 ? m_nFocusColumn : -1;
    return row >= 0;
}

void CListImpl::InvalidateItem(int row, int position) {
    if (!IsWindow()) return;
    CRect rc;
    if (!GetCellRect(row, position, rc)) return;
    if (position == -1) {
        CRect client;
        GetListClientRect(&client);
        rc.left = client.left;
        rc.right = client.right;
    }
    InvalidateRect(&rc, FALSE);
}

void CListImpl::InvalidateCells(int row, const std::function<bool(int)>& pick) {
    CRect band;
    if (!IsWindow() || !GetCellRect(row, -1, band)) return;
    CRect client;
    GetListClientRect(&client);
    auto invalidate = [&](int left, int right) {
        CRect rc(std::max<int>(left, client.left), band.top, std::min<int>(right, client.right), band.bottom);
        if (!rc.IsRectEmpty()) InvalidateRect(&rc, FALSE);
    };
    int left = client.left - m_ScrollBar.GetScrollPos(SB_HORZ);
    int runLeft = 0;
    bool inRun = false;
    for (int position = 0; position < GetColumnCount(); ++position) {
        const int width = m_aColumns[static_cast<std::size_t>(position)].width;
        if (width > 0) {  // a hidden column neither starts nor ends a run
            const bool picked = pick(position);
            if (picked && !inRun) runLeft = left;
            if (!picked && inRun) invalidate(runLeft, left);
            inRun = picked;
        }
        left += width;
    }
    if (inRun) invalidate(runLeft, left);
}

}  // namespace ListCtrl
