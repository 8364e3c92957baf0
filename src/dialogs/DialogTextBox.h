// The text box: one longer text in a read-only, scrollable box (a broker notice, the
// futures-account details, a bank balance, any text with a title). Each new text
// replaces the shown one; the box keeps no queue. A broker's notice comes by itself: it is
// shown as the notices are (CNoticeHold), never taking the keys being typed. A text a
// dialog raised ("GUI_TEXTBOX" published by its agent: the bank balance 银期转账 asked for)
// makes the box a window of that dialog, in front of it with the keyboard; closed, the box
// says so ("GUI_TEXTBOX", "Closed", 2), as the message box does.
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
    // The caption and the text, the box a window of `owner`.
    void SetText(const std::string& text, const std::string& title, Platform::HWND owner);
    // The text answers the dialog that raised it.
    void ShowAnswer(const std::string& text, const std::string& title, Platform::HWND raiser);

    Platform::HWND m_hScreen = 0;  // the window the box belongs to when no dialog raised it
    CNoticeHold m_Hold;
};
