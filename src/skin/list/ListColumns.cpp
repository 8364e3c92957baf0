// Columns: adding, looking up by position and index, widths, combo lists and the
// editing properties owners pin on a column.
#include "skin/list/ListImpl.h"

namespace ListCtrl {

using namespace Platform;

int CListImpl::AddColumn(const std::string& title, int width, int format, int flags) {
    CListColumn column;
    column.title = title;
    column.width = width;
    column.format = format;
    column.flags = flags;
    return AddColumnRecord(column);
}

int CListImpl::AddColumnRecord(const CListColumn& record) {
    CListColumn column = record;
    if (column.title.empty() && column.image >= 0 && m_hImages) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_hImages, &cx, &cy);
        column.width = cx + 5;
        column.flags |= ITEM_FLAGS_CENTRE;
    }
    column.flags = NormaliseColumnFlags(column.flags);
    column.index = GetColumnCount();
    m_aColumns.push_back(column);
    ResetScrollBars(-1, SB_BOTH, true);
    if (IsWindow()) Invalidate(FALSE);
    return GetColumnCount() - 1;
}

bool CListImpl::SetColumnComboList(int position, int flags, const std::vector<std::string>& items) {
    if (position < 0 || position >= GetColumnCount()) return false;
    CListColumn& column = m_aColumns[static_cast<std::size_t>(position)];
    column.format = ITEM_FORMAT_COMBO;
    column.flags = NormaliseColumnFlags(flags);
    column.comboItems = items;
    return true;
}

bool CListImpl::GetColumnComboList(int position, std::vector<std::string>& items) const {
    if (position < 0 || position >= GetColumnCount()) return false;
    items = m_aColumns[static_cast<std::size_t>(position)].comboItems;
    return !items.empty();
}

bool CListImpl::SetColumnProperties(int position, const CListColumn& properties) {
    if (position < 0 || position >= GetColumnCount()) return false;
    CListColumn& column = m_aColumns[static_cast<std::size_t>(position)];
    column.fixed = properties.fixed;
    column.format = properties.format;
    column.flags = NormaliseColumnFlags(properties.flags);
    column.image = properties.image;
    column.comboItems = properties.comboItems;
    return true;
}

void CListImpl::RemoveAllColumns() {
    if (m_bEditing) EndEditByFocus();
    m_aColumns.clear();
    m_nFocusColumn = -1;
    m_nSortColumn = -1;
    ResetScrollBars(-1, SB_BOTH, true);
    if (IsWindow()) Invalidate(FALSE);
}

int CListImpl::FindColumn(int columnIndex) const {
    for (std::size_t i = 0; i < m_aColumns.size(); ++i) {
        if (m_aColumns[i].index == columnIndex) return static_cast<int>(i);
    }
    return -1;
}

int CListImpl::GetColumnIndex(int position) const {
    return position >= 0 && position < GetColumnCount() ? m_aColumns[static_cast<std::size_t>(position)].index : 0;
}

bool CListImpl::GetColumn(int position, CListColumn& column) const {
    if (position < 0 || position >= GetColumnCount()) return false;
    column = m_aColumns[static_cast<std::size_t>(position)];
    return true;
}

int CListImpl::GetColumnWidth(int position) const {
    return position >= 0 && position < GetColumnCount() ? m_aColumns[static_cast<std::size_t>(position)].width : 0;
}

bool CListImpl::SetColumnWidth(int position, int width) {
    if (position < 0 || position >= GetColumnCount()) return false;
    CListColumn& column = m_aColumns[static_cast<std::size_t>(position)];
    if (column.fixed) return true;
    const bool changed = column.width != width;
    column.width = width;
    ResetScrollBars(-1, SB_BOTH, true);
    if (IsWindow()) Invalidate(FALSE);
    if (changed) OnColumnsChanged();
    return true;
}

void CListImpl::RecountTotalWidth() {
    m_nTotalWidth = 0;
    for (const CListColumn& c : m_aColumns) m_nTotalWidth += c.width;
}

int CListImpl::ColumnLeft(int position) const {
    int left = 0;
    for (int i = 0; i < position && i < GetColumnCount(); ++i) left += m_aColumns[static_cast<std::size_t>(i)].width;
    return left;
}

}  // namespace ListCtrl
