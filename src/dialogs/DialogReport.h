// The report dialog: a period report of the trading account built from the trading
// core (the current trading day) and from the broker's statements of earlier days,
// fetched through the user-function graph a few days at a time, so that the GUI thread
// and the broker's query line stay free. Every day asked for is answered once (with
// its statement or its failure) or given up at the run's time-out, which grows with the
// number of days; the trading days without a statement are named on the page with the
// reason (weekends and the exchanges' holidays have none to miss).
// The report is written as Report_User.xml beside report.xslt and the curve picture in
// the private temporary folder; the page the style sheet makes of it is shown in the
// HTML view from memory, so a full temporary folder keeps no report from the trader.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "datatype/VxDateTime.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/data/ReportDataSet.h"
#include "skin/SkinDialog.h"

class CDialogReport : public Skin::CSkinDialog<CDialogReport, Platform::CAxDialogImpl> {
public:
    enum { IDD = 8000 };
    // The longest period a report covers; a longer range of picked dates is cut to its
    // last days, and the trader is told so.
    static constexpr int kMaxDays = 92;
    // Statement queries of one run waiting for their answers at the same time.
    static constexpr int kQueriesInFlight = 3;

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

    // Seconds a run waits for its statements before it writes what has arrived: the
    // base and so much more for every day asked for.
    static double AnswerTimeout(int days);
    static void SetAnswerTimeout(double baseSeconds, double secondsPerDay);

    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND) override;
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND) override;

    int Period() const { return m_nPeriod; }
    int Awaited() const { return m_nAwaited; }
    int Received() const { return m_nReceived; }
    const ReportDataSet& Data() const { return m_Data; }
    const std::string& XmlPath() const { return m_XmlPath; }

private:
    // What became of one day asked for.
    struct DayOutcome {
        bool answered = false;
        bool statement = false;  // a statement with the day's funds arrived
        bool stated = false;     // the broker gave the day a statement, with its funds or not
        std::string reason;      // why the day is missing
    };

    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    // Cuts a range of picked dates longer than the longest period, saying so.
    void CapPickedRange();
    // The two date fields show these days.
    void ShowRange(const VxDataType::CVxTypeDateTime& from, const VxDataType::CVxTypeDateTime& to);
    void AddCurrentDay();
    // Asks for further days while fewer than kQueriesInFlight wait; writes the report
    // once every day is answered.
    void StartQueries(int run);
    void OnStatement(int run, std::int64_t day, const std::string& text);
    // The statement the current day began from, for a period that begins with it ("" when
    // none came).
    void OnDayBefore(int run, const std::string& text);
    void OnFailure(int run, std::int64_t day, const std::string& reason);
    void CountAnswer(std::int64_t day, const std::string& missingReason, bool stated = false);
    void OnTimeout(int run);
    void WriteReport();
    // Shows the page the style sheet makes of the report's XML, with its curve picture
    // (PNG; empty: none), both from memory; a failure to write the report's files is told
    // above the report.
    void ShowPage(const std::string& xml, const std::string& curve, const std::string& fileError);
    VxDataType::CVxTypeDateTime DateOfDay(std::int64_t day) const;
    VxDataType::CVxTypeDateTime PickerDay(int id) const;

    Dialogs::CResizeLayout m_Layout;
    ReportDataSet m_Data;
    int m_nPeriod = 0;
    int m_nRun = 0;
    int m_nAwaited = 0;
    int m_nReceived = 0;
    int m_nInFlight = 0;
    long m_nTimer = 0;
    bool m_bWritten = false;
    VxDataType::CVxTypeDateTime m_From, m_To;
    std::int64_t m_NextDay = 0;      // the next day to ask for
    std::int64_t m_LastQueried = 0;  // the last day asked for
    bool m_bAskDayBefore = false;    // the statement the current day began from is to be asked for
    bool m_bStatedBefore = false;    // the broker gave a statement of a day before the period
    std::map<std::int64_t, DayOutcome> m_Days;
    std::string m_XmlPath;
};
