// The settlement statement query: the broker's statement of a past day or month,
// fetched through the user-function graph, read, saved as "结算单_<date>.txt" and printed
// through the desktop's printing (preview and print dialog).
#pragma once

#include <string>

#include "datatype/VxTypes.h"
#include "dialogs/DialogCommon.h"
#include "skin/SkinDialog.h"

class CDialogQuerySettlementInfo : public Skin::CSkinDialog<CDialogQuerySettlementInfo> {
public:
    enum { IDD = 7800 };

    CDialogQuerySettlementInfo();

    BEGIN_MSG_MAP(CDialogQuerySettlementInfo)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        COMMAND_HANDLER(3, 0, OnQueryMonth)
        COMMAND_HANDLER(5, 0, OnSave)
        COMMAND_HANDLER(4, 0, OnPrint)
    END_MSG_MAP()

    // Query day (button 1, Enter) and hide (button 2, Esc, close box).
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    void Query(const VxDataType::CVxTypeDate& date);
    const std::string& StatementText() const { return m_Text; }
    const VxDataType::CVxTypeDate& StatementDate() const { return m_Date; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    // Until the first query the date shown is the last trading day, the latest day with
    // a statement, not the machine's date (a weekend or a holiday has none).
    Platform::LRESULT OnShowWindow(Platform::UINT, Platform::WPARAM shown, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnQueryMonth(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnSave(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnPrint(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);

    Dialogs::CResizeLayout m_Layout;
    Platform::HWND m_hPicker = 0;
    std::string m_Text;
    VxDataType::CVxTypeDate m_Date;
    bool m_bQueried = false;
};
