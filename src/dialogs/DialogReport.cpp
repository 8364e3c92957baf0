// The report dialog's runs: the period, the current day from the trading core, the
// day-by-day statement queries (each bound to its run), and writing and showing.
#include "dialogs/DialogReport.h"

#include "core/VxCore.h"
#include "dialogs/data/ReportDocument.h"
#include "dialogs/data/SettlementTextParser.h"
#include "platform/ui/Controls.h"
#include "settings/Config.h"

using namespace Platform;
using VxDataType::CVxTypeDateTime;

namespace {

const int kPeriodButtons[] = {1235, 1237, 1240, 1238};
constexpr std::int64_t kDay = 86400;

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

// The core's trading day, or today when there is no core.
CVxTypeDateTime TradingDay() {
    CVxTypeDateTime day;
    if (CVxCore::HasInstance()) day = CVxCore::GetInstance().GetTradingDay();
    else day.SetNow();
    return StartOfDay(day);
}

}  // namespace

CDialogReport::CDialogReport() : CSkinDialog("CDialogReport") {}

LRESULT CDialogReport::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_Layout.Init(m_hWnd, {{8001, Dialogs::CResizeLayout::GrowX | Dialogs::CResizeLayout::GrowY}});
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
    Dialogs::ShowCentred(m_hWnd);
}

void CDialogReport::QuickReport(int period) {
    m_nPeriod = period;
    DoDataExchange(false);
    UpdateReport();
}

CVxTypeDateTime CDialogReport::PickerDay(int id) const {
    SYSTEMTIME st;
    CVxTypeDateTime day;
    if (CDateTimePickerCtrl(GetDlgItem(id)).GetSystemTime(&st) == GDT_VALID) day.SetDate(st.wYear, st.wMonth, st.wDay);
    return StartOfDay(day);
}

void CDialogReport::UpdateReport() {
    ++m_nRun;  // answers of earlier runs are dropped from now on
    if (m_nTimer) Dispatcher::CDispatcherAgent::KillTimer(m_nTimer);
    m_nTimer = 0;
    m_Data.Reset();
    m_bWritten = false;
    m_nAwaited = m_nReceived = 0;
    DoDataExchange(true);
    const CVxTypeDateTime tradingDay = TradingDay();
    CHtmlView(GetDlgItem(8001)).SetHtml(std::string());
    switch (m_nPeriod) {
    case 1: m_From = CVxTypeDateTime(tradingDay.time - 7 * kDay, 0, CVxTypeDateTime::KindCompactDate), m_To = tradingDay; break;
    case 2: m_From = CVxTypeDateTime(tradingDay.time - 30 * kDay, 0, CVxTypeDateTime::KindCompactDate), m_To = tradingDay; break;
    case 3: m_From = PickerDay(8003), m_To = PickerDay(8004); break;
    default: m_From = m_To = tradingDay; break;
    }
    if (m_From.Day() > m_To.Day()) return;
    // Today's figures come from the core; statements are asked for earlier days only.
    if (m_From.Day() <= tradingDay.Day() && tradingDay.Day() <= m_To.Day()) AddCurrentDay();
    const std::int64_t lastQueried = std::min(m_To.Day(), tradingDay.Day() - 1);
    if (lastQueried < m_From.Day()) {
        WriteReport();
        return;
    }
    m_nAwaited = static_cast<int>(lastQueried - m_From.Day() + 1);
    CProgressBarCtrl progress(GetDlgItem(8002));
    progress.SetRange32(0, m_nAwaited);
    progress.SetPos(0);
    const int run = m_nRun;
    m_nTimer = Dispatcher::CDispatcherAgent::SetTimer([this, run] {
        m_nTimer = 0;
        if (run == m_nRun && !m_bWritten) WriteReport();
    }, kAnswerTimeout);
    for (std::int64_t day = m_From.Day(); day <= lastQueried && run == m_nRun; ++day) {
        const CVxTypeDateTime date(m_From.time + (day - m_From.Day()) * kDay, 0, CVxTypeDateTime::KindCompactDate);
        const bool started = Dialogs::QueryStatement(*this, VxDataType::CVxTypeDate(date.Format("%Y%m%d")),
                                                     [this, run](const VxDataType::CVxTypeSettlementInfo& text) {
                                                         OnAnswer(run, text);
                                                     });
        if (!started) CountAnswer(run);  // a day that cannot be asked for counts as answered
    }
}

void CDialogReport::AddCurrentDay() {
    if (!CVxCore::HasInstance()) return;
    const CVxCore& core = CVxCore::GetInstance();
    std::vector<VxDataType::CVxStructPositionDetail> details;
    for (const auto& [key, detail] : core.Details()) details.push_back(detail);
    std::vector<VxDataType::CVxStructCloseDetail> lots(core.CloseDetails().begin(), core.CloseDetails().end());
    m_Data.AddCurrentDay(core.GetAccount(), details, lots);
}

void CDialogReport::OnAnswer(int run, const std::string& text) {
    if (run != m_nRun || m_bWritten) return;
    SettlementTextParser parser;
    parser.Parse(text);
    m_Data.MergeStatement(parser);
    CountAnswer(run);
}

void CDialogReport::CountAnswer(int run) {
    if (run != m_nRun || m_bWritten) return;
    ++m_nReceived;
    CProgressBarCtrl(GetDlgItem(8002)).StepIt();
    if (m_nReceived >= m_nAwaited) WriteReport();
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
    const CConfig& config = CConfig::GetInstance();
    ReportContext context;
    context.fromText = m_From.Format("%Y%m%d");
    context.toText = m_To.Format("%Y%m%d");
    context.summary = config.m_bReportSummary;
    context.closedLots = config.m_bReportClosedPostion;
    context.positions = config.m_bReportPositionDetail;
    context.tradeStat = config.m_bReportTradeStat;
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
            if (const auto* quote = core->GetQuote(d.InstrumentID)) {
                current.value = VxDataType::IsZeroNumber(quote->Volume.value) ? quote->PreSettlementPrice.value
                                                                                : quote->LastPrice.value;
            }
        };
    }
    const ReportDocuments docs = BuildReportDocuments(m_Data, context);
    WriteReportFiles(docs.xml, m_XmlPath);
    CHtmlView(GetDlgItem(8001)).SetHtml(docs.html);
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
