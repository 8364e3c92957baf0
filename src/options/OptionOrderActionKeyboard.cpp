// The keyboard cancel and modify page: its key list and the enable rule.
#include "options/OptionOrderActionKeyboard.h"

#include "options/DataExchange.h"
#include "options/PageLists.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructOrderActionFastKey;

void COptionOrderActionKeyboard::InitPage() {
    AttachList(m_List, GetDlgItem(1158));
    AddKeyColumn(m_List, "快捷键", &CVxStructOrderActionFastKey::KeyCode, 150);
    AddChoiceColumn(m_List, "动作", &CVxStructOrderActionFastKey::Action, 250, 0,
                    EnumChoices<VxDataType::CVxEnumUserOrderAction>());
    AddOption(DDX_Bool, &CConfig::m_bEnableOrderActionFastkey, 1166, "是否使用键盘快速撤单改单 ");
    AddOption(DDX_Bool, &CConfig::m_ReturnToQuoteListAfterOrderAction, 1189, "撤单改单完成后光标回到报价表 ");
}

void COptionOrderActionKeyboard::OnLoad(CConfig& config) {
    SetDlgItemText(1204, PaneKeyText(config, "未成交单"));
    ReplaceRows(m_List, config.m_OrderActionFastKeys);
    ApplyEnable();
}

void COptionOrderActionKeyboard::OnSave(CConfig& config) { SaveKeyedRows(m_List, config.m_OrderActionFastKeys); }

void COptionOrderActionKeyboard::ApplyEnable() {
    const BOOL enable = IsDlgButtonChecked(1166) == BST_CHECKED;
    for (int id : {1158, 9201, 9202, 1189}) Platform::EnableWindow(GetDlgItem(id), enable);
}

LRESULT COptionOrderActionKeyboard::OnAdd(WORD, WORD, HWND, BOOL&) {
    AddEmptyRow(m_List, CVxStructOrderActionFastKey());
    return 0;
}

LRESULT COptionOrderActionKeyboard::OnDelete(WORD, WORD, HWND, BOOL&) {
    m_List.DeleteSelectedItems();
    return 0;
}

LRESULT COptionOrderActionKeyboard::OnEnable(WORD, WORD, HWND, BOOL&) {
    ApplyEnable();
    return 0;
}

}  // namespace Option
