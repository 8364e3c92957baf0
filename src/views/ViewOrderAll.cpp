// The all-orders pane.
#include "views/ViewOrderAll.h"

#include <boost/function.hpp>

#include "listctrl/OrderListColumns.h"
#include "settings/Config.h"
#include "views/OrderPaneActions.h"
#include "views/PaneSupport.h"

using namespace Platform;
using namespace VxDataType;

int CViewOrderAll::CVxListCtrlOrderAll::GetColumnFormat(int row, int position) {
    if (row < 0 || row >= GetCount() || !GetRowAt(row)->IsPending()) return ListCtrl::ITEM_FORMAT_NONE;
    return CVxListCtrlOrder::GetColumnFormat(row, position);
}

CViewOrderAll::CViewOrderAll(const std::string& paneName)
    : CSkinDialog(paneName), m_List("ListCtrl" + paneName, &CConfig::GetInstance().m_OrderColumnInfo) {}

LRESULT CViewOrderAll::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{3501, CDialogResize::GrowXY}, {3502, CDialogResize::MoveY}, {3503, CDialogResize::MoveY},
                           {3510, CDialogResize::MoveY}, {3511, CDialogResize::MoveY}, {3512, CDialogResize::MoveY},
                           {3513, CDialogResize::MoveY}});
    m_List.AttachToControl(GetDlgItem(3501));
    m_List.SetTypeAheadColumn("序列号");  // typed digits find an order by its sequence number
    CheckRadioButton(m_hWnd, 3510, 3513, 3510 + m_nFilterMode);
    m_List.SetFilterHandler(m_nFilterMode == kAll ? nullptr : this);
    m_List.m_bCommitEdits = false;
    PinOrderListColumns(m_List, CConfig::GetInstance().m_bModifyOrder);
    OrderPaneActions::SubscribeOrders(*this, [this](const std::vector<const CVxStructOrder*>& o) { OnRefreshOrder(o); });
    // Another trading day: the orders of the old one are no longer the day's.
    Subscribe(Views::RefreshTopic("NewTradingDay"), boost::function<void()>([this] { m_List.DeleteAllItems(); }));
    return TRUE;
}

void CViewOrderAll::BroadcastApplySettings(CSettingsChangeFlags* flags) {
    PinOrderListColumns(m_List, CConfig::GetInstance().m_bModifyOrder);
    CSkinDialogBase::BroadcastApplySettings(flags);
}

LRESULT CViewOrderAll::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

void CViewOrderAll::OnRefreshOrder(const std::vector<const CVxStructOrder*>& orders) {
    for (const CVxStructOrder* order : orders) {
        if (order && order->OrderKind == CVxEnumOrderKind::Ordinary) m_List.UpdateItem(*order);
    }
}

bool CViewOrderAll::FilterOrder(int mode, const CVxStructOrder& row) {
    const bool working = row.IsPending() || row.OrderStatus == CVxEnumOrderStatus::NotTouched;
    const bool traded = row.OrderStatus == CVxEnumOrderStatus::AllTraded &&
                        (!row.VolumeTotal.IsValid() || row.VolumeTotal.IsZero());
    switch (mode) {
        case kWorking: return working;
        case kTraded: return traded;
        case kCancelledOrFailed: return !working && !traded;
        default: return true;
    }
}

void CViewOrderAll::SetFilterMode(int mode) {
    m_nFilterMode = mode >= kAll && mode <= kCancelledOrFailed ? mode : kAll;
    if (IsWindow()) CheckRadioButton(m_hWnd, 3510, 3513, 3510 + m_nFilterMode);
    m_List.SetFilterHandler(m_nFilterMode == kAll ? nullptr : this);
}

LRESULT CViewOrderAll::OnFilter(WORD, WORD, HWND, BOOL&) {
    int mode = kAll;
    for (int i = kAll; i <= kCancelledOrFailed; ++i) {
        if (IsDlgButtonChecked(3510 + i) == BST_CHECKED) mode = i;
    }
    SetFilterMode(mode);
    return 0;
}

LRESULT CViewOrderAll::OnCancelSelected(WORD, WORD, HWND, BOOL&) {
    OrderPaneActions::CancelSelected(*this, m_List);
    return 0;
}

LRESULT CViewOrderAll::OnCancelAll(WORD, WORD, HWND, BOOL&) {
    OrderPaneActions::CancelAll(*this, m_List);
    return 0;
}
