// The custom instruments page: the exchange filter, adding within the group limit, the
// group list with its quote-block flags, and switching groups over a working copy.
#include "options/OptionCustomInstrument.h"

#include <boost/function.hpp>

#include "dialogs/DialogCommon.h"
#include "listctrl/ListGestures.h"
#include "options/PageLists.h"
#include "options/OptionSources.h"
#include "platform/ui/Controls.h"
#include "skin/CoreQueries.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructInstrument;
using VxDataType::CVxTypeInstrumentID;

void COptionCustomInstrument::InitPage() {
    CComboBox exchanges(GetDlgItem(1136));
    for (const char* name : {"上海期货", "大连期货", "郑州期货", "中金所"}) exchanges.AddString(name);
    AttachList(m_AllList, GetDlgItem(1094));
    m_AllList.AddColumn("合约代码", &CVxStructInstrument::InstrumentID, 80);
    // Wide enough for the longest names ("精对苯二甲酸705").
    m_AllList.AddColumn("合约名称", &CVxStructInstrument::InstrumentName, 124);
    AttachList(m_GroupList, GetDlgItem(5001));
    m_GroupList.AddColumn("自选合约代码", &CVxStructInstrument::InstrumentID, 104);
    m_GroupList.AddColumn("合约名称", &CVxStructInstrument::InstrumentName, 124);
    m_GroupList.AddColumn("报价块", &CVxStructInstrument::IsTrading, 75, ListCtrl::ITEM_FORMAT_CHECKBOX);
    if (m_Input.SubclassWindow(GetDlgItem(5002))) m_Input.AttachToEdit();
    exchanges.SetCurSel(0);
    FillExchange();
    using Handler = boost::function<void(const CVxStructInstrument&)>;
    m_AllList.GetAgent().Subscribe(
        ListGesture::Topic<CVxStructInstrument>(ListGesture::kDoubleClicked, m_AllList.GetAgent().GetAgentName()),
        Handler([this](const CVxStructInstrument& row) { AddInstrument(row); }));
    m_GroupList.GetAgent().Subscribe(
        ListGesture::Topic<CVxStructInstrument>(ListGesture::kDoubleClicked, m_GroupList.GetAgent().GetAgentName()),
        Handler([this](const CVxStructInstrument&) { m_GroupList.DeleteSelectedItems(); }));
}

void COptionCustomInstrument::OnLoad(CConfig& config) {
    m_CurrentGroup = config.m_CurrentCustomGroup;
    CComboBox groups(GetDlgItem(1091));
    groups.ResetContent();
    for (const auto& entry : config.m_CustomInstruments) groups.AddString(entry.first);
    groups.SetCurSel(groups.FindStringExact(-1, m_CurrentGroup));
    m_Groups = config.m_CustomInstruments;
    ShowGroup();
}

void COptionCustomInstrument::OnSave(CConfig& config) {
    StoreGroup();
    config.m_CurrentCustomGroup = m_CurrentGroup;
    config.m_CustomInstruments = m_Groups;
}

bool COptionCustomInstrument::OnKeyDown(UINT virtualKey) {
    if (virtualKey != VK_RETURN || !m_Input.IsWindow() || Platform::GetFocus() != m_Input.GetEditWindow()) return false;
    AddFromInputOrSelection();
    return true;
}

void COptionCustomInstrument::FillExchange() {
    const int index = CComboBox(GetDlgItem(1136)).GetCurSel();
    m_AllList.DeleteAllItems();
    if (index < 0 || index > 3) return;
    const Skin::CVxInstrumentList* instruments = Skin::QueryInstrumentList(*this);
    if (!instruments) return;
    const int exchange = index + 1;
    for (const auto& entry : *instruments) {
        const CVxStructInstrument& instrument = entry.second;
        if (instrument.ExchangeID.code != exchange) continue;
        if (index < 3 && instrument.ProductClass.code != VxDataType::CVxEnumProductClass::Futures) continue;
        m_AllList.AddItem(instrument);
    }
}

CVxStructInstrument COptionCustomInstrument::GroupRow(const CVxTypeInstrumentID& id, bool inQuoteBlock) {
    CVxStructInstrument row;
    row.InstrumentID = id;
    if (const CVxStructInstrument* known = Skin::QueryInstrument(*this, id)) row.InstrumentName = known->InstrumentName;
    row.IsTrading = inQuoteBlock ? 1 : 0;
    return row;
}

bool COptionCustomInstrument::AddInstrument(const CVxStructInstrument& instrument) {
    if (m_GroupList.GetCount() >= kMaxInstruments && FirstMarketDataFront().compare(0, 6, "udp://") != 0) {
        Dialogs::PostInputError(*this, "每个自选组最多能有20个合约!");
        return false;
    }
    m_GroupList.UpdateItem(GroupRow(instrument.InstrumentID, true));
    return true;
}

void COptionCustomInstrument::AddFromInputOrSelection() {
    const CVxTypeInstrumentID id = m_Input.GetInstrumentID();
    const CVxStructInstrument* known = id.IsEmpty() ? nullptr : Skin::QueryInstrument(*this, id);
    if (known) {
        AddInstrument(*known);
        m_Input.SetInstrumentID(std::string());
        return;
    }
    std::vector<CVxStructInstrument> selected;
    m_AllList.GetSelectedRows(selected);
    for (const CVxStructInstrument& instrument : selected) {
        if (!AddInstrument(instrument)) break;
    }
}

void COptionCustomInstrument::StoreGroup() {
    auto group = m_Groups.find(m_CurrentGroup);
    if (group == m_Groups.end()) return;
    group->second.Instruments.clear();
    group->second.Exceptions.clear();
    for (int i = 0; i < m_GroupList.GetCount(); ++i) {
        const CVxStructInstrument& row = *m_GroupList.GetRowAt(i);
        group->second.Instruments.push_back(row.InstrumentID);
        if (row.IsTrading == 0) group->second.Exceptions.insert(row.InstrumentID);
    }
}

void COptionCustomInstrument::ShowGroup() {
    m_GroupList.DeleteAllItems();
    auto group = m_Groups.find(m_CurrentGroup);
    if (group == m_Groups.end()) return;
    for (const CVxTypeInstrumentID& id : group->second.Instruments) {
        const CVxStructInstrument row = GroupRow(id, group->second.Exceptions.count(id) == 0);
        if (m_GroupList.IndexOfRow(row) < 0) m_GroupList.AddItem(row);
    }
}

LRESULT COptionCustomInstrument::OnAdd(WORD, WORD, HWND, BOOL&) {
    AddFromInputOrSelection();
    return 0;
}

LRESULT COptionCustomInstrument::OnDelete(WORD, WORD, HWND, BOOL&) {
    m_GroupList.DeleteSelectedItems();
    return 0;
}

LRESULT COptionCustomInstrument::OnUp(WORD, WORD, HWND, BOOL&) {
    m_GroupList.MoveSelectedItemsUp();
    return 0;
}

LRESULT COptionCustomInstrument::OnDown(WORD, WORD, HWND, BOOL&) {
    m_GroupList.MoveSelectedItemsDown();
    return 0;
}

LRESULT COptionCustomInstrument::OnGroups(WORD, WORD, HWND, BOOL&) {
    GotoPage(m_hWnd, "自选合约/合约组设置");
    return 0;
}

LRESULT COptionCustomInstrument::OnGroupChosen(WORD, WORD, HWND, BOOL&) {
    StoreGroup();
    CComboBox groups(GetDlgItem(1091));
    const int selected = groups.GetCurSel();
    m_CurrentGroup = selected >= 0 ? groups.GetLBText(selected) : std::string();
    ShowGroup();
    return 0;
}

LRESULT COptionCustomInstrument::OnExchangeChosen(WORD, WORD, HWND, BOOL&) {
    FillExchange();
    return 0;
}

}  // namespace Option
