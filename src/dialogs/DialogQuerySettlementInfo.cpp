// The settlement statement query's requests, answers, file and print.
#include "dialogs/DialogQuerySettlementInfo.h"

#include "dialogs/DialogCommon.h"
#include "dialogs/data/StatementAnswer.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Shell.h"
#include "settings/TradingCalendarFiles.h"

using namespace Platform;

CDialogQuerySettlementInfo::CDialogQuerySettlementInfo() : CSkinDialog("CDialogQuerySettlementInfo") {}

LRESULT CDialogQuerySettlementInfo::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    using Layout = Dialogs::CResizeLayout;
    m_hPicker = GetDlgItem(1099);
    m_Layout.Init(m_hWnd, {{7601, Layout::GrowX | Layout::GrowY}});
    Dialogs::UseStatementFont(GetDlgItem(7601));
    return TRUE;
}

LRESULT CDialogQuerySettlementInfo::OnShowWindow(UINT, WPARAM shown, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (!shown || m_bQueried) return 0;
    const Calendar::TradingCalendar calendar = Utility::LoadTradingCalendar();
    const VxDataType::CVxTypeDateTime today = Dialogs::TradingDay();
    const std::int64_t last = calendar.PreviousTradingDay(today.Day());
    Dialogs::ShowPickerDay(m_hPicker, VxDataType::CVxTypeDateTime(today.time - (today.Day() - last) * 86400, 0,
                                                                  VxDataType::CVxTypeDateTime::KindCompactDate));
    return 0;
}

void CDialogQuerySettlementInfo::Query(const VxDataType::CVxTypeDate& date) {
    m_bQueried = true;
    Dialogs::QueryStatement(*this, date, [this, date](const VxDataType::CVxTypeSettlementInfo& text) {
        m_Date = date;
        m_Text = text;
        // A day the broker has no statement for says so instead of leaving a blank page,
        // and why when the exchanges did not trade that day.
        SetDlgItemText(7601, m_Text.empty() ? NoStatementText(date.ToString(), Utility::LoadTradingCalendar())
                                            : std::string(m_Text));
    });
}

LRESULT CDialogQuerySettlementInfo::OnOK(WORD, WORD, HWND) {
    Query(Dialogs::PickerDate(m_hPicker, false));
    return 0;
}

LRESULT CDialogQuerySettlementInfo::OnQueryMonth(WORD, WORD, HWND, BOOL&) {
    Query(Dialogs::PickerDate(m_hPicker, true));
    return 0;
}

LRESULT CDialogQuerySettlementInfo::OnCancel(WORD, WORD, HWND) {
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CDialogQuerySettlementInfo::OnSave(WORD, WORD, HWND, BOOL&) {
    if (m_Text.empty()) {
        Dialogs::PostInputError(*this, "没有可保存的结算单，请先查询。");
        return 0;
    }
    CFileDialog dialog(FALSE, "txt", "结算单_" + m_Date.ToString() + ".txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "文本文件(*.txt)|*.txt|所有文件|*.*", GetActiveWindow());
    if (dialog.DoModal(GetActiveWindow()) != IDOK) return 0;
    std::string error;
    if (!WriteFileAtomic(dialog.GetPathName(), m_Text, &error, 0600)) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), GetAgentName(), "结算单保存失败：" + error);
        Dialogs::PostInputError(*this, "结算单保存失败：" + error);
    }
    return 0;
}

LRESULT CDialogQuerySettlementInfo::OnPrint(WORD, WORD, HWND, BOOL&) {
    if (m_Text.empty()) return 0;
    // The desktop's printing: a preview, and the print dialog's choice of printer.
    PRINTTEXT request;
    request.hwndOwner = m_hWnd;
    request.title = "结算单_" + m_Date.ToString();
    request.text = m_Text;
    PrintText(&request);
    return 0;
}

LRESULT CDialogQuerySettlementInfo::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.OnSize(m_hWnd);
    handled = FALSE;
    return 0;
}

LRESULT CDialogQuerySettlementInfo::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_Layout.OnGetMinMaxInfo(lParam);
    return 0;
}
