// The lock screen and its idle check.
#include "app/shell/AutoLock.h"

#include <cstdint>

#include "platform/MaskedSecret.h"
#include "platform/ui/Shell.h"
#include "skin/ProgramIcon.h"

using namespace Platform;

CDialogAutoLock::CDialogAutoLock(std::function<bool(const std::string&)> isPassword)
    : SkinDialog("自动锁定"), m_fnIsPassword(std::move(isPassword)) {}

LRESULT CDialogAutoLock::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Skin::SetProgramIcon(m_hWnd);
    if (m_Password.SubclassWindow(GetDlgItem(IDC_LOCK_PASSWORD))) m_Password.Initialize();
    CenterWindow(GetParent());
    Platform::SetFocus(m_Password.GetEditWindow());
    return 0;  // the focus is set
}

LRESULT CDialogAutoLock::OnOK(WORD, WORD, HWND) {
    std::string typed = m_Password.GetPassword().ToString();
    const bool right = m_fnIsPassword ? m_fnIsPassword(typed) : typed.empty();
    Platform::WipeString(typed);
    if (right) {
        m_nModalResult = 1;
        if (m_bModal) EndModal();
    } else {
        MessageBox(m_hWnd, "您输入的密码有误！", "错误", MB_ICONERROR);
        // The wrong password goes, so the next try starts from an empty field.
        m_Password.Clear();
        Platform::SetFocus(m_Password.GetEditWindow());
    }
    return 0;
}

bool CScreenLock::IsIdleLimitPassed(DWORD now, DWORD lastActivity, int seconds) {
    if (seconds <= 0) return false;
    const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(now - lastActivity));
    return static_cast<std::int64_t>(elapsed) > static_cast<std::int64_t>(seconds) * 1000;
}

void CScreenLock::OnTimer(DWORD& lastActivity, DWORD now, int seconds, bool frameShown, HWND frame) {
    if (!IsIdleLimitPassed(now, lastActivity, seconds)) return;
    if (frameShown) Lock(frame);
    lastActivity = GetTickCount();
}

bool CScreenLock::Lock(HWND frame) {
    if (m_bLocked) return false;
    // The account leaves the screen while locked: the frame is hidden, and shown again
    // afterwards as it was. A maximised frame is shown maximised by name: a window manager
    // forgets the state of a window it no longer shows (minimised first, as before, it
    // came back at its normal size).
    const auto show = [&](int command) {
        if (m_fnShowFrame) m_fnShowFrame(command);
        else if (frame) ShowWindow(frame, command);
    };
    const bool shown = frame && IsWindowVisible(frame);
    m_bMaximized = shown && IsZoomed(frame);
    m_bLocked = true;
    if (m_fnSetLocked) m_fnSetLocked(true);
    m_PutAway.PutAway({frame});
    show(SW_HIDE);
    {
        CDialogAutoLock dialog(m_fnIsPassword);
        dialog.DoModal(frame);
    }
    if (m_fnSetLocked) m_fnSetLocked(false);
    m_bLocked = false;
    if (shown) show(m_bMaximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    m_PutAway.BringBack();
    return true;
}
