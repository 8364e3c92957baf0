// A table column settings page: the user's columns first, ticked, then the list's other
// default columns, unticked; moving rows; saving the ticked ones.
#include "options/OptionAdvanceListCtrl.h"

#include "options/PageLists.h"

namespace Option {

using namespace Platform;
using Layouts = std::map<std::string, std::vector<VxDataType::CVxListColumnDisplay>>;

namespace {

// The layout of a list name, empty when the map has none (the map is not changed).
const std::vector<VxDataType::CVxListColumnDisplay>& LayoutOf(const Layouts& layouts, const std::string& name) {
    static const std::vector<VxDataType::CVxListColumnDisplay> none;
    auto it = layouts.find(name);
    return it == layouts.end() ? none : it->second;
}

}  // namespace

COptionAdvanceListCtrl::COptionAdvanceListCtrl(std::string listName, const CConfig& live)
    : m_ListName(std::move(listName)), m_Live(live), m_List("所有列列表") {}

void COptionAdvanceListCtrl::InitPage() {
    AttachList(m_List, GetDlgItem(1143));
    m_List.m_bSortOnHeaderClick = 0;
    m_List.AddColumn("标题", &CColumnDisplay::Title, 115);
    m_List.AddColumn("显示", &CColumnDisplay::Display, 65, ListCtrl::ITEM_FORMAT_CHECKBOX);
}

void COptionAdvanceListCtrl::OnLoad(CConfig& config) {
    m_List.DeleteAllItems();
    const auto& user = LayoutOf(config.m_ListCtrlColumns, m_ListName);
    auto add = [this](const std::vector<VxDataType::CVxListColumnDisplay>& layout, int display) {
        for (const VxDataType::CVxListColumnDisplay& column : layout) m_List.UpdateItem({column.Name, column.Width, display});
    };
    add(user, 1);
    add(LayoutOf(m_Live.m_DefaultListCtrlColumns, m_ListName), 0);
    add(user, 1);
}

void COptionAdvanceListCtrl::OnSave(CConfig& config) {
    std::vector<VxDataType::CVxListColumnDisplay> shown;
    for (const CColumnDisplay& row : Rows(m_List)) {
        if (row.Display != 0) shown.push_back({row.Title, row.Width});
    }
    // A list without a layout of its own and nothing ticked keeps having none.
    if (shown.empty() && !config.m_ListCtrlColumns.count(m_ListName)) return;
    config.m_ListCtrlColumns[m_ListName] = shown;
}

LRESULT COptionAdvanceListCtrl::OnUp(WORD, WORD, HWND, BOOL&) {
    m_List.MoveSelectedItemsUp();
    return 0;
}

LRESULT COptionAdvanceListCtrl::OnDown(WORD, WORD, HWND, BOOL&) {
    m_List.MoveSelectedItemsDown();
    return 0;
}

LRESULT COptionAdvanceListCtrl::OnListSkin(WORD, WORD, HWND, BOOL&) {
    GotoPage(m_hWnd, "显示/表格字体颜色");
    return 0;
}

}  // namespace Option
