// The order panel page: bindings, the item order list and the six digit keys.
#include "options/OptionOrderPanel.h"

#include <algorithm>

#include "options/DataExchange.h"
#include "options/PageLists.h"

namespace Option {

using namespace Platform;
using VxDataType::CMultiKey;
using VxDataType::CVxStructOptionNameItem;
using VxDataType::CVxStructOrderPanelFastKey;

namespace {

constexpr int kKeyEdits[6] = {1361, 1362, 1903, 1904, 1905, 1906};
// The keys in the order of kKeyEdits.
CMultiKey CVxStructOrderPanelFastKey::*const kKeyMembers[6] = {
    &CVxStructOrderPanelFastKey::OrderPanelBuy,        &CVxStructOrderPanelFastKey::OrderPanelSell,
    &CVxStructOrderPanelFastKey::OrderPanelOpen,       &CVxStructOrderPanelFastKey::OrderPanelCloseToday,
    &CVxStructOrderPanelFastKey::OrderPanelClose,      &CVxStructOrderPanelFastKey::OrderPanelAuto};

}  // namespace

void COptionOrderPanel::InitPage() {
    for (int i = 0; i < 6; ++i) m_Keys[i].Attach(GetDlgItem(kKeyEdits[i]), true, true);
    AttachList(m_List, GetDlgItem(1192));
    m_List.AddColumn("项目名", &CVxStructOptionNameItem::ItemName, 70);
    m_List.m_bSortOnHeaderClick = 0;
    m_List.Invalidate();
    AddOption(DDX_Bool, &CConfig::m_OrderPanelNeedConfirm, 1101, "◆下单板中点下单按钮后不用再进行确认。容易造成误操作，慎用！ ");
    AddOption(DDX_Bool, &CConfig::m_SwitchInstFillVolume, 1106, "◆切换合约时自动填入默认手数。 ");
    AddOption(DDX_Bool, &CConfig::m_OffsetAutoOrderPanel, 1102, "◆下单板开平项默认处于自动状态，输入委托单时自动跳过开平项。");
    AddOption(DDX_Bool, &CConfig::m_13MoveNext, 1103, "◆下单板按键盘1,3切换开平/买卖后光标自动往后移动，进一步提高您的打单速度。");
    AddOption(DDX_Bool, &CConfig::m_PriceReturnMakeOrder, 1330, "◆光标在价格输入框时按回车直接下单。");
}

void COptionOrderPanel::OnLoad(CConfig& config) {
    const std::vector<std::string> names = OrderPanelItems();
    m_List.DeleteAllItems();
    for (const CVxStructOptionNameItem& item : config.m_VPanelItems) {
        if (std::find(names.begin(), names.end(), item.ItemName) != names.end()) m_List.AddItem(item);
    }
    for (const std::string& name : names) {
        CVxStructOptionNameItem item;
        item.ItemName = name;
        if (m_List.IndexOfRow(item) < 0) m_List.AddItem(item);
    }
    for (int i = 0; i < 6; ++i) m_Keys[i].SetKey(config.m_OrderPanelFastKey.*kKeyMembers[i]);
}

void COptionOrderPanel::OnSave(CConfig& config) {
    config.m_VPanelItems = Rows(m_List);
    for (int i = 0; i < 6; ++i) config.m_OrderPanelFastKey.*kKeyMembers[i] = m_Keys[i].GetKey();
}

LRESULT COptionOrderPanel::OnUp(WORD, WORD, HWND, BOOL&) {
    m_List.MoveSelectedItemsUp();
    return 0;
}

LRESULT COptionOrderPanel::OnDown(WORD, WORD, HWND, BOOL&) {
    m_List.MoveSelectedItemsDown();
    return 0;
}

LRESULT COptionOrderPanel::OnClearSettings(WORD, WORD, HWND, BOOL&) {
    GotoPage(m_hWnd, "风险管理");
    return 0;
}

}  // namespace Option
