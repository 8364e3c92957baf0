// The settlement confirmation after login: the day's statement from the login graph,
// confirmed or refused by the trader. The answer goes back to the graph by topic; a
// confirmation also asks the gateway for the margin-monitoring centre's account key. Only
// a press while the statement is in sight answers: one press, one answer.
#pragma once

#include <string>

#include "datatype/VxTypes.h"
#include "dialogs/DialogCommon.h"
#include "skin/SkinDialog.h"

class CDialogSettlementInfo : public Skin::CSkinDialog<CDialogSettlementInfo> {
public:
    enum { IDD = 7600 };

    CDialogSettlementInfo();

    BEGIN_MSG_MAP(CDialogSettlementInfo)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
    END_MSG_MAP()

    void Show(const VxDataType::CVxTypeSettlementInfo& statement);

    // Confirm (button 1, Enter) and refuse (button 2, Esc, close box).
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    const std::string& Statement() const { return m_Statement; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    Dialogs::CResizeLayout m_Layout;
    std::string m_Statement;
    bool m_bShown = false;
};
