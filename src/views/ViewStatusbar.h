// The pane "状态栏": the newest event of the program's log (click it for the event log
// window), two stars for the trading and market-data connections (green online, red
// otherwise) and the four exchange clocks (SHFE, DCE, CZCE, CFFEX, each named "上期",
// "大商", "郑商", "中金" before its time) in exchange time,
// light blue while the exchange trades, flashing in the last minute before 15:00 and
// red otherwise. The clocks tick with the trading core's exchange clock, which it
// publishes every half second. It is a log sink of "GLOBAL" and logs the connection and
// trading-phase changes itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "log/Logger.h"
#include "platform/ui/DialogResize.h"
#include "skin/SkinDialog.h"
#include "skin/VxStatic.h"

class CViewLog;

class CViewStatusbar : public Skin::CSkinDialog<CViewStatusbar>, public VxLog::CLoggerHandleBase {
public:
    enum { IDD = 4000 };
    enum : int { kEventLine = 1257, kTradeStar = 1255, kQuoteStar = 1256, kFirstClock = 1258 };
    static constexpr int kHeight = 20;

    explicit CViewStatusbar(const std::string& paneName = "状态栏");
    ~CViewStatusbar() override;

    BEGIN_MSG_MAP(CViewStatusbar)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(WM_LABEL_CLICKED, OnLabelClicked)
        MESSAGE_HANDLER(kLineMessage, OnLine)
    END_MSG_MAP()

    // The event log window that a click on the event line shows.
    void SetLogView(CViewLog* log) { m_pLogView = log; }

    // A record of the logger: "HH:MM:SS\t<text>\n" becomes the event line.
    void Write(int level, const std::string& text, const std::string& loggerName, const std::string& extra) override;
    // After the skin's colours: the stars by connection state, the clocks by phase.
    Platform::HBRUSH OnCtlColor(Platform::UINT message, Platform::HDC dc, Platform::HWND control, int dialogId) override;
    // Recomputes the clocks and stars (at every publication of the exchange clock).
    void Tick();

    // The colour of an exchange clock: red unless the exchange trades ('2' or '3'); in the
    // last minute before the close, light blue while `blink` is set and red otherwise.
    static Platform::COLORREF ClockColor(int phase, std::int64_t clock, std::int64_t closeTime, bool blink);

    const std::string& GetTradeState() const { return m_TradeState; }
    const std::string& GetQuoteState() const { return m_QuoteState; }
    const std::string& GetEventLine() const { return m_EventLine; }
    // The tooltip text a label should show now ("" for the event line's fixed one).
    std::string GetLabelTip(int id) const;

private:
    // A log line handed over from another thread; the text is the message's payload.
    static constexpr Platform::UINT kLineMessage = 0x0400 + 0x5342;

    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnLabelClicked(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnLine(Platform::UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    void ShowLine(const std::string& line);
    // A connection event: the state text and its log record under "SYSTEM". A trading
    // login after the core began another trading day says so.
    void OnConnection(std::string* state, const char* text, bool warning, const char* record);
    // The settlement dialog answered: refused, the trading state reads that orders wait
    // for the statement until it is confirmed.
    void OnStatementAnswered(bool confirmed);
    int PhaseOf(int exchange) const;

    std::unique_ptr<CVxStatic> m_Labels[7];
    Platform::CDialogResize m_Layout;
    CViewLog* m_pLogView = nullptr;
    std::string m_EventLine;
    std::string m_TradeState = "交易: 断线";
    std::string m_QuoteState = "行情: 断线";
    bool m_bStatementUnconfirmed = false;
    std::string m_NewTradingDay;  // "YYYYMMDD" from the core's change of day to the next login
    std::int64_t m_CloseTime = 0;
    std::int64_t m_Clocks[4] = {};
    bool m_bBlink = false;
    std::thread::id m_Thread;
};
