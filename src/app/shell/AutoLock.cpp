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
    if (frameShown && !m_bLocked) Lock(frame);
    lastActivity = GetTickCount();
}

bool CScreenLock::Lock(HWND frame) {
    if (m_bWaiting) {
        // The trader is back: the box now.
        m_bWaiting = false;
        RunBox(frame, true);
        return true;
    }
    if (m_bLocked) return false;
    // The trader left the terminal when it is off the screen or the keyboard is in another
    // program: no window of the program may then take it.
    const bool left = !frame || !IsWindowVisible(frame) || IsIconic(frame) || !GetActiveWindow();
    m_bMaximized = frame && IsZoomed(frame);
    m_bLocked = true;
    if (m_fnSetLocked) m_fnSetLocked(true);
    m_PutAway.PutAway({frame});
    if (!left) {
        RunBox(frame, frame && IsWindowVisible(frame));
        return true;
    }
    m_bWaitOnScreen = frame && IsWindowVisible(frame) && !IsIconic(frame);
    Cover(frame);
    m_bWaiting = true;
    return true;
}

void CScreenLock::RunBox(HWND frame, bool frameBack) {
    // The account leaves the screen while locked: the frame is hidden (the desktop keeps
    // its place and state), with whatever came on the screen since the lock began.
    const auto show = [&](int command) {
        if (m_fnShowFrame) m_fnShowFrame(command);
        else if (frame) ShowWindow(frame, command);
    };
    m_PutAway.PutAway({frame});
    show(SW_HIDE);
    Uncover();
    {
        CDialogAutoLock dialog(m_fnIsPassword);
        dialog.DoModal(frame);
    }
    if (m_fnSetLocked) m_fnSetLocked(false);
    m_bLocked = false;
    // Shown without the keyboard, which goes once to the window that had it.
    if (frameBack) show(SW_SHOWNA);
    m_PutAway.BringBack(frame);
}

void CScreenLock::Cover(HWND frame) {
    for (HWND child : GetChildWindows(frame)) {
        if (!IsWindowVisible(child)) continue;
        m_Covered.push_back(child);
        ShowWindow(child, SW_HIDE);
    }
}

void CScreenLock::Uncover() {
    for (HWND child : m_Covered)
        if (IsWindow(child)) ShowWindow(child, SW_SHOWNA);
    m_Covered.clear();
}
