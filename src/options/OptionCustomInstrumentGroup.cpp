// The instrument groups page: its list of groups, the default group and the current
// group kept valid, deleting with a question when a group holds instruments.
#include "options/OptionCustomInstrumentGroup.h"

#include "options/PageLists.h"
#include "platform/ui/Shell.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructCustomInstrument;

void COptionCustomInstrumentGroup::InitPage() {
    AttachList(m_List, GetDlgItem(1257));
    m_List.AddColumn("合约组名", &CVxStructCustomInstrument::GroupName, 100, ListCtrl::ITEM_FORMAT_EDIT);
    AddKeyColumn(m_List, "切换快捷键", &CVxStructCustomInstrument::FastKey, 150);
}

void COptionCustomInstrumentGroup::OnLoad(CConfig& config) { ReplaceRows(m_List, config.m_CustomInstruments); }

void COptionCustomInstrumentGroup::OnSave(CConfig& config) {
    auto& groups = config.m_CustomInstruments;
    groups.clear();
    for (const CVxStructCustomInstrument& row : Rows(m_List)) {
        if (!row.GroupName.empty()) groups.Set(row);
    }
    if (groups.empty()) {
        CVxStructCustomInstrument group;
        group.GroupName = kDefaultGroup;
        groups.Set(group);
    }
    if (!groups.count(config.m_CurrentCustomGroup)) config.m_CurrentCustomGroup = groups.begin()->first;
}

LRESULT COptionCustomInstrumentGroup::OnAdd(WORD, WORD, HWND, BOOL&) {
    AddEmptyRow(m_List, CVxStructCustomInstrument());
    return 0;
}

LRESULT COptionCustomInstrumentGroup::OnDelete(WORD, WORD, HWND, BOOL&) {
    std::vector<CVxStructCustomInstrument> selected;
    if (m_List.GetSelectedRows(selected) == 0) return 0;
    bool holdsInstruments = false;
    for (const CVxStructCustomInstrument& group : selected) holdsInstruments = holdsInstruments || !group.Instruments.empty();
    if (holdsInstruments &&
        MessageBox(m_hWnd, "您确定要删除此合约组吗？", "注意", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return 0;
    }
    m_List.DeleteSelectedItems();
    return 0;
}

}  // namespace Option
