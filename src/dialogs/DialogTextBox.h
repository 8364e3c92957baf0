// The text box: one longer text in a read-only, scrollable box (a broker notice, the
// futures-account details, a bank balance, any text with a title). Each new text
// replaces the shown one; the box keeps no queue. A broker's notice comes by itself: it is
// shown as the notices are (CNoticeHold), never taking the keys being typed.
#pragma once

#include <string>

#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "dialogs/NoticeHold.h"
#include "skin/SkinDialog.h"

class CDialogTextBox : public Skin::CSkinDialog<CDialogTextBox> {
public:
    enum { IDD = 7200 };

    CDialogTextBox();

    BEGIN_MSG_MAP(CDialogTextBox)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()

    void ShowNotice(const VxDataType::CVxTypeNotice& notice);
    void ShowAccount(const VxDataType::CVxStructAccount& account);
    void ShowBankAccount(const VxDataType::CVxStructBankAccount& account);
    // Caption, text, centred and shown (also when already visible).
    void ShowText(const std::string& text, const std::string& title);

    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    void SetText(const std::string& text, const std::string& title);

    CNoticeHold m_Hold;
};
