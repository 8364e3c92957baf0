// The settlement confirmation's answers.
#include "dialogs/DialogSettlementInfo.h"

#include <boost/function.hpp>

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;

CDialogSettlementInfo::CDialogSettlementInfo() : CSkinDialog("CDialogSettlementInfo") {}

LRESULT CDialogSettlementInfo::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    using Layout = Dialogs::CResizeLayout;
    m_Layout.Init(m_hWnd, {{7601, Layout::GrowX | Layout::GrowY}, {IDOK, Layout::MoveY}, {IDCANCEL, Layout::MoveY}});
    Dialogs::UseStatementFont(GetDlgItem(7601));
    Subscribe(CTopic(Item("GUI_DialogSettlementInfo", "Show")),
              boost::function<void(const VxDataType::CVxTypeSettlementInfo&)>(
                  [this](const VxDataType::CVxTypeSettlementInfo& statement) { Show(statement); }));
    return FALSE;
}

void CDialogSettlementInfo::Show(const VxDataType::CVxTypeSettlementInfo& statement) {
    m_Statement = statement;
    m_bShown = true;
    SetDlgItemText(7601, m_Statement);
    Dialogs::ShowCentred(m_hWnd);
    Platform::SetFocus(GetDlgItem(IDOK));
}

LRESULT CDialogSettlementInfo::OnOK(WORD, WORD, HWND) {
    // Only a press while the statement is in sight answers: one that came as the dialog
    // went (a double click, Enter held) confirms nothing a second time.
    if (m_bShown && IsWindowVisible()) {
        Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
        Post(CTopic(Item("CThostApiGateway", "ReqQryCFMMCTradingAccountKey")));
    }
    ShowWindow(SW_HIDE);
    RestoreFocus();
    return 0;
}

LRESULT CDialogSettlementInfo::OnCancel(WORD, WORD, HWND) {
    if (m_bShown && IsWindowVisible()) Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedCancel")));
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CDialogSettlementInfo::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.OnSize(m_hWnd);
    handled = FALSE;
    return 0;
}

LRESULT CDialogSettlementInfo::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_Layout.OnGetMinMaxInfo(lParam);
    return 0;
}
