// The notice shown while the trading front is lost: a small window over the main frame
// (which the desktop keeps it above) saying that the connection is being restored; it
// never takes the keyboard, and it stays under the program's boxes that wait for an answer
// and under the settlement statement. The main frame shows it on ("GUI_Message",
// "FrontDisconnected") while a reconnection is awaited (a login attempt runs, or the
// trading screen is up) and hides it on "TradeLoginSuccess", or on "LoginAbandoned" when
// the login dialog gave an attempt up: the retries that go on then wait for nobody, and
// the login box must stay in reach. Reconnected on a new trading day, the login waits for
// the day's statement to be confirmed: the note then says so, not that the network is down.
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

    enum : int { IDC_TEXT = 8101 };

    // What the note says: the connection is lost, or it is back and the statement waits.
    void SayConnectionLost() {
        SetDlgItemText(IDC_TEXT, "网络连接已中断, 正在自动重连......\n\n请检查网络，或退出软件后选择其它服务器登录...");
    }
    void SayStatementWaits() {
        SetDlgItemText(IDC_TEXT, "已重新连接, 结算单等待确认......\n\n请阅读并确认结算单, 确认之前不能报单");
    }

    // Neither Enter nor Esc ends the notice.
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override { return 0; }
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override { return 0; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&) {
        CenterWindow(GetParent());
        return TRUE;
    }
};
