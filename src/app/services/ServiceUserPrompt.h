// The user-prompt service: turns trades, order results, request errors, exchange phase
// changes and the loss of the trading front into log lines, notices in the queued
// message box and sounds, and plans the market-break reminders (a sound a configurable
// time before the breaks and the closes of each exchange, while positions are shown).
// At a log-in and at a new trading day it says once per year, in the log and in a notice,
// when the exchanges' calendar does not know the holidays of the trading days ahead.
// Each order result and trade is announced once, and only when it happens while the
// terminal runs: the orders and trades the core already holds when its day is loaded
// ("ALL_INITED"; the broker replays the day at every log-in) are history, not news.
// It has no window the user sees; its handlers and timers run on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datatype/VxEnums.h"
#include "dispatcher/DispatcherAgent.h"

class CConfig;
namespace VxDataType {
struct CVxStructOrder;
struct CVxStructTrade;
class CVxTypeMsg;
class CVxTypeSound;
}  // namespace VxDataType

class ServiceUserPrompt : public Dispatcher::CDispatcherAgentWindow {
public:
    // One market-break reminder: the exchange and its time of day on the exchange's clock.
    struct ReminderTime {
        int exchange;
        int hour;
        int minute;
    };
    // A planned reminder: its timer and when it is due, in seconds since 1970.
    struct PlannedReminder {
        long timer;
        int exchange;
        std::int64_t due;
    };

    explicit ServiceUserPrompt(CConfig& config);
    ~ServiceUserPrompt() override;

    // Kills the pending reminders and plans those still ahead today (China calendar).
    void PlanCloseReminders();

    // What the service reads from outside. Unset: the clock, no offsets, no positions.
    // Seconds since 1970 now.
    std::function<std::int64_t()> m_fnNow;
    // The exchange's clock offset in seconds (exchange time = local time + offset).
    std::function<int(int exchange)> m_fnExchangeOffset;
    // Rows the positions pane's main list shows now.
    std::function<int()> m_fnShownPositionRows;
    // The trading core's trading day, a China day since 1970 (none before the core has one).
    std::function<std::optional<std::int64_t>()> m_fnTradingDay;
    // Whether a row of the pane "预埋单" took back this refused order or cancel to send it
    // again: the pane tells the trader it waits there, and it is no failure to tell.
    std::function<bool(const VxDataType::CVxStructOrder& refused)> m_fnTakenBackByRow;

    // The sound rule: "1" plays the beep pattern (0 to 4), a text of two or more
    // characters is a wave file, anything else is silent.
    static void PlayPromptSound(const VxDataType::CVxTypeSound& setting, int pattern);

    static const std::vector<ReminderTime>& ReminderTable();
    const std::vector<PlannedReminder>& GetPlannedReminders() const { return m_Reminders; }

private:
    void Subscribe();
    void OnTrade(const VxDataType::CVxStructTrade* trade);
    void OnRefreshOrder(const std::set<const VxDataType::CVxStructOrder*>& orders);
    // Before the day is loaded: what the core publishes is the day so far.
    void NoteHistory(const std::set<const VxDataType::CVxStructOrder*>& orders);
    void OnNewTradingDay();
    void OnFirstTradeLogin();
    // Says the years of the trading day and the next whose holidays the calendar does not
    // know, each once.
    void SayUnknownCalendarYears();
    void FrontDisconnected();
    void OnExchangeStatus(const VxDataType::CVxEnumInstrumentStatus& status);
    void OnRspError(const VxDataType::CVxTypeMsg& message);
    void OnCloseReminder(int exchange);
    // Posts the notice to the message box with the flag its "不再提示" box clears.
    void Notify(const std::string& text, const std::string& title, bool* flag);
    // Tells a refused order or cancel once every receiver of its publication had it (a row
    // of "预埋单" may take it back meanwhile), unless a row took it back.
    void TellFailureLater(const VxDataType::CVxStructOrder& refused, std::function<void()> tell);
    void TellFailures();

    CConfig* m_pConfig;
    std::vector<PlannedReminder> m_Reminders;
    // Results announced (or known from before this log-in), one set per kind.
    std::set<const VxDataType::CVxStructOrder*> m_PlacedAnnounced;
    std::set<const VxDataType::CVxStructOrder*> m_FailedAnnounced;
    std::set<const VxDataType::CVxStructOrder*> m_CancelAnnounced;
    std::set<const VxDataType::CVxStructOrder*> m_CancelFailedAnnounced;
    // Trades of the day published before it was loaded; they are not announced.
    std::set<const VxDataType::CVxStructTrade*> m_HistoryTrades;
    bool m_bDayLoaded = false;
    std::set<int> m_CalendarYearsSaid;
    // Failures to tell once the publication that brought them is done.
    std::vector<std::function<void()>> m_FailuresToTell;
    long m_FailureTimer = 0;
};
