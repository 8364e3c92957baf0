// The notice shown while the trading front is lost: a small top-most window over the
// main frame saying that the connection is being restored; it never takes the keyboard,
// and it stays under the program's boxes that wait for an answer. The main frame shows it
// on ("GUI_Message", "FrontDisconnected") while a reconnection is awaited (a login
// attempt runs, or the trading screen is up) and hides it on "TradeLoginSuccess", or on
// "LoginAbandoned" when the login dialog gave an attempt up: the retries that go on then
// wait for nobody, and the login box must stay in reach.
#pragma once

#include "skin/SkinDialog.h"

class CDialogConnecting : public Skin::CSkinDialog<CDialogConnecting> {
public:
    enum { IDD = 8100 };

    CDialogConnecting() : SkinDialog("CDialogConnecting") {}

    BEGIN_MSG_MAP(CDialogConnecting)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()

    // Neither Enter nor Esc ends the notice.
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override { return 0; }
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override { return 0; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&) {
        CenterWindow(GetParent());
        return TRUE;
    }
};
