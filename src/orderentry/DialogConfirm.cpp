// The order confirmation dialog: its text, size and place, and its answers.
#include "orderentry/DialogConfirm.h"

#include <algorithm>

#include "orderentry/OrderChannel.h"
#include "platform/TextCodec.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace Platform;

namespace {

RECT& Remembered() {
    static RECT rect{0, 0, 0, 0};
    return rect;
}

}  // namespace

const RECT& CDialogConfirm::LastRect() { return Remembered(); }

void CDialogConfirm::ResetLastRect() { Remembered() = RECT{0, 0, 0, 0}; }

CDialogConfirm::CDialogConfirm(std::string description, const VxDataType::CVxOrderActionPack& pack, bool* flag)
    : CSkinDialog("CDialogConfirm"), m_Description(std::move(description)), m_Pack(pack), m_pFlag(flag) {}

LRESULT CDialogConfirm::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // The dialog is mostly narrower than its template: the check box keeps to the left
    // edge (moving it with the buttons would push it out of the dialog).
    m_Anchors.Init(m_hWnd, {{IDC_BODY, CDialogResize::GrowXY},
                            {IDOK, CDialogResize::MoveX | CDialogResize::MoveY},
                            {IDCANCEL, CDialogResize::MoveX | CDialogResize::MoveY},
                            {IDC_NEVER_AGAIN, CDialogResize::MoveY}});
    SetWindowText("确认" + m_Description);
    std::string body;
    int lines = 0;
    std::size_t longest = 20;
    for (const VxDataType::CVxOrderAction& request : m_Pack.m_Actions) {
        std::string line;
        request.GetDescription(line);
        body += line + "\r\n";
        ++lines;
        longest = std::max(longest, Platform::GbkLength(line));
    }
    const int width = std::min(std::max(static_cast<int>(longest) * 8 + 30, BottomRowWidth()), 600);
    const int height = std::min(lines * 16 + 90, 300);
    const RECT& last = Remembered();
    if (last.left > 0 && last.top > 0) {
        ::Platform::MoveWindow(m_hWnd, last.left, last.top, width, height, TRUE);
    } else {
        // Centred on the owner (the screen without one).
        RECT area{};
        const HWND owner = ::Platform::GetParent(m_hWnd);
        if (owner) ::Platform::GetWindowRect(owner, &area);
        else SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        ::Platform::MoveWindow(m_hWnd, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, width, height, TRUE);
    }
    SetDlgItemText(IDC_BODY, body);
    ::Platform::ShowWindow(GetDlgItem(IDC_NEVER_AGAIN), m_pFlag ? SW_SHOW : SW_HIDE);
    // The keyboard starts on 确定, so that Enter or Space confirms; "以后不再确认" comes
    // first in the Tab order but is never ticked by a key meant for the order.
    ::Platform::SetFocus(GetDlgItem(IDOK));
    return FALSE;
}

int CDialogConfirm::BottomRowWidth() const {
    // From the template: the buttons' distance from the right edge, and when the check box
    // shows, its right end and a gap before the first button.
    RECT client{}, ok{}, check{};
    ::Platform::GetClientRect(m_hWnd, &client);
    ::Platform::GetWindowRect(GetDlgItem(IDOK), &ok);
    ::Platform::GetWindowRect(GetDlgItem(IDC_NEVER_AGAIN), &check);
    POINT corners[2] = {{ok.left, 0}, {check.right, 0}};
    ::Platform::MapWindowPoints(0, m_hWnd, corners, 2);
    const int buttons = client.right - corners[0].x;
    return m_pFlag ? corners[1].x + 8 + buttons : buttons + 8;
}

LRESULT CDialogConfirm::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Anchors.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

void CDialogConfirm::End(int result) {
    ::Platform::GetWindowRect(m_hWnd, &Remembered());
    m_nModalResult = result;
    if (m_bModal) EndModal();
}

LRESULT CDialogConfirm::OnOK(WORD, WORD, HWND) {
    if (m_pFlag && ::Platform::IsDlgButtonChecked(m_hWnd, IDC_NEVER_AGAIN) == BST_CHECKED) {
        *m_pFlag = false;
        CConfig::GetInstance().NoteChange();  // the flags are settings
    }
    End(IDOK);
    return 0;
}

LRESULT CDialogConfirm::OnCancel(WORD, WORD, HWND) {
    End(IDCANCEL);
    return 0;
}

void InstallOrderConfirmation() {
    APP_STRATEGY_MakeOrderNormal::SetConfirmHandler(
        [](const std::string& description, const VxDataType::CVxOrderActionPack& pack, bool* flag) {
            CDialogConfirm dialog(description, pack, flag);
            return dialog.DoModal(GetActiveWindow());
        });
}
