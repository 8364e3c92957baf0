// The automatic stop-loss page: its list of stop settings with normalised codes, the
// close-order price, and the server-mode rule.
#include "options/OptionOrderStopLoss.h"

#include <boost/function.hpp>

#include "listctrl/ListGestures.h"
#include "options/PageLists.h"
#include "platform/ui/Controls.h"
#include "skin/ReadableColour.h"

namespace Option {

using namespace Platform;
using VxDataType::CVxStructAutoStopLoss;

void COptionOrderStopLoss::InitPage() {
    CComboBox prices(GetDlgItem(1364));
    for (const char* text : {"市价", "买卖价", "最新价"}) prices.AddString(text);
    AddOption(DDX_Combo, &CConfig::m_StopLossPriceSelector, 1363, "◆指定需要设定止损的开仓价类型");
    AddOption(DDX_Bool, &CConfig::m_bStopLossToServer, 1107,
              "◆使用服务器条件单止损平仓，将无法使用追踪止损功能，且条件单数量有限，可能无法生成相应条件平仓单。注意：改变条件单类型可能会影响原有条件单类型。");
    AddOption(DDX_Bool, &CConfig::m_bCancelOrderBeforeStopLoss, 1366, "◆平仓前先撤销原平仓单");
    AttachList(m_List, GetDlgItem(1359));
    AddColumns(false, ListCtrl::ITEM_FLAGS_EDIT_NUMBER);
    Subscribe<void(const CVxStructAutoStopLoss&)>(
        ListGesture::Topic<CVxStructAutoStopLoss>(ListGesture::kModified, m_List.GetAgent().GetAgentName()),
        [this](const CVxStructAutoStopLoss& row) { NormalizeRowCode(m_List, row); });
    CUpDownCtrl upDown(GetDlgItem(1323));
    upDown.SetBuddy(GetDlgItem(1901));
    upDown.SetRange32(0, 3);
    CEdit(GetDlgItem(1901)).LimitText(1);
    AddTip(1364, "注意：平仓单报单价与自动止损报单价一致！");
    AddTip(1901, "注意：平仓单报单价与自动止损报单价一致！");
}

void COptionOrderStopLoss::AddColumns(bool server, int tickFlags) {
    m_List.AddColumn("品种/合约代码", &CVxStructAutoStopLoss::InstrumentID, 104, ListCtrl::ITEM_FORMAT_EDIT);
    m_List.AddColumn("止损调整价位", &CVxStructAutoStopLoss::StopLoss, 100, ListCtrl::ITEM_FORMAT_EDIT, tickFlags);
    m_List.AddColumn("止盈调整价位", &CVxStructAutoStopLoss::StopProfit, 100, ListCtrl::ITEM_FORMAT_EDIT, tickFlags);
    if (!server) {
        m_List.AddColumn("追踪止损调整价位", &CVxStructAutoStopLoss::TraceStopLoss, 132, ListCtrl::ITEM_FORMAT_EDIT, tickFlags);
    }
}

void COptionOrderStopLoss::OnLoad(CConfig& config) {
    ReplaceRows(m_List, config.m_StopLossConfig);
    m_ClosePrice.Load(m_hWnd, config.m_StopLossOrderPrice);
    ApplyServerMode();
    m_ClosePrice.UpdateVisibility(m_hWnd);
}

void COptionOrderStopLoss::OnSave(CConfig& config) {
    config.m_StopLossConfig.clear();
    for (const CVxStructAutoStopLoss& row : Rows(m_List)) {
        if (!row.InstrumentID.IsEmpty()) config.m_StopLossConfig.Set(row);
    }
    m_ClosePrice.Save(m_hWnd, config.m_StopLossOrderPrice);
}

// The stored adjustment is shown as it is even beyond the range: only stepping with the
// up-down control or typing is held to it.
void COptionOrderStopLoss::ApplyServerMode() {
    const bool server = IsDlgButtonChecked(1107) == BST_CHECKED;
    Platform::ShowWindow(GetDlgItem(1366), server ? SW_HIDE : SW_SHOW);
    CUpDownCtrl(GetDlgItem(1323)).SetRange32(0, server ? 3 : 20);
    m_List.DeleteAllColumns();
    AddColumns(server, 0);
}

HBRUSH COptionOrderStopLoss::OnCtlColor(UINT message, HDC dc, HWND control, int dialogId) {
    HBRUSH brush = CSkinDialogBase::OnCtlColor(message, dc, control, dialogId);
    if (message == WM_CTLCOLORSTATIC && Platform::GetDlgCtrlID(control) == 1370)
        SetTextColor(dc, Skin::ReadableOn(RGB(204, 0, 0), Skin::ControlBackground(brush, dialogId)));
    return brush;
}

LRESULT COptionOrderStopLoss::OnAdd(WORD, WORD, HWND, BOOL&) {
    AddEmptyRow(m_List, CVxStructAutoStopLoss());
    return 0;
}

LRESULT COptionOrderStopLoss::OnDelete(WORD, WORD, HWND, BOOL&) {
    m_List.DeleteSelectedItems();
    return 0;
}

LRESULT COptionOrderStopLoss::OnServerMode(WORD, WORD, HWND, BOOL&) {
    ApplyServerMode();
    return 0;
}

LRESULT COptionOrderStopLoss::OnPriceKind(WORD, WORD, HWND, BOOL&) {
    m_ClosePrice.UpdateVisibility(m_hWnd);
    return 0;
}

}  // namespace Option
