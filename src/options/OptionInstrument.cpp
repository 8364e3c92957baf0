// The default volumes page: its list, normalised codes, and the order buttons.
#include "options/OptionInstrument.h"

#include <boost/function.hpp>

#include "listctrl/ListGestures.h"
#include "options/PageLists.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructInstrumentConfig;

void COptionInstrument::InitPage() {
    AttachList(m_List, GetDlgItem(1094));
    m_List.AddColumn("品种/合约代码", &CVxStructInstrumentConfig::InstrumentID, 120, ListCtrl::ITEM_FORMAT_EDIT);
    m_List.AddColumn("默认手数", &CVxStructInstrumentConfig::DefaultVolume, 80, ListCtrl::ITEM_FORMAT_EDIT);
    m_List.AddColumn("快捷代码", &CVxStructInstrumentConfig::ShortCode, 100, ListCtrl::ITEM_FORMAT_EDIT);
    Subscribe<void(const CVxStructInstrumentConfig&)>(
        ListGesture::Topic<CVxStructInstrumentConfig>(ListGesture::kModified, m_List.GetAgent().GetAgentName()),
        [this](const CVxStructInstrumentConfig& row) { NormalizeRowCode(m_List, row); });
}

void COptionInstrument::OnLoad(CConfig& config) { ReplaceRows(m_List, config.m_ProductConfig); }

void COptionInstrument::OnSave(CConfig& config) {
    config.m_ProductConfig.clear();
    for (const CVxStructInstrumentConfig& row : Rows(m_List)) {
        if (!row.InstrumentID.IsEmpty()) config.m_ProductConfig.push_back(row);
    }
}

LRESULT COptionInstrument::OnAdd(WORD, WORD, HWND, BOOL&) {
    CVxStructInstrumentConfig row;
    row.DefaultVolume.value = 1;
    AddEmptyRow(m_List, row);
    return 0;
}

LRESULT COptionInstrument::OnDelete(WORD, WORD, HWND, BOOL&) {
    m_List.DeleteSelectedItems();
    return 0;
}

LRESULT COptionInstrument::OnUp(WORD, WORD, HWND, BOOL&) {
    m_List.MoveSelectedItemsUp();
    return 0;
}

LRESULT COptionInstrument::OnDown(WORD, WORD, HWND, BOOL&) {
    m_List.MoveSelectedItemsDown();
    return 0;
}

}  // namespace Option
