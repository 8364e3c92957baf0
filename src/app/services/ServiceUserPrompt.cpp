// The user-prompt service: notices, log lines and sounds for trading events, and the
// market-break reminders.
#include "app/services/ServiceUserPrompt.h"

#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include <ctime>

#include "datatype/VxDateTime.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "datatype/VxSound.h"
#include "log/Logger.h"
#include "settings/Config.h"
#include "settings/TradingCalendarFiles.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using VxDataType::CVxStructOrder;
using VxDataType::CVxStructTrade;

namespace {

void LogOrderLine(const std::string& text) { VxLog::CLogger::GetInstance()->Log(VxLog::LevelInfo, text, "ORDER", std::string()); }

}  // namespace

ServiceUserPrompt::ServiceUserPrompt(CConfig& config)
    : Dispatcher::CDispatcherAgentWindow("ServiceUserPrompt"), m_pConfig(&config) {
    Subscribe();
}

ServiceUserPrompt::~ServiceUserPrompt() {
    for (const PlannedReminder& reminder : m_Reminders) KillTimer(reminder.timer);
    if (m_FailureTimer != 0) KillTimer(m_FailureTimer);
}

const std::vector<ServiceUserPrompt::ReminderTime>& ServiceUserPrompt::ReminderTable() {
    using E = VxDataType::CVxEnumExchangeType;
    static const std::vector<ReminderTime> table = {
        {E::CFFEX, 11, 30}, {E::CFFEX, 15, 15}, {E::SHFE, 10, 15}, {E::SHFE, 11, 30},
        {E::SHFE, 15, 0},   {E::DCE, 10, 15},   {E::DCE, 11, 30},  {E::DCE, 15, 0},
        {E::CZCE, 10, 15},  {E::CZCE, 11, 30},  {E::CZCE, 15, 0},
    };
    return table;
}

void ServiceUserPrompt::Subscribe() {
    const int service = static_cast<int>(0x80000000u);
    CDispatcherAgent::Subscribe(CTopic(Item("CORE_MSG", "OnTrade", 1)),
                                boost::function<void(const CVxStructTrade*)>(
                                    [this](const CVxStructTrade* trade) { OnTrade(trade); }));
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_REFRESHDATA", "Order", service)),
                                boost::function<void(const std::set<const CVxStructOrder*>&)>(
                                    [this](const std::set<const CVxStructOrder*>& orders) { OnRefreshOrder(orders); }));
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_REFRESHDATA", "Trade", service)),
                                boost::function<void(const std::set<const CVxStructTrade*>&)>(
                                    [this](const std::set<const CVxStructTrade*>& trades) {
                                        if (!m_bDayLoaded) m_HistoryTrades.insert(trades.begin(), trades.end());
                                    }));
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_REFRESHDATA", "ALL_INITED", service)),
                                boost::function<void()>([this] { m_bDayLoaded = true; }));
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_REFRESHDATA", "NewTradingDay", service)),
                                boost::function<void()>([this] { OnNewTradingDay(); }));
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_Message", "TradeLoginSuccess")),
                                boost::function<void()>([this] { SayUnknownCalendarYears(); }));
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_Message", "TradeLoginSuccess")),
                                boost::function<void()>([this] { OnFirstTradeLogin(); }), 1);
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_Message", "TradeLoginSuccess")),
                                boost::function<void()>([this] { PlanCloseReminders(); }), 1);
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_Message", "FrontDisconnected")),
                                boost::function<void()>([this] { FrontDisconnected(); }));
    CDispatcherAgent::Subscribe(CTopic(Item("CThostApiGatewayError", "OnRspError")),
                                boost::function<void(const CTopic&, const VxDataType::CVxTypeMsg&)>(
                                    [this](const CTopic&, const VxDataType::CVxTypeMsg& m) { OnRspError(m); }));
}

void ServiceUserPrompt::PlayPromptSound(const VxDataType::CVxTypeSound& setting, int pattern) {
    // The settings' patterns are numbered from 1.
    setting.Play(pattern + 1);
}

void ServiceUserPrompt::Notify(const std::string& text, const std::string& title, bool* flag) {
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowTextWithCheck", 2)),
         CVxParam(boost::tuple<std::string, std::string, bool*>(text, title, flag)));
}

void ServiceUserPrompt::OnTrade(const CVxStructTrade* trade) {
    // The returns the broker replays at a log-in arrive as trades too; the day's
    // history is not announced again.
    if (!trade || m_HistoryTrades.count(trade)) return;
    const std::string instrument = trade->InstrumentID.ToString();
    const std::string direction = trade->Direction.ToWord();
    const std::string offset = trade->Offset.ToString();
    const std::string volume = trade->Volume.ToString();
    const std::string price = trade->Price.ToString();
    LogOrderLine("成交通知: " + instrument + " " + direction + " " + offset + " 成交" + volume + "手, 成交价：" + price);
    if (m_pConfig->m_bPromptTrade) {
        Notify("合约：" + instrument + "\r\n买卖：" + direction + "\r\n开平：" + offset + "\r\n成交量：" + volume +
                   "\r\n成交价：" + price + "\r\n",
               "成交通知", &m_pConfig->m_bPromptTrade);
    }
    PlayPromptSound(m_pConfig->m_bSoundTrade, 0);
}

void ServiceUserPrompt::OnNewTradingDay() {
    // The new day is loaded as at a first log-in: what it publishes before it is loaded
    // is its history, announced by nobody; the old day's records are done with.
    m_bDayLoaded = false;
    m_PlacedAnnounced.clear();
    m_FailedAnnounced.clear();
    m_CancelAnnounced.clear();
    m_CancelFailedAnnounced.clear();
    m_HistoryTrades.clear();
    SayUnknownCalendarYears();
}

void ServiceUserPrompt::SayUnknownCalendarYears() {
    const std::optional<std::int64_t> day = m_fnTradingDay ? m_fnTradingDay() : std::nullopt;
    if (!day) return;
    std::vector<int> years;
    for (int year : Utility::UncoveredYears(Utility::LoadTradingCalendar(), *day))
        if (m_CalendarYearsSaid.insert(year).second) years.push_back(year);
    if (years.empty()) return;
    const std::string text = Utility::UncoveredYearsNotice(years);
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "TradingCalendar", text);
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)), CVxParam(boost::make_tuple(text, std::string("交易日历"))));
}

void ServiceUserPrompt::NoteHistory(const std::set<const CVxStructOrder*>& orders) {
    using VxDataType::CVxEnumOrderAction;
    using VxDataType::CVxEnumOrderStatus;
    for (const CVxStructOrder* order : orders) {
        if (!order) continue;
        const bool insert = order->Action == CVxEnumOrderAction::Insert;
        const bool cancel = order->Action == CVxEnumOrderAction::Cancel;
        if (insert && order->IsRequestSucceeded()) m_PlacedAnnounced.insert(order);
        if (insert && order->IsFailed()) m_FailedAnnounced.insert(order);
        if (cancel && order->OrderStatus == CVxEnumOrderStatus::Canceled) m_CancelAnnounced.insert(order);
        if (cancel && order->IsFailed()) m_CancelFailedAnnounced.insert(order);
    }
}

void ServiceUserPrompt::OnRefreshOrder(const std::set<const CVxStructOrder*>& orders) {
    using VxDataType::CVxEnumOrderAction;
    using VxDataType::CVxEnumOrderKind;
    using VxDataType::CVxEnumOrderStatus;
    if (!m_bDayLoaded) {
        NoteHistory(orders);
        return;
    }
    CConfig& c = *m_pConfig;
    for (const CVxStructOrder* order : orders) {
        if (!order) continue;
        const std::string instrument = order->InstrumentID.ToString();
        const std::string direction = order->Direction.ToWord();
        const std::string offset = order->Offset.ToString();
        const std::string volume = order->Volume.ToString();
        const std::string price = order->Price.ToString();
        const std::string text = "合约：" + instrument + "\r\n买卖：" + direction + "\r\n开平：" + offset +
                                 "\r\n委托量：" + volume + "\r\n委托价：" + price + "\r\n备注：" +
                                 order->StatusMsg.text + "\n";
        const std::string line = instrument + ", " + direction + ", " + offset + ", " + volume + "手, " + price;
        // A failure's log line (and so the status bar) says why, with or without its box.
        const std::string why = order->StatusMsg.text.empty() ? std::string() : ", 原因: " + order->StatusMsg.text;
        const bool insert = order->Action == CVxEnumOrderAction::Insert;
        const bool cancel = order->Action == CVxEnumOrderAction::Cancel;
        if (insert && order->IsRequestSucceeded()) {
            if (!m_PlacedAnnounced.insert(order).second) continue;
            LogOrderLine("下单成功: " + line);
            if (c.m_bPromptOrder) Notify(text, "下单成功", &c.m_bPromptOrder);
            PlayPromptSound(c.m_bSoundOrder, 0);
        } else if (insert && order->IsFailed()) {
            if (!m_FailedAnnounced.insert(order).second) continue;
            TellFailureLater(*order, [this, text, line, why] {
                CConfig& c = *m_pConfig;
                LogOrderLine("下单失败: " + line + why);
                if (c.m_bPromptOrderErr) Notify(text, "下单失败", &c.m_bPromptOrderErr);
                PlayPromptSound(c.m_bSoundOrderErr, 1);
            });
        } else if (cancel && order->OrderStatus == CVxEnumOrderStatus::Canceled &&
                   order->OrderKind == CVxEnumOrderKind::Ordinary) {
            if (!m_CancelAnnounced.insert(order).second) continue;
            LogOrderLine("撤单成功: " + line);
            if (c.m_bPromptCancelOrder) Notify(text, "撤单成功", &c.m_bPromptCancelOrder);
            PlayPromptSound(c.m_bSoundCancelOrder, 0);
        } else if (cancel && order->IsFailed()) {
            if (!m_CancelFailedAnnounced.insert(order).second) continue;
            TellFailureLater(*order, [this, text, line, why] {
                CConfig& c = *m_pConfig;
                LogOrderLine("撤单失败: " + line + why);
                if (c.m_bPromptCancelOrderErr) Notify(text, "撤单失败", &c.m_bPromptCancelOrderErr);
                PlayPromptSound(c.m_bSoundCancelOrderErr, 1);
            });
        }
    }
}

void ServiceUserPrompt::TellFailureLater(const CVxStructOrder& refused, std::function<void()> tell) {
    m_FailuresToTell.push_back([this, refused, tell = std::move(tell)] {
        if (!m_fnTakenBackByRow || !m_fnTakenBackByRow(refused)) tell();
    });
    if (m_FailureTimer == 0) m_FailureTimer = SetTimer(boost::function<void()>([this] { TellFailures(); }), 0);
}

void ServiceUserPrompt::TellFailures() {
    m_FailureTimer = 0;
    std::vector<std::function<void()>> failures;
    failures.swap(m_FailuresToTell);
    for (const auto& tell : failures) tell();
}

void ServiceUserPrompt::OnFirstTradeLogin() {
    CDispatcherAgent::Subscribe(CTopic(Item("CORE_MSG", "OnExchangeStatus", 1)),
                                boost::function<void(const CTopic&, const VxDataType::CVxEnumInstrumentStatus&)>(
                                    [this](const CTopic&, const VxDataType::CVxEnumInstrumentStatus& status) {
                                        OnExchangeStatus(status);
                                    }));
}

void ServiceUserPrompt::FrontDisconnected() { PlayPromptSound(VxDataType::CVxTypeSound("1"), 4); }

void ServiceUserPrompt::OnExchangeStatus(const VxDataType::CVxEnumInstrumentStatus& status) {
    using S = VxDataType::CVxEnumInstrumentStatus;
    if (status.code == S::NoTrading || status.code == S::Closed) {
        PlayPromptSound(m_pConfig->m_bSoundExchangeStatus, 3);
    } else if (status.code == S::Continuous || status.code == S::AuctionOrdering) {
        PlayPromptSound(m_pConfig->m_bSoundExchangeStatus, 2);
    }
}

void ServiceUserPrompt::OnRspError(const VxDataType::CVxTypeMsg& message) {
    if (m_pConfig->m_bPromptError) Notify(message.text, "错误报告", &m_pConfig->m_bPromptError);
}

void ServiceUserPrompt::PlanCloseReminders() {
    for (const PlannedReminder& reminder : m_Reminders) KillTimer(reminder.timer);
    m_Reminders.clear();
    const std::int64_t now = m_fnNow ? m_fnNow() : static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t lead = m_pConfig->m_SoundClosePreparationTime;
    for (const ReminderTime& entry : ReminderTable()) {
        const std::int64_t exchangeNow = now + (m_fnExchangeOffset ? m_fnExchangeOffset(entry.exchange) : 0);
        // The reminder times are China times, whatever the machine's zone.
        VxDataType::CVxTypeDateTime target(exchangeNow);
        target.SetTime(entry.hour, entry.minute, 0);
        const std::int64_t due = target.time - lead;
        if (due < exchangeNow) continue;
        const int exchange = entry.exchange;
        const long timer = SetTimer(boost::function<void()>([this, exchange] { OnCloseReminder(exchange); }),
                                    static_cast<double>(due - exchangeNow));
        m_Reminders.push_back(PlannedReminder{timer, exchange, due});
    }
}

void ServiceUserPrompt::OnCloseReminder(int /*exchange*/) {
    const VxDataType::CVxTypeSound& sound = m_pConfig->m_bSoundPromptClose;
    if (sound != "1" && sound.size() < 2) return;
    // One sound per reminder, and only while positions are shown.
    if (m_fnShownPositionRows && m_fnShownPositionRows() > 0) PlayPromptSound(sound, 3);
}
