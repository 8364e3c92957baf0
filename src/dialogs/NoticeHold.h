// What the windows of notices share (the message box, the HTML notice box). A notice is
// shown without taking the keyboard, so it never catches keys meant for the field being
// typed in. It takes the keyboard once the trader has stopped typing for a moment, so
// that Enter and Esc reach it; at once while the window it belongs to (the trading
// screen) is not shown, when it answers what the trader just did at the login box; never
// from another program. Esc typed into a window of its own (the trading screen, the login
// box) while a notice is shown closes the newest notice and goes no further. While the
// trader answers a question of the program (a dialog or box run modally) a notice window
// is kept back, so that it never covers the question, and it comes back once the last
// such run has ended. Each new notice takes the keyboard once, and only the newest.
#pragma once

#include "platform/ui/WinTypes.h"

namespace Dispatcher {
class CDispatcherAgent;
}
namespace Skin {
class CSkinDialogBase;
}

class CNoticeHold {
public:
    // How long the keyboard rests before a notice takes it.
    static constexpr Platform::DWORD kQuietMs = 2000;

    // The notice dialog, and its agent, which runs the wait for the keyboard to rest.
    CNoticeHold(Skin::CSkinDialogBase& dialog, Dispatcher::CDispatcherAgent& agent);
    ~CNoticeHold();
    CNoticeHold(const CNoticeHold&) = delete;
    CNoticeHold& operator=(const CNoticeHold&) = delete;

    // The window has a new notice to show: now, or when the modal run ends. It becomes
    // the newest notice.
    void Show();
    // The notices are read: the window goes.
    void Hide();

private:
    Platform::HWND Window() const;
    void OnModalRun(bool running);
    // Takes the keyboard now or once it has rested, when the program holds it.
    void TakeKeyboardWhenQuiet();
    void StopWaiting();
    // Esc in a window of its own while a notice is shown: the newest goes; true then.
    static bool CloseNewestOnEsc();

    Skin::CSkinDialogBase& m_Dialog;
    Dispatcher::CDispatcherAgent& m_Agent;
    bool m_bWanted = false;
    bool m_bTakeKeyboard = false;  // a new notice that has not had the keyboard yet
    long m_WaitTimer = 0;
    int m_nListener;
};
