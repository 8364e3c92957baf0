// The report dialog: a period report of the trading account built from the trading
// core (the current trading day) and from the broker's statements of earlier days,
// fetched one day at a time through the user-function graph. The report is written as
// Report_User.xml beside report.xslt in the private temporary folder and shown in the
// HTML view as a page made from the same figures (the view applies no style sheet).
#pragma once

#include <string>

#include "datatype/VxDateTime.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/data/ReportDataSet.h"
#include "skin/SkinDialog.h"

class CDialogReport : public Skin::CSkinDialog<CDialogReport, Platform::CAxDialogImpl> {
public:
    enum { IDD = 8000 };
    // Seconds a run waits for the statements before it writes what has arrived.
    static constexpr double kAnswerTimeout = 30.0;

    CDialogReport();

    BEGIN_MSG_MAP(CDialogReport)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
    END_MSG_MAP()

    // save: the controls into the period and the settings; otherwise the reverse.
    void DoDataExchange(bool save);
    // Shows the dialog with the current choices (main frame command).
    void ShowDialog();
    // Quick reports of the main frame: period 0, 1 or 2, run at once.
    void QuickReport(int period);
    // Runs a report with the dialog's choices.
    void UpdateReport();

    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    int Period() const { return m_nPeriod; }
    int Awaited() const { return m_nAwaited; }
    int Received() const { return m_nReceived; }
    const ReportDataSet& Data() const { return m_Data; }
    const std::string& XmlPath() const { return m_XmlPath; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    void AddCurrentDay();
    void OnAnswer(int run, const std::string& text);
    void CountAnswer(int run);
    void WriteReport();
    VxDataType::CVxTypeDateTime PickerDay(int id) const;

    Dialogs::CResizeLayout m_Layout;
    ReportDataSet m_Data;
    int m_nPeriod = 0;
    int m_nRun = 0;
    int m_nAwaited = 0;
    int m_nReceived = 0;
    long m_nTimer = 0;
    bool m_bWritten = false;
    VxDataType::CVxTypeDateTime m_From, m_To;
    std::string m_XmlPath;
};
