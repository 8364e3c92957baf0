// What the windows of notices the program raises by itself share (the message box, the
// HTML notice box). They never take the keyboard (their templates carry
// WS_EX_NOACTIVATE), so a notice never catches keys meant for the field being typed in.
// While the trader answers a question of the program (a dialog or box run modally) a
// notice window is kept back, so that it never covers the question, and it comes back
// once the last such run has ended.
#pragma once

#include "platform/ui/WinTypes.h"

class CNoticeHold {
public:
    // The window is the dialog's handle member, read whenever it is needed.
    explicit CNoticeHold(const Platform::HWND& window);
    ~CNoticeHold();
    CNoticeHold(const CNoticeHold&) = delete;
    CNoticeHold& operator=(const CNoticeHold&) = delete;

    // The window has notices to show: now, or when the modal run ends.
    void Show();
    // The notices are read: the window goes.
    void Hide();

private:
    void OnModalRun(bool running);

    const Platform::HWND& m_hWnd;
    bool m_bWanted = false;
    int m_nListener;
};
