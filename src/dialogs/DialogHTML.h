// The HTML notice box: broker notices ("HTML") shown at once and the day's trading
// notices ("AppendHTML") collected until the box is closed. Each display gives the
// whole page to the HTML view (a text browser: no scripts, no remote loads) from memory,
// so a full or missing temporary folder never keeps a notice from the trader. Like every
// notice window it takes no key being typed and waits while a modal run goes on
// (CNoticeHold).
#pragma once

#include <set>
#include <string>

#include "dialogs/NoticeHold.h"
#include "skin/SkinDialog.h"

class CDialogHTML : public Skin::CSkinDialog<CDialogHTML, Platform::CAxDialogImpl> {
public:
    enum { IDD = 275 };

    CDialogHTML();

    BEGIN_MSG_MAP(CDialogHTML)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
    END_MSG_MAP()

    void HTML(const std::string& text);
    void AppendHTML(const std::string& text);

    // Empties the trading notices and hides the box.
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    const std::set<std::string>& TradingNotices() const { return m_Notices; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    void ShowPage(const std::string& body, const std::string& caption);

    Platform::HWND m_hBrowser = 0;
    std::set<std::string> m_Notices;
    CNoticeHold m_Hold;
};
