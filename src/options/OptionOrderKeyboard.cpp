// The keyboard fast-order page: its key list and the enable rule.
#include "options/OptionOrderKeyboard.h"

#include "options/DataExchange.h"
#include "options/PageLists.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructOrderFastKey;

void COptionOrderKeyboard::InitPage() {
    AttachList(m_List, GetDlgItem(1158));
    AddKeyColumn(m_List, "快捷键", &CVxStructOrderFastKey::KeyCode, 110);
    AddChoiceColumn(m_List, "买卖", &CVxStructOrderFastKey::Direction, 50, 0, EnumChoices<VxDataType::CVxEnumDirection>());
    AddChoiceColumn(m_List, "价格", &CVxStructOrderFastKey::PriceSelector, 70, 0,
                    EnumChoices<VxDataType::COptionEnumPriceSelector>());
    m_List.AddColumn("超价", &CVxStructOrderFastKey::PriceAdjust, 50, ListCtrl::ITEM_FORMAT_EDIT,
                     ListCtrl::ITEM_FLAGS_RIGHT | ListCtrl::ITEM_FLAGS_EDIT_NUMBER);
    AddChoiceColumn(m_List, "动作", &CVxStructOrderFastKey::Action, 200, 0, EnumChoices<VxDataType::CVxEnumUserAction>());
    AddChoiceColumn(m_List, "作用区域", &CVxStructOrderFastKey::EffectiveArea, 80, 0,
                    EnumChoices<VxDataType::COptionEnumOrderFastKeyArea>());
    AddOption(DDX_Bool, &CConfig::m_bEnableOrderFastkey, 1111, "◆在【报价表】上使用下面表格中所设置的快捷键进行下单 ");
    AddOption(DDX_Bool, &CConfig::m_FillOrderPanelWhenMakeOrder, 1163, "◆使用快捷键下单时，下单内容被同步到下单板显示 ");
    AddOption(DDX_Bool, &CConfig::m_ReturnToQuoteListAfterMakeOrder, 1164, "◆下单完成后光标回到报价表 ");
}

void COptionOrderKeyboard::OnLoad(CConfig& config) {
    SetDlgItemText(1204, PaneKeyText(config, "报价表"));
    ReplaceRows(m_List, config.m_OrderFastKeys);
    ApplyEnable();
}

void COptionOrderKeyboard::OnSave(CConfig& config) { SaveKeyedRows(m_List, config.m_OrderFastKeys); }

void COptionOrderKeyboard::ApplyEnable() {
    const BOOL enable = IsDlgButtonChecked(1111) == BST_CHECKED;
    for (int id : {1158, 9201, 9202, 1163, 1164}) Platform::EnableWindow(GetDlgItem(id), enable);
}

LRESULT COptionOrderKeyboard::OnAdd(WORD, WORD, HWND, BOOL&) {
    CVxStructOrderFastKey row;
    row.Direction = VxDataType::CVxEnumDirection::Buy;
    row.PriceSelector = VxDataType::COptionEnumPriceSelector::Last;
    row.PriceAdjust = 0;
    row.Action = VxDataType::CVxEnumUserAction::FillToInstrument;
    row.EffectiveArea = VxDataType::COptionEnumOrderFastKeyArea::QuoteList;
    AddEmptyRow(m_List, row);
    return 0;
}

LRESULT COptionOrderKeyboard::OnDelete(WORD, WORD, HWND, BOOL&) {
    m_List.DeleteSelectedItems();
    return 0;
}

LRESULT COptionOrderKeyboard::OnEnable(WORD, WORD, HWND, BOOL&) {
    ApplyEnable();
    return 0;
}

}  // namespace Option
