// The report dialog's runs: the period (a picked range capped), the current day from the
// trading core, the statement queries a few at a time (each bound to its run and day),
// the time-out, and writing and showing the report.
#include "dialogs/DialogReport.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "calendar/TradingCalendar.h"
#include "core/VxCore.h"
#include "dialogs/ReportCurve.h"
#include "dialogs/data/ReportDocument.h"
#include "dialogs/data/ReportPage.h"
#include "dialogs/data/SettlementTextParser.h"
#include "dialogs/data/TextTools.h"
#include "log/Logger.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/ui/Controls.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "settings/TradingCalendarFiles.h"

using namespace Platform;
using VxDataType::CVxTypeDateTime;

namespace {

const int kPeriodButtons[] = {1235, 1237, 1240, 1238};
constexpr std::int64_t kDay = 86400;
// Why a day the broker answered without any statement is missing.
const char* const kNoStatement = "无结算单";
// The run's time-out: a base and so much per day asked for.
double g_TimeoutBase = 10.0;
double g_TimeoutPerDay = 2.0;

struct SectionBox {
    int id;
    bool CConfig::*setting;
};
const SectionBox kSections[] = {{1239, &CConfig::m_bReportSummary}, {1232, &CConfig::m_bReportTradeStat},
                                {1231, &CConfig::m_bReportPositionDetail}, {1236, &CConfig::m_bReportClosedPostion},
                                {1234, &CConfig::m_bReportIndicator}};

CVxTypeDateTime StartOfDay(CVxTypeDateTime day) {
    day.SetTime(0, 0, 0);
    day.milliseconds = 0;
    day.kind = CVxTypeDateTime::KindCompactDate;
    return day;
}

}  // namespace

CDialogReport::CDialogReport() : CSkinDialog("CDialogReport") {}

LRESULT CDialogReport::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // The browser grows with the dialog; the progress bar below it keeps to the bottom
    // edge, so that it never lies over the report.
    m_Layout.Init(m_hWnd, {{8001, Dialogs::CResizeLayout::GrowX | Dialogs::CResizeLayout::GrowY},
                           {8002, Dialogs::CResizeLayout::GrowX | Dialogs::CResizeLayout::MoveY}});
    CProgressBarCtrl(GetDlgItem(8002)).SetStep(1);
    return TRUE;
}

void CDialogReport::DoDataExchange(bool save) {
    CConfig& config = CConfig::GetInstance();
    if (save) {
        m_nPeriod = -1;
        for (int i = 0; i < 4; ++i) {
            if (CButton(GetDlgItem(kPeriodButtons[i])).GetCheck() == static_cast<int>(BST_CHECKED)) m_nPeriod = i;
        }
        for (const SectionBox& box : kSections)
            config.*box.setting = CButton(GetDlgItem(box.id)).GetCheck() == static_cast<int>(BST_CHECKED);
    } else {
        for (int i = 0; i < 4; ++i)
            CButton(GetDlgItem(kPeriodButtons[i])).SetCheck(i == m_nPeriod ? BST_CHECKED : BST_UNCHECKED);
        for (const SectionBox& box : kSections)
            CButton(GetDlgItem(box.id)).SetCheck(config.*box.setting ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CDialogReport::ShowDialog() {
    DoDataExchange(false);
    // Before the first report the fields show the day a report of today covers, not the
    // machine's date.
    if (m_nRun == 0) ShowRange(Dialogs::TradingDay(), Dialogs::TradingDay());
    Dialogs::ShowCentred(m_hWnd);
}

void CDialogReport::QuickReport(int period) {
    m_nPeriod = period;
    DoDataExchange(false);
    UpdateReport();
}

void CDialogReport::ShowRange(const CVxTypeDateTime& from, const CVxTypeDateTime& to) {
    Dialogs::ShowPickerDay(GetDlgItem(8003), from);
    Dialogs::ShowPickerDay(GetDlgItem(8004), to);
}

CVxTypeDateTime CDialogReport::PickerDay(int id) const {
    SYSTEMTIME st;
    CVxTypeDateTime day;
    if (CDateTimePickerCtrl(GetDlgItem(id)).GetSystemTime(&st) == GDT_VALID) day.SetDate(st.wYear, st.wMonth, st.wDay);
    return StartOfDay(day);
}

double CDialogReport::AnswerTimeout(int days) { return g_TimeoutBase + g_TimeoutPerDay * days; }

void CDialogReport::SetAnswerTimeout(double baseSeconds, double secondsPerDay) {
    g_TimeoutBase = baseSeconds;
    g_TimeoutPerDay = secondsPerDay;
}

CVxTypeDateTime CDialogReport::DateOfDay(std::int64_t day) const {
    return CVxTypeDateTime(m_From.time + (day - m_From.Day()) * kDay, 0, CVxTypeDateTime::KindCompactDate);
}

void CDialogReport::CapPickedRange() {
    if (m_To.Day() - m_From.Day() + 1 <= kMaxDays) return;
    m_From = CVxTypeDateTime(m_To.time - (kMaxDays - 1) * kDay, 0, CVxTypeDateTime::KindCompactDate);
    VxDataType::CVxTypeMsg message("报告最多包含 " + std::to_string(kMaxDays) + " 天，只报告 " + m_From.Format("%Y%m%d") +
                                       " 至 " + m_To.Format("%Y%m%d") + " 的数据",
                                   -1);
    Post(Dispatcher::CTopic(Dispatcher::Item("GUI_MESSAGEBOX", "ShowMsg", 2)), VxDataType::CVxParam(message));
}

void CDialogReport::UpdateReport() {
    ++m_nRun;  // answers of earlier runs are dropped from now on
    if (m_nTimer) Dispatcher::CDispatcherAgent::KillTimer(m_nTimer);
    m_nTimer = 0;
    m_Data.Reset();
    m_Days.clear();
    m_bStatedBefore = false;
    m_bWritten = false;
    m_nAwaited = m_nReceived = m_nInFlight = 0;
    DoDataExchange(true);
    const CVxTypeDateTime tradingDay = Dialogs::TradingDay();
    CHtmlView(GetDlgItem(8001)).SetHtml(std::string());
    switch (m_nPeriod) {
    case 1: m_From = CVxTypeDateTime(tradingDay.time - 7 * kDay, 0, CVxTypeDateTime::KindCompactDate), m_To = tradingDay; break;
    case 2: m_From = CVxTypeDateTime(tradingDay.time - 30 * kDay, 0, CVxTypeDateTime::KindCompactDate), m_To = tradingDay; break;
    case 3: m_From = PickerDay(8003), m_To = PickerDay(8004); break;
    default: m_From = m_To = tradingDay; break;
    }
    if (m_From.Day() > m_To.Day()) return;
    if (m_nPeriod == 3) CapPickedRange();
    ShowRange(m_From, m_To);  // the fields show the range the report covers
    // Today's figures come from the core; statements are asked for earlier days only, and,
    // for a period that begins with today, the statement today began from: the lots it
    // held that today has no more were delivered at the change of day into it.
    const bool today = m_From.Day() <= tradingDay.Day() && tradingDay.Day() <= m_To.Day();
    if (today) AddCurrentDay();
    m_NextDay = m_From.Day();
    m_LastQueried = std::min(m_To.Day(), tradingDay.Day() - 1);
    m_bAskDayBefore = m_Data.IncludesCurrentDay() && m_From.Day() == tradingDay.Day();
    m_nAwaited = (m_LastQueried < m_NextDay ? 0 : static_cast<int>(m_LastQueried - m_NextDay + 1)) + m_bAskDayBefore;
    CProgressBarCtrl progress(GetDlgItem(8002));
    progress.SetRange32(0, m_nAwaited);
    progress.SetPos(0);
    const int run = m_nRun;
    if (m_nAwaited > 0) m_nTimer = Dispatcher::CDispatcherAgent::SetTimer([this, run] { OnTimeout(run); }, AnswerTimeout(m_nAwaited));
    StartQueries(run);
}

void CDialogReport::StartQueries(int run) {
    if (run == m_nRun && !m_bWritten && m_bAskDayBefore) {
        m_bAskDayBefore = false;
        ++m_nInFlight;
        // The latest statement before today.
        const bool started = Dialogs::QueryStatement(
            *this, VxDataType::CVxTypeDate(),
            [this, run](const VxDataType::CVxTypeSettlementInfo& text) { OnDayBefore(run, text); },
            [this, run](const VxDataType::CVxTypeMsg&) { OnDayBefore(run, std::string()); });
        if (!started) OnDayBefore(run, std::string());
    }
    while (run == m_nRun && !m_bWritten && m_nInFlight < kQueriesInFlight && m_NextDay <= m_LastQueried) {
        const std::int64_t day = m_NextDay++;
        m_Days[day];
        ++m_nInFlight;
        const bool started = Dialogs::QueryStatement(
            *this, VxDataType::CVxTypeDate(DateOfDay(day).Format("%Y%m%d")),
            [this, run, day](const VxDataType::CVxTypeSettlementInfo& text) { OnStatement(run, day, text); },
            [this, run, day](const VxDataType::CVxTypeMsg& failure) { OnFailure(run, day, "查询失败：" + failure.text); });
        if (!started) {
            --m_nInFlight;
            CountAnswer(day, "无法发出查询");
        }
    }
    if (run == m_nRun && !m_bWritten && m_nReceived >= m_nAwaited) WriteReport();
}

void CDialogReport::OnStatement(int run, std::int64_t day, const std::string& text) {
    if (run != m_nRun || m_bWritten) return;
    --m_nInFlight;
    SettlementTextParser parser;
    parser.Parse(text);
    m_Data.MergeStatement(parser);
    if (parser.HasAccount()) CountAnswer(day, std::string(), true);
    else if (text.empty()) CountAnswer(day, kNoStatement);
    else CountAnswer(day, "结算单中没有资金状况", true);
    StartQueries(run);
}

void CDialogReport::OnDayBefore(int run, const std::string& text) {
    if (run != m_nRun || m_bWritten) return;
    --m_nInFlight;
    SettlementTextParser parser;
    parser.Parse(text);
    m_Data.MergeDayBefore(parser);
    m_bStatedBefore = m_bStatedBefore || !text.empty();
    ++m_nReceived;
    CProgressBarCtrl(GetDlgItem(8002)).StepIt();
    StartQueries(run);
}

void CDialogReport::OnFailure(int run, std::int64_t day, const std::string& reason) {
    if (run != m_nRun || m_bWritten) return;
    --m_nInFlight;
    CountAnswer(day, reason);
    StartQueries(run);
}

void CDialogReport::CountAnswer(std::int64_t day, const std::string& missingReason, bool stated) {
    DayOutcome& outcome = m_Days[day];
    outcome.answered = true;
    outcome.statement = missingReason.empty();
    outcome.stated = stated;
    outcome.reason = missingReason;
    ++m_nReceived;
    CProgressBarCtrl(GetDlgItem(8002)).StepIt();
}

void CDialogReport::OnTimeout(int run) {
    m_nTimer = 0;
    if (run != m_nRun || m_bWritten) return;
    // The days still waiting, and those not asked for yet, are given up.
    for (std::int64_t day = m_From.Day(); day <= m_LastQueried; ++day) {
        DayOutcome& outcome = m_Days[day];
        if (!outcome.answered) outcome.reason = "查询超时，未收到应答";
    }
    WriteReport();
}

void CDialogReport::AddCurrentDay() {
    if (!CVxCore::HasInstance()) return;
    const CVxCore& core = CVxCore::GetInstance();
    std::vector<VxDataType::CVxStructPositionDetail> details;
    for (const auto& [key, detail] : core.Details()) details.push_back(detail);
    std::vector<VxDataType::CVxStructCloseDetail> lots(core.CloseDetails().begin(), core.CloseDetails().end());
    m_Data.AddCurrentDay(core.GetAccount(), details, lots);
}

void CDialogReport::WriteReport() {
    m_bWritten = true;
    if (m_nTimer) Dispatcher::CDispatcherAgent::KillTimer(m_nTimer);
    m_nTimer = 0;
    CVxCore* core = CVxCore::HasInstance() ? &CVxCore::GetInstance() : nullptr;
    m_Data.Compute([core](const VxDataType::CVxTypeInstrumentID& id, double& multiple) {
        VxDataType::CVxTypeMultiple found;
        if (!core || !core->FindVolumeMultiple(id, found)) return false;
        multiple = found.value;
        return true;
    });
    if (m_Data.UnvaluedStartLots() > 0)
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CDialogReport",
                                   std::to_string(m_Data.UnvaluedStartLots()) +
                                       " 笔期初持仓缺少报告期前的结算价或合约乘数，期初持仓浮动盈亏未计入这些持仓");
    const CConfig& config = CConfig::GetInstance();
    ReportContext context;
    context.fromText = m_From.Format("%Y%m%d");
    context.toText = m_To.Format("%Y%m%d");
    context.summary = config.m_bReportSummary;
    context.closedLots = config.m_bReportClosedPostion;
    context.positions = config.m_bReportPositionDetail;
    context.tradeStat = config.m_bReportTradeStat;
    // Only a trading day lacks its statement: weekends and the exchanges' holidays have
    // none. A weekday of a year the calendar does not cover (besides its fixed-date
    // holidays) may be either: it is named as such, not as missing.
    const Calendar::TradingCalendar calendar = Utility::LoadTradingCalendar();
    // Nor does a day before the account's first statement: the broker, answering it with
    // no statement at all, tells a day the account did not have yet, not one it misses.
    // The first statement is the period's earliest, unless the broker gave one of a day
    // before the period. A query that failed says nothing of the day: it is named.
    std::int64_t firstStated = std::numeric_limits<std::int64_t>::max();
    if (m_bStatedBefore) firstStated = std::numeric_limits<std::int64_t>::min();
    for (const auto& [day, outcome] : m_Days) {
        if (outcome.stated) {
            firstStated = std::min(firstStated, day);
            break;
        }
    }
    for (const auto& [day, outcome] : m_Days) {
        if (outcome.statement || !calendar.IsTradingDay(day)) continue;
        if (outcome.reason == kNoStatement && day < firstStated) continue;
        const ReportMissingDay missing{DateOfDay(day).Format("%Y%m%d"), outcome.reason};
        (calendar.Covers(day) ? context.missingDays : context.uncoveredDays).push_back(missing);
    }
    if (core) {
        context.investorId = core->GetInvestor().InvestorID.ToString();
        context.investorName = core->GetInvestor().InvestorName.ToString();
        context.completeLot = [core](VxDataType::CVxStructCloseDetail& lot) {
            if (const auto* in = core->FindInstrument(lot.InstrumentID)) {
                lot.ExchangeID = in->ExchangeID;
                lot.OpenPrice.decimals = lot.TradePrice.decimals = in->PriceDecimals;
                lot.OpenPrice.grouping = lot.TradePrice.grouping = false;
            }
        };
        context.completeDetail = [core](VxDataType::CVxStructPositionDetail& d, VxDataType::CVxTypePrice& current) {
            if (const auto* in = core->FindInstrument(d.InstrumentID)) {
                d.ExchangeID = in->ExchangeID;
                d.OpenPrice.decimals = in->PriceDecimals;
                current.decimals = in->PriceDecimals;
            }
            // The lot's own price is the one its floating profit was measured at.
            if (current.IsValid()) return;
            if (const auto* quote = core->GetQuote(d.InstrumentID)) {
                current.value = VxDataType::IsZeroNumber(quote->Volume.value) ? quote->PreSettlementPrice.value
                                                                                : quote->LastPrice.value;
            }
        };
    }
    const std::string xml = BuildReportXml(m_Data, context);
    std::string png;
    if (context.summary && !DrawEquityCurve(m_Data, png)) png.clear();
    // The report's files in the private temporary folder, the curve picture beside them (a
    // run without a curve leaves none behind): the page is shown from memory whether or
    // not they could be written, and says when they could not.
    const std::string curvePath = Utility::GetUserTempFilePath(kReportCurveFile);
    std::remove(curvePath.c_str());
    std::string error;
    if (WriteReportFiles(xml, m_XmlPath, &error)) {
        if (!png.empty() && !Platform::WriteFileAtomic(curvePath, png, &error, 0600))
            VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CDialogReport", "权益曲线图写入失败：" + error);
        error.clear();
    }
    ShowPage(xml, png, error);
}

void CDialogReport::ShowPage(const std::string& xml, const std::string& curve, const std::string& fileError) {
    CHtmlView view(GetDlgItem(8001));
    view.SetPicture(kReportCurveFile, curve);
    std::string html, error;
    if (!TransformReport(Platform::Utf8ToGbk(xml), Utility::GetModulePath("report.xslt"), html, error)) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "CDialogReport", "报告无法显示：" + error);
        view.SetHtml("<p>报告无法显示：" + DialogText::EscapeMarkup(error) + "</p>");
        return;
    }
    if (!fileError.empty()) {
        const std::size_t body = html.find("<body");
        const std::size_t at = body == std::string::npos ? 0 : html.find('>', body) + 1;
        html.insert(at, "<p>报告文件无法写入临时文件夹（" + DialogText::EscapeMarkup(fileError) + "），报告照常显示如下。</p>");
    }
    view.SetHtml(html);
}

LRESULT CDialogReport::OnOK(WORD, WORD, HWND) {
    UpdateReport();
    return 0;
}

LRESULT CDialogReport::OnCancel(WORD, WORD, HWND) {
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CDialogReport::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.OnSize(m_hWnd);
    handled = FALSE;
    return 0;
}

LRESULT CDialogReport::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    m_Layout.OnGetMinMaxInfo(lParam, 700);
    return 0;
}
