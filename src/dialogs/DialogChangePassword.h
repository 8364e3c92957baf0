// The password change: the trading or the fund-account password, the old one and the
// new one twice. The entries are checked against each other here; the change itself
// goes to the user-function graph, which talks to the broker and reports the outcome.
// One press sends one change: 确定 waits (disabled) while a change sent is not answered,
// and a press that comes as the dialog goes (a double click) sends nothing.
#pragma once

#include "skin/PasswordInput.h"
#include "skin/SkinDialog.h"

class CDialogChangePassword : public Skin::CSkinDialog<CDialogChangePassword> {
public:
    enum { IDD = 7100 };

    CDialogChangePassword();

    BEGIN_MSG_MAP(CDialogChangePassword)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()

    // Empties the inputs, sets the kind's radio button, centres and shows.
    void Show();

    // Validates and sends the change ("ReqChangePassword" or "ReqChangeAccountPassword").
    // Sent or cancelled, the dialog hides with its inputs emptied.
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;
    // Enter in a filled field moves on to the next field, then to OK.
    bool OnKeyDown(Platform::UINT virtualKey) override;

    int Kind() const { return m_nKind; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    // Empties the three inputs, overwriting what they held.
    void ClearInputs();
    // 确定 ready unless the change sent is still out; looked at again until it is answered.
    void UpdateOk();

    CControlPasswordInput m_Old, m_New, m_Confirm;
    int m_nKind = 0;  // 0 trading password, 1 fund-account password
    long m_nSent = 0;  // the graph instance of the change sent (it ends with its answer)
};
