// The lock screen and its idle check.
#include "app/shell/AutoLock.h"

#include <cstdint>

#include "log/Logger.h"
#include "platform/FailurePause.h"
#include "platform/MaskedSecret.h"
#include "platform/ui/InputLock.h"
#include "platform/ui/Shell.h"
#include "skin/ProgramIcon.h"

using namespace Platform;

CDialogAutoLock::CDialogAutoLock(std::function<bool(const std::string&)> isPassword)
    : SkinDialog("自动锁定"), m_fnIsPassword(std::move(isPassword)) {}

namespace {

constexpr char kPrompt[] = "澜岳交易终端已被锁定，请输入登录密码解除锁定";

void Log(const std::string& text) { VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "GLOBAL", text); }

}  // namespace

LRESULT CDialogAutoLock::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // The lock box alone takes input while the terminal is locked.
    Platform::LetInputThroughTo(m_hWnd);
    Skin::SetProgramIcon(m_hWnd);
    if (m_Password.SubclassWindow(GetDlgItem(IDC_LOCK_PASSWORD))) m_Password.Initialize();
    CenterWindow(GetParent());
    Platform::SetFocus(m_Password.GetEditWindow());
    return 0;  // the focus is set
}

LRESULT CDialogAutoLock::OnOK(WORD, WORD, HWND) {
    // During a pause nothing is checked (Enter reaches the box while its field is off).
    if (std::chrono::steady_clock::now() < m_PauseEnd) return 0;
    std::string typed = m_Password.GetPassword().ToString();
    const bool right = m_fnIsPassword ? m_fnIsPassword(typed) : typed.empty();
    Platform::WipeString(typed);
    if (!right) {
        Refuse();
        return 0;
    }
    if (m_nFailures > 0) Log("屏幕锁定: 连续 " + std::to_string(m_nFailures) + " 次密码错误后解除锁定");
    Platform::UnlockInput();
    m_nModalResult = 1;
    if (m_bModal) EndModal();
    return 0;
}

void CDialogAutoLock::Refuse() {
    ++m_nFailures;
    const std::chrono::seconds pause = Platform::FailurePause::After(m_nFailures);
    Log("屏幕锁定: 解除锁定的密码错误（连续第 " + std::to_string(m_nFailures) + " 次）" +
        (pause.count() > 0 ? "，暂停 " + std::to_string(pause.count()) + " 秒" : std::string()));
    MessageBox(m_hWnd, "您输入的密码有误！", "错误", MB_ICONERROR);
    // The wrong password goes, so the next try starts from an empty field.
    m_Password.Clear();
    // The pause runs from the trader's answer, so he sees all of it.
    if (pause.count() > 0) {
        m_PauseEnd = std::chrono::steady_clock::now() + pause;
        CWindow::SetTimer(kPauseTimerId, 200);
    }
    ShowPause();
}

void CDialogAutoLock::ShowPause() {
    const auto left = m_PauseEnd - std::chrono::steady_clock::now();
    const bool waits = left > std::chrono::steady_clock::duration::zero();
    ::Platform::EnableWindow(GetDlgItem(IDC_LOCK_PASSWORD), !waits);
    ::Platform::EnableWindow(GetDlgItem(IDOK), !waits);
    if (!waits) {
        CWindow::KillTimer(kPauseTimerId);
        SetDlgItemText(IDC_LOCK_PROMPT, kPrompt);
        Platform::SetFocus(m_Password.GetEditWindow());
        return;
    }
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    SetDlgItemText(IDC_LOCK_PROMPT, "密码已连续错误 " + std::to_string(m_nFailures) + " 次，请 " + std::to_string(seconds) +
                                        " 秒后再输入");
}

LRESULT CDialogAutoLock::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled) {
    handled = id == static_cast<WPARAM>(kPauseTimerId);
    if (handled) ShowPause();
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
    Platform::LockInput();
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
    Platform::UnlockInput();  // done by the right password; also when the run ended otherwise
    m_bLocked = false;
    if (m_fnSetLocked) m_fnSetLocked(false);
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
