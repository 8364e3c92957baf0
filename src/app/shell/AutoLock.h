// The lock screen: after the configured idle time, or on request (Ctrl+L, menu), the main
// frame is hidden and disabled and a modal dialog asks for the password of the current
// login; only that password ends the lock, and the frame comes back as it was. A terminal
// the trader has left (minimised, in the tray, or with the keyboard in another program)
// locks without showing anything and takes no keyboard: the other windows are put away and
// the frame shows nothing of the account, and the lock box comes once the trader brings the
// terminal back (ComeBack), so no key meant for another program lands in it. While
// locked, the popped-out pane frame and its hot key are put away too, so that no pane
// stays usable, and so is every other window of the program (the dialogs and notices
// the trader had open): the lock box is the only window on the screen, and after the
// unlock each comes back as it was. From the lock to the unlock the UI layer's input lock
// holds (Platform::LockInput): input sent to any window of the program but the lock box
// acts on nothing, and a window raised meanwhile (a notice of a fill) waits hidden until
// the unlock. Dispatcher deliveries and timers keep running in the lock's nested loop.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/WindowsPutAway.h"
#include "skin/PasswordInput.h"
#include "skin/SkinDialog.h"

// The lock dialog (template 8200): "解除锁定" (or Enter) checks the password; Esc and the
// close box do nothing. Wrong passwords are paced as the broker paces log-ins
// (Platform::FailurePause): from the third in a row on, the box takes no password until
// the pause has passed, and says so; each is logged (the password never).
class CDialogAutoLock : public Skin::CSkinDialog<CDialogAutoLock> {
public:
    enum { IDD = 8200 };
    enum : int { IDC_LOCK_PROMPT = 1209, IDC_LOCK_PASSWORD = 1208 };
    static constexpr int kPauseTimerId = 1;

    // isPassword: whether a typed text is the password of the current login (asked
    // without handing out a copy of that password).
    explicit CDialogAutoLock(std::function<bool(const std::string&)> isPassword);

    BEGIN_MSG_MAP(CDialogAutoLock)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_TIMER, OnTimer)
    END_MSG_MAP()

    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override { return 0; }

    CControlPasswordInput& GetPasswordInput() { return m_Password; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnTimer(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    // A wrong password: told, logged, and the pause it costs begun.
    void Refuse();
    // Shows what the pause leaves: the seconds to wait, or the password field back.
    void ShowPause();

    std::function<bool(const std::string&)> m_fnIsPassword;
    CControlPasswordInput m_Password;
    int m_nFailures = 0;  // wrong passwords in a row
    std::chrono::steady_clock::time_point m_PauseEnd{};
};

// The lock's state and its two triggers, owned by the main frame.
class CScreenLock {
public:
    // The idle check runs every kCheckPeriodMs on the main frame's timer kTimerId.
    static constexpr int kTimerId = 17227;
    static constexpr int kCheckPeriodMs = 3000;

    // Whether `seconds` of idleness have passed between the two tick counts. The
    // difference is taken in 32 bits and compared signed, so the counter's wrap neither
    // triggers nor suppresses a lock; 0 or fewer seconds never lock.
    static bool IsIdleLimitPassed(Platform::DWORD now, Platform::DWORD lastActivity, int seconds);

    // What the lock does to the rest of the program.
    std::function<void(int showCommand)> m_fnShowFrame;  // SW_HIDE, then SW_SHOW
    std::function<void(bool locked)> m_fnSetLocked;     // the popped-out pane frame
    std::function<bool(const std::string&)> m_fnIsPassword;  // whether a text is the login's password

    // The timer check: locks when the idle limit passed and the frame has been shown;
    // in every case when the limit passed, the idle period starts again.
    void OnTimer(Platform::DWORD& lastActivity, Platform::DWORD now, int seconds, bool frameShown,
                 Platform::HWND frame);
    // Runs the lock until the right password is typed; false (nothing done) when the
    // terminal is locked already. A terminal the trader left is locked at once and the
    // lock box waits for his return (IsWaiting); a Lock then runs the box.
    bool Lock(Platform::HWND frame);
    bool IsLocked() const { return m_bLocked; }
    // Whether the frame was maximised when the lock hid it (the desktop forgets it).
    bool WasMaximized() const { return m_bMaximized; }
    // Whether the lock waits for the trader to bring the terminal back before it shows
    // its box.
    bool IsWaiting() const { return m_bWaiting; }
    // Whether the frame stayed on the screen, showing nothing, while the lock waits (the
    // keyboard was in another program): the trader comes back by activating it.
    bool WaitsOnScreen() const { return m_bWaiting && m_bWaitOnScreen; }

private:
    // Shows the lock box until the right password is typed, the frame and the windows
    // put away out of sight; then gives everything back. frameBack: the frame is shown
    // again afterwards (it was on the screen, or the trader is bringing it back).
    void RunBox(Platform::HWND frame, bool frameBack);
    // The frame's own windows (its menu and panes) hidden while the lock waits, and shown
    // again.
    void Cover(Platform::HWND frame);
    void Uncover();

    bool m_bLocked = false;
    bool m_bWaiting = false;
    bool m_bWaitOnScreen = false;
    bool m_bMaximized = false;
    CWindowsPutAway m_PutAway;
    std::vector<Platform::HWND> m_Covered;
};
