// The working-orders pane.
#include "views/ViewOrderAlive.h"

#include <boost/function.hpp>

#include "listctrl/OrderListColumns.h"
#include "settings/Config.h"
#include "views/OrderPaneActions.h"
#include "views/PaneSupport.h"

using namespace Platform;
using VxDataType::CVxStructOrder;

CViewOrderAlive::CViewOrderAlive(const std::string& paneName)
    : CSkinDialog(paneName), m_List("ListCtrl" + paneName, &CConfig::GetInstance().m_OrderColumnInfo) {}

LRESULT CViewOrderAlive::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{3501, CDialogResize::GrowXY}, {3502, CDialogResize::MoveX}, {3503, CDialogResize::MoveX}});
    m_List.AttachToControl(GetDlgItem(3501));
    m_List.SetTypeAheadColumn("序列号");  // typed digits find an order by its sequence number
    // An edited cell is not stored: the order service turns the announced copy into a
    // modification of the order.
    m_List.m_bCommitEdits = false;
    PinOrderListColumns(m_List, CConfig::GetInstance().m_bModifyOrder);
    OrderPaneActions::SubscribeOrders(*this, [this](const std::vector<const CVxStructOrder*>& o) { OnRefreshOrder(o); });
    // Another trading day: the old one's orders expired with it.
    Subscribe(Views::RefreshTopic("NewTradingDay"), boost::function<void()>([this] { m_List.DeleteAllItems(); }));
    return TRUE;
}

void CViewOrderAlive::BroadcastApplySettings(CSettingsChangeFlags* flags) {
    const CConfig& config = CConfig::GetInstance();
    m_bButtonsHidden = config.m_bHideCancelButton;
    PlaceControls();
    PinOrderListColumns(m_List, config.m_bModifyOrder);
    CSkinDialogBase::BroadcastApplySettings(flags);
}

void CViewOrderAlive::PlaceControls() {
    if (!IsWindow()) return;
    ::Platform::ShowWindow(GetDlgItem(3502), m_bButtonsHidden ? SW_HIDE : SW_SHOW);
    ::Platform::ShowWindow(GetDlgItem(3503), m_bButtonsHidden ? SW_HIDE : SW_SHOW);
    m_Layout.Apply(m_hWnd);
    RECT client{};
    GetClientRect(&client);
    RECT button{};
    ::Platform::GetWindowRect(GetDlgItem(3502), &button);
    const int width = m_bButtonsHidden ? client.right : client.right - (button.right - button.left) - 1;
    m_List.MoveWindow(0, 0, width > 0 ? width : 0, client.bottom);
}

LRESULT CViewOrderAlive::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    PlaceControls();
    handled = FALSE;
    return 0;
}

void CViewOrderAlive::OnRefreshOrder(const std::vector<const CVxStructOrder*>& orders) {
    for (const CVxStructOrder* order : orders) {
        if (!order) continue;
        if (order->IsPending()) m_List.UpdateItem(*order);
        else m_List.DeleteItem(order->GetKey());
    }
}

LRESULT CViewOrderAlive::OnCancelSelected(WORD, WORD, HWND, BOOL&) {
    OrderPaneActions::CancelSelected(*this, m_List);
    return 0;
}

LRESULT CViewOrderAlive::OnCancelAll(WORD, WORD, HWND, BOOL&) {
    OrderPaneActions::CancelAll(*this, m_List);
    return 0;
}
