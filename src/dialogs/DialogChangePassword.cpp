// The password change's checks and request.
#include "dialogs/DialogChangePassword.h"

#include <boost/tuple/tuple.hpp>
#include <cstring>

#include "dialogs/DialogCommon.h"
#include "platform/ui/Dialog.h"

using namespace Platform;
using VxDataType::CVxTypePassword;

CDialogChangePassword::CDialogChangePassword() : CSkinDialog("CDialogChangePassword") {}

LRESULT CDialogChangePassword::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    DDX_Radio(m_hWnd, 7105, m_nKind, FALSE);
    if (m_Old.SubclassWindow(GetDlgItem(7101))) m_Old.Initialize();
    if (m_New.SubclassWindow(GetDlgItem(7102))) m_New.Initialize();
    if (m_Confirm.SubclassWindow(GetDlgItem(7103))) m_Confirm.Initialize();
    return FALSE;
}

void CDialogChangePassword::ClearInputs() {
    Dialogs::ClearPasswordInput(m_Old);
    Dialogs::ClearPasswordInput(m_New);
    Dialogs::ClearPasswordInput(m_Confirm);
}

void CDialogChangePassword::Show() {
    ClearInputs();
    DDX_Radio(m_hWnd, 7105, m_nKind, FALSE);
    UpdateOk();
    Dialogs::ShowCentred(m_hWnd);
}

void CDialogChangePassword::UpdateOk() {
    const bool out = Dialogs::InstanceLives(m_nSent);
    Platform::EnableWindow(GetDlgItem(IDOK), !out);
    if (out) Dispatcher::CDispatcherAgent::SetTimer([this] { UpdateOk(); }, 0.5);
}

bool CDialogChangePassword::OnKeyDown(UINT virtualKey) {
    if (virtualKey != VK_RETURN) return false;
    const HWND focus = GetFocus();
    HWND next = 0;
    if (focus == m_Old.GetEditWindow() && !m_Old.GetPassword().IsEmpty()) next = m_New;
    else if (focus == m_New.GetEditWindow() && !m_New.GetPassword().IsEmpty()) next = m_Confirm;
    else if (focus == m_Confirm.GetEditWindow() && !m_Confirm.GetPassword().IsEmpty()) next = GetDlgItem(IDOK);
    if (!next) return false;
    Platform::SetFocus(next);
    return true;
}

LRESULT CDialogChangePassword::OnOK(WORD, WORD, HWND) {
    // A press that came as the dialog went, or while the last change is out, sends nothing.
    if (!IsWindowVisible() || Dialogs::InstanceLives(m_nSent)) return 0;
    DDX_Radio(m_hWnd, 7105, m_nKind, TRUE);
    const CVxTypePassword newPassword = m_New.GetPassword();
    if (newPassword.IsEmpty()) {
        Dialogs::PostInputError(*this, "新密码不能为空");
        return 0;
    }
    if (std::strcmp(m_Confirm.GetPassword().c_str(), newPassword.c_str()) != 0) {
        Dialogs::PostInputError(*this, "您两次输入的新密码不一致，请重新输入");
        return 0;
    }
    const VxDataType::CVxParam pair(boost::tuple<CVxTypePassword, CVxTypePassword>(m_Old.GetPassword(), newPassword));
    m_nSent = Dialogs::CallUserFunction(m_nKind == 0 ? "ReqChangePassword" : "ReqChangeAccountPassword", pair);
    ClearInputs();
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CDialogChangePassword::OnCancel(WORD, WORD, HWND) {
    ClearInputs();
    ShowWindow(SW_HIDE);
    return 0;
}
