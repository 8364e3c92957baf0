// The status bar.
#include "views/ViewStatusbar.h"

#include <boost/function.hpp>
#include <memory>

#include "core/VxCore.h"
#include "datatype/VxDateTime.h"
#include "platform/MessageCore.h"
#include "skin/ReadableColour.h"
#include "views/ViewLog.h"

using namespace Platform;
using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightBlue = RGB(136, 136, 255);
const int kLabelIds[7] = {1257, 1255, 1256, 1258, 1259, 1260, 1261};
const char* const kExchangeTips[4] = {"上期所: ", "大商所: ", "郑商所: ", "中金所: "};
// Each clock names its exchange before its time.
const char* const kClockLabels[4] = {"上期 ", "大商 ", "郑商 ", "中金 "};
const char kTradeOnline[] = "交易: 在线";
const char kTradeUnconfirmed[] = "交易: 结算单未确认";

CVxTypeDateTime Now() {
    CVxTypeDateTime now;
    now.SetNow();
    return now;
}

}  // namespace

CViewStatusbar::CViewStatusbar(const std::string& paneName) : CSkinDialog(paneName), m_Thread(std::this_thread::get_id()) {
    m_Labels[0] = std::make_unique<CVxStatic>("点击查看用户事件日志");
    for (int i = 1; i < 7; ++i) m_Labels[i] = std::make_unique<CVxStatic>();
    SetLevel(VxLog::LevelInfo);
    VxLog::CLogger::GetInstance()->GetHandles("GLOBAL").insert(this);
}

CViewStatusbar::~CViewStatusbar() {
    VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this);
    if (IsWindow()) DestroyWindow();
}

LRESULT CViewStatusbar::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    std::vector<std::pair<int, unsigned>> layout{{kEventLine, CDialogResize::GrowX}};
    for (int id : {1255, 1256, 1258, 1264, 1259, 1265, 1260, 1262, 1261}) layout.push_back({id, CDialogResize::MoveX});
    m_Layout.Init(m_hWnd, layout);
    for (int i = 0; i < 7; ++i) m_Labels[i]->SubclassWindow(GetDlgItem(kLabelIds[i]));
    // The exchange's close, 15:00:00 China time of today's China date.
    CVxTypeDateTime close = Now();
    close.SetTime(15, 0, 0);
    m_CloseTime = close.time;

    Subscribe(CTopic(Item("CORE_MSG", "OnExchangeStatus", 1)),
              boost::function<void(const CTopic&, const CVxEnumInstrumentStatus&)>(
                  [](const CTopic& topic, const CVxEnumInstrumentStatus& status) {
                      const std::string text = CVxEnumExchangeType::ToString(topic.GetInt("ExchangeID")) + ":" + status.ToString();
                      VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "GLOBAL", text);
                  }));
    struct Event {
        const char* name;
        std::string* state;
        const char* text;
        bool warning;
        const char* record;
    } events[] = {
        {"FrontDisconnected", &m_TradeState, "交易: 断线", true, "交易服务器连接中断"},
        {"FrontConnected", &m_TradeState, "交易: 未登录", false, "交易服务器连接成功"},
        {"TradeLoginSuccess", &m_TradeState, kTradeOnline, false, "交易服务器登录成功"},
        {"MdFrontDisconnected", &m_QuoteState, "行情: 断线", true, "行情服务器连接中断"},
        {"MdFrontConnected", &m_QuoteState, "行情: 未登录", false, "行情服务器连接成功"},
        {"MdLoginSuccess", &m_QuoteState, "行情: 在线", false, "行情服务器登录成功"},
    };
    for (const Event& e : events) {
        Subscribe(CTopic(Item("GUI_Message", e.name)),
                  boost::function<void()>([this, e] { OnConnection(e.state, e.text, e.warning, e.record); }));
    }
    Subscribe(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")),
              boost::function<void()>([this] { OnStatementAnswered(true); }));
    Subscribe(CTopic(Item("GUI_DialogSettlementInfo", "ClickedCancel")),
              boost::function<void()>([this] { OnStatementAnswered(false); }));
    Subscribe(CTopic(Item("GUI_REFRESHDATA", "NewTradingDay", static_cast<int>(0x80000000u))),
              boost::function<void(const CVxTypeDateTime&)>([this](const CVxTypeDateTime& day) {
                  m_NewTradingDay = day.Format("%Y%m%d");
                  m_bStatementUnconfirmed = false;  // the new day's statement is asked for anew
              }));
    Subscribe(CTopic(Item("GUI_HTMLBox", "AppendHTML")), boost::function<void(const std::string&)>([](const std::string& html) {
                  VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "SYSTEM", html);
              }));
    // The core publishes the four clocks together every half second: SHFE's says it did.
    CTopic clock(Item("CORE_MSG", "OnExchangeTime", 1));
    clock.AddItem(Item("ExchangeID", "", CVxEnumExchangeType::SHFE));
    Subscribe(clock, boost::function<void()>([this] { Tick(); }));
    m_TradeState = "交易: 断线";
    m_QuoteState = "行情: 断线";
    Tick();
    return TRUE;
}

void CViewStatusbar::OnConnection(std::string* state, const char* text, bool warning, const char* record) {
    *state = text;
    std::string line = record;
    if (state == &m_TradeState && m_TradeState == kTradeOnline) {
        if (m_bStatementUnconfirmed) m_TradeState = kTradeUnconfirmed;
        if (!m_NewTradingDay.empty()) line += ", 新交易日 " + m_NewTradingDay;
        m_NewTradingDay.clear();
    }
    if (warning) VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", line);
    else VxLog::CLogger::LogInfo(VxLog::CLogger::GetInstance(), "SYSTEM", line);
    ::Platform::InvalidateRect(GetDlgItem(state == &m_TradeState ? kTradeStar : kQuoteStar), nullptr, TRUE);
}

void CViewStatusbar::OnStatementAnswered(bool confirmed) {
    m_bStatementUnconfirmed = !confirmed;
    if (confirmed && m_TradeState == kTradeUnconfirmed) m_TradeState = kTradeOnline;
    if (!confirmed) {
        if (m_TradeState == kTradeOnline) m_TradeState = kTradeUnconfirmed;
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", "结算单未确认, 确认之前不能交易");
    }
    ::Platform::InvalidateRect(GetDlgItem(kTradeStar), nullptr, TRUE);
}

LRESULT CViewStatusbar::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Layout.Apply(m_hWnd);
    handled = FALSE;
    return 0;
}

LRESULT CViewStatusbar::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (info) info->ptMinTrackSize.y = info->ptMaxTrackSize.y = kHeight;
    return 0;
}

int CViewStatusbar::PhaseOf(int exchange) const {
    CVxEnumInstrumentStatus status;
    if (CVxCore::HasInstance()) CVxCore::GetInstance().GetExchangeStatus(exchange, &status);
    return status.code;
}

void CViewStatusbar::Tick() {
    m_bBlink = !m_bBlink;
    for (int exchange = 1; exchange <= 4; ++exchange) {
        CVxTypeDateTime clock = Now();
        if (CVxCore::HasInstance()) CVxCore::GetInstance().GetExchangeTime(exchange, &clock);
        m_Clocks[exchange - 1] = clock.time;
        SetDlgItemText(kFirstClock + exchange - 1, kClockLabels[exchange - 1] + clock.ToString());
    }
    SetDlgItemText(kTradeStar, "★");
    SetDlgItemText(kQuoteStar, "★");
    // The connection stars and the clocks tell their state in their tooltips.
    for (int i = 1; i < 7; ++i) m_Labels[i]->SetToolTipText(GetLabelTip(kLabelIds[i]));
}

std::string CViewStatusbar::GetLabelTip(int id) const {
    if (id == kTradeStar) return m_TradeState;
    if (id == kQuoteStar) return m_QuoteState;
    const int exchange = id - kFirstClock + 1;
    if (exchange >= 1 && exchange <= 4) return kExchangeTips[exchange - 1] + CVxEnumInstrumentStatus::ToString(PhaseOf(exchange));
    return std::string();
}

COLORREF CViewStatusbar::ClockColor(int phase, std::int64_t clock, std::int64_t closeTime, bool blink) {
    if (phase != CVxEnumInstrumentStatus::Continuous && phase != CVxEnumInstrumentStatus::AuctionOrdering) return kRed;
    if (clock <= closeTime - 60 || clock >= closeTime) return kLightBlue;
    return blink ? kLightBlue : kRed;
}

HBRUSH CViewStatusbar::OnCtlColor(UINT message, HDC dc, HWND control, int dialogId) {
    HBRUSH brush = CSkinDialogBase::OnCtlColor(message, dc, control, dialogId);
    const int id = ::Platform::GetDlgCtrlID(control);
    // The states' colours, readable on the scheme's background.
    auto state = [&](COLORREF colour) { SetTextColor(dc, Skin::ReadableOn(colour, Skin::ControlBackground(brush, dialogId))); };
    if (id == kTradeStar) state(m_TradeState == kTradeOnline ? kGreen : kRed);
    else if (id == kQuoteStar) state(m_QuoteState == "行情: 在线" ? kGreen : kRed);
    else if (id >= kFirstClock && id < kFirstClock + 4) {
        const int exchange = id - kFirstClock + 1;
        state(ClockColor(PhaseOf(exchange), m_Clocks[exchange - 1], m_CloseTime, m_bBlink));
    }
    return brush;
}

void CViewStatusbar::Write(int, const std::string& text, const std::string&, const std::string&) {
    // Stamped in exchange (China) time, as the clocks and the quotes beside it.
    auto line = std::make_shared<std::string>(Now().ToString() + "\t" + text + "\n");
    if (std::this_thread::get_id() != m_Thread) {
        Platform::PostMessage(m_hWnd, kLineMessage, 0, 0, line);
        return;
    }
    ShowLine(*line);
}

LRESULT CViewStatusbar::OnLine(UINT, WPARAM, LPARAM, BOOL&) {
    if (auto line = std::static_pointer_cast<std::string>(Platform::CurrentPayload())) ShowLine(*line);
    return 0;
}

void CViewStatusbar::ShowLine(const std::string& line) {
    // Only the newest line is shown, so only the newest is kept.
    m_EventLine = line;
    if (IsWindow()) SetDlgItemText(kEventLine, m_EventLine);
}

LRESULT CViewStatusbar::OnLabelClicked(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (static_cast<int>(wParam) == kEventLine && m_pLogView) m_pLogView->ShowLastRow();
    return 0;
}
