// The user-prompt service and the list context menus on the dispatcher: notices and
// sounds chosen by the settings, announcements once per order, the market-break
// reminders planned in China time, the menus built from the clicked rows and their
// commands.
#include <boost/function.hpp>
#include <boost/tuple/tuple.hpp>

#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "AppTestSupport.h"
#include "SoundRecorder.h"
#include "ProgramFolder.h"
#include "TempDir.h"
#include "app/services/ServiceUserPrompt.h"
#include "app/services/UiSoundPlayer.h"
#include "app/services/VxPopupMenuManager.h"
#include "datatype/VxDateTime.h"
#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "datatype/VxSound.h"
#include "dispatcher/DispatcherAgent.h"
#include "listctrl/ListGestures.h"
#include "log/Logger.h"
#include "platform/ui/Menu.h"
#include "platform/AtomicFile.h"
#include "settings/Config.h"
#include "settings/Folders.h"

namespace AppTest {
namespace {

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using VxDataType::CVxStructOrder;
using VxDataType::MenuItem;

const int kService = static_cast<int>(0x80000000u);

// Records what the settings' sounds ask for, by pattern (1-based, as the settings
// number them) or wave file.
class CSoundLog : public VxDataType::ISoundPlayer {
public:
    void PlayBeeps(const std::vector<VxDataType::CVxBeep>& beeps) override {
        for (int p = 1; p <= 5; ++p) {
            const auto& pattern = VxDataType::BeepPattern(p);
            if (pattern.size() == beeps.size() && pattern.front().duration == beeps.front().duration &&
                pattern.front().frequency == beeps.front().frequency)
                played.push_back("beep" + std::to_string(p - 1));
        }
    }
    void PlayWave(const std::string& path) override { played.push_back(path); }
    std::vector<std::string> played;
};

struct Notice {
    std::string text, title;
    bool* flag;
};

class PromptService : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        VxDataType::SetSoundPlayer(&sounds);
        listener = std::make_unique<Dispatcher::CDispatcherAgentWindow>("TestListener");
        listener->Subscribe(CTopic(Item("GUI_MESSAGEBOX", "ShowTextWithCheck", 2)),
                            boost::function<void(const std::string&, const std::string&, bool*)>(
                                [this](const std::string& text, const std::string& title, bool* flag) {
                                    notices.push_back({text, title, flag});
                                }));
        sender = std::make_unique<Dispatcher::CDispatcherAgentWindow>("TestSender");
    }
    void TearDown() override {
        VxDataType::SetSoundPlayer(nullptr);
        UiFixture::TearDown();
    }
    // The core announces that the day is loaded: from now on results are news.
    void DayLoaded() {
        sender->Send(CTopic(Item("GUI_REFRESHDATA", "ALL_INITED", kService)));
        Testing::Pump();
    }
    void SendOrders(const std::set<const CVxStructOrder*>& orders) {
        sender->Send(CTopic(Item("GUI_REFRESHDATA", "Order", kService)), CVxParam(orders));
        Testing::Pump();
    }

    CConfig config{false};
    CSoundLog sounds;
    std::unique_ptr<Dispatcher::CDispatcherAgentWindow> listener, sender;
    std::vector<Notice> notices;
};

CVxStructOrder MakeOrder(int action, int status) {
    CVxStructOrder order;
    order.Action = action;
    order.OrderStatus = status;
    order.InstrumentID = VxDataType::CVxTypeInstrumentID("rb2405");
    order.Price = VxDataType::CVxDescriptorPrice(VxDataType::CVxTypePrice(3650));
    order.Volume = VxDataType::CVxDescriptorVolume(VxDataType::CVxTypeVolume(2));
    return order;
}

TEST_F(PromptService, TradeNoticeAndSoundFollowTheSettings) {
    struct Case {
        bool prompt;
        const char* sound;
        bool notice;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {true, "1", true, {"beep0"}},
        {false, "/sounds/trade.wav", false, {"/sounds/trade.wav"}},
        {true, "0", true, {}},
        {false, "", false, {}},
    };
    ServiceUserPrompt service(config);
    DayLoaded();
    VxDataType::CVxStructTrade trade;
    trade.InstrumentID = VxDataType::CVxTypeInstrumentID("IF2406");
    trade.Volume = VxDataType::CVxTypeVolume(1);
    trade.Price = VxDataType::CVxTypePrice(3500.2);
    for (const Case& c : cases) {
        notices.clear();
        sounds.played.clear();
        config.m_bPromptTrade = c.prompt;
        config.m_bSoundTrade = c.sound;
        CTopic topic(Item("CORE_MSG", "OnTrade", 1));
        topic.AddItem(Item("InstrumentID", "IF2406"));
        sender->Post(topic, CVxParam(static_cast<const VxDataType::CVxStructTrade*>(&trade)));
        Testing::PumpUntil([&] { return !sounds.played.empty() || !notices.empty(); }, 300);
        Testing::Pump();
        EXPECT_EQ(sounds.played, c.played) << c.sound;
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u) << c.sound;
        if (c.notice) {
            EXPECT_EQ(notices[0].title, "成交通知");
            EXPECT_EQ(notices[0].text, "合约：IF2406\r\n买卖：买\r\n开平：开仓\r\n成交量：1\r\n成交价：3500.20\r\n");
            EXPECT_EQ(notices[0].flag, &config.m_bPromptTrade);  // "不再提示" clears the setting itself
        }
    }
}

TEST_F(PromptService, OrderResultsAreAnnouncedOncePerOrder) {
    ServiceUserPrompt service(config);
    DayLoaded();
    config.m_bPromptOrder = config.m_bPromptCancelOrder = config.m_bPromptOrderErr = true;
    config.m_bSoundOrder = "1";
    config.m_bSoundOrderErr = "1";
    config.m_bSoundCancelOrder = "c.wav";
    CVxStructOrder placed = MakeOrder(1, 3);
    CVxStructOrder rejected = MakeOrder(1, 0);
    rejected.SubmitStatus = VxDataType::CVxEnumOrderSubmitStatus::InsertRejected;
    CVxStructOrder cancelled = MakeOrder(2, 4);
    CVxStructOrder serverCondition = MakeOrder(2, 4);
    serverCondition.OrderKind = VxDataType::CVxEnumOrderKind::ServerCondition;

    for (int i = 0; i < 3; ++i) SendOrders({&placed});
    placed.OrderStatus = 1;  // traded later: no second notice
    SendOrders({&placed});
    SendOrders({&rejected});
    SendOrders({&rejected});
    // An order refreshed again (its frozen money moved, a rate came) is no new cancel.
    SendOrders({&cancelled});
    SendOrders({&cancelled});
    SendOrders({&serverCondition});
    ASSERT_TRUE(Testing::PumpUntil([&] { return notices.size() >= 3; }, 1000));
    Testing::PumpUntil([] { return false; }, 100);

    // A failure is told once every receiver of its publication had it, at the next turn of
    // the loop: where it comes among the results published after it is not fixed.
    std::multiset<std::string> titles;
    for (const Notice& n : notices) titles.insert(n.title);
    EXPECT_EQ(titles, (std::multiset<std::string>{"下单成功", "撤单成功", "下单失败"}));
    EXPECT_EQ(notices[0].title, "下单成功");
    EXPECT_EQ(notices[0].text, "合约：rb2405\r\n买卖：买\r\n开平：开仓\r\n委托量：2\r\n委托价：3650.00\r\n备注：\n");
    EXPECT_EQ(std::multiset<std::string>(sounds.played.begin(), sounds.played.end()),
              (std::multiset<std::string>{"beep0", "c.wav", "beep1"}));
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played[0], "beep0");
}

// A failure is judged and told at the next turn of the loop, never while its publication
// is delivered: the row of 预埋单 that takes the refusal back to send again hears the same
// publication after the prompt service, and has done so by then. Told at once, the
// failure would be told before the row could take it back.
TEST_F(PromptService, AFailureIsJudgedOnlyOnceEveryReceiverOfItsPublicationHadIt) {
    ServiceUserPrompt service(config);
    DayLoaded();
    config.m_bPromptOrderErr = true;
    config.m_bSoundOrderErr = "1";
    bool rowTookItBack = false;
    int judged = 0;
    service.m_fnTakenBackByRow = [&](const CVxStructOrder&) {
        ++judged;
        return rowTookItBack;
    };
    CVxStructOrder refused = MakeOrder(1, 0);
    refused.UniqueID = 7;
    refused.SubmitStatus = VxDataType::CVxEnumOrderSubmitStatus::InsertRejected;
    sender->Send(CTopic(Item("GUI_REFRESHDATA", "Order", kService)),
                 CVxParam(std::set<const CVxStructOrder*>{&refused}));
    // Delivered to the service, the loop not turned yet: nothing judged, told or sounded.
    EXPECT_EQ(judged, 0);
    EXPECT_TRUE(sounds.played.empty());
    rowTookItBack = true;  // the row's own delivery of the same publication
    ASSERT_TRUE(Testing::PumpUntil([&] { return judged > 0; }, 1000));
    Testing::Pump();
    EXPECT_EQ(judged, 1);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(sounds.played.empty());

    // A refusal no row takes back is told, once, at that turn.
    CVxStructOrder other = refused;
    other.UniqueID = 8;
    rowTookItBack = false;
    SendOrders({&other});
    ASSERT_TRUE(Testing::PumpUntil([&] { return !notices.empty(); }, 1000));
    Testing::Pump();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "下单失败");
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"beep1"}));
}

// A refused order or cancel that a row of 预埋单 took back to send again is no failure:
// neither its box nor its log line; the others are told as before.
TEST_F(PromptService, ARefusalARowTookBackIsNotToldAsAFailure) {
    ServiceUserPrompt service(config);
    DayLoaded();
    config.m_bPromptOrderErr = config.m_bPromptCancelOrderErr = true;
    std::vector<unsigned> asked;
    service.m_fnTakenBackByRow = [&](const CVxStructOrder& refused) {
        asked.push_back(refused.UniqueID.value);
        return refused.UniqueID.value == 7;
    };
    CVxStructOrder takenBack = MakeOrder(1, 0), cancelTakenBack = MakeOrder(2, 3), refused = MakeOrder(1, 0);
    takenBack.UniqueID = cancelTakenBack.UniqueID = 7;
    refused.UniqueID = 8;
    for (CVxStructOrder* order : {&takenBack, &refused}) order->SubmitStatus = VxDataType::CVxEnumOrderSubmitStatus::InsertRejected;
    cancelTakenBack.SubmitStatus = VxDataType::CVxEnumOrderSubmitStatus::CancelRejected;
    SendOrders({&takenBack, &cancelTakenBack, &refused});
    Testing::PumpUntil([] { return false; }, 100);
    std::vector<std::string> titles;
    for (const Notice& n : notices) titles.push_back(n.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"下单失败"}));
    EXPECT_EQ(asked.size(), 3u);
}

// A failed order or cancel is logged (and so shown in the status bar) with the broker's
// reason, whether or not its box is switched on.
TEST_F(PromptService, FailuresAreLoggedWithTheirReasonAlsoWithoutTheirBox) {
    struct LogLines : VxLog::CLoggerHandleBase {
        LogLines() { VxLog::CLogger::GetInstance()->AddHandle("GLOBAL", this, false); }
        ~LogLines() override { VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this); }
        void Write(int, const std::string& text, const std::string&, const std::string&) override {
            lines.push_back(text);
        }
        std::vector<std::string> lines;
    } log;
    ServiceUserPrompt service(config);
    DayLoaded();
    config.m_bPromptOrderErr = config.m_bPromptCancelOrderErr = false;
    CVxStructOrder rejected = MakeOrder(1, 0);
    rejected.SubmitStatus = VxDataType::CVxEnumOrderSubmitStatus::InsertRejected;
    rejected.StatusMsg = VxDataType::CVxTypeMsg("CTP:资金不足", 31);
    CVxStructOrder cancelRefused = MakeOrder(2, 3);
    cancelRefused.SubmitStatus = VxDataType::CVxEnumOrderSubmitStatus::CancelRejected;
    cancelRefused.StatusMsg = VxDataType::CVxTypeMsg("交易服务器连接中断, 撤单未发出", 10002);
    SendOrders({&rejected});
    SendOrders({&cancelRefused});
    Testing::PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "下单失败: rb2405, 买, 开仓, 2手, 3650.00, 原因: CTP:资金不足",
                             "撤单失败: rb2405, 买, 开仓, 2手, 3650.00, 原因: 交易服务器连接中断, 撤单未发出"}));
}

// At a log-in the broker replays the day: what the core publishes before its day is
// loaded is history and stays silent; what happens afterwards is news.
TEST_F(PromptService, TheDayReplayedAtLogInIsNotAnnouncedAgain) {
    ServiceUserPrompt service(config);
    config.m_bPromptOrder = config.m_bPromptCancelOrder = config.m_bPromptTrade = true;
    config.m_bSoundOrder = config.m_bSoundCancelOrder = config.m_bSoundTrade = "1";
    CVxStructOrder filled = MakeOrder(1, 0);
    CVxStructOrder cancelled = MakeOrder(2, 4);
    VxDataType::CVxStructTrade oldTrade, newTrade;
    SendOrders({&filled, &cancelled});
    sender->Send(CTopic(Item("GUI_REFRESHDATA", "Trade", kService)),
                 CVxParam(std::set<const VxDataType::CVxStructTrade*>{&oldTrade}));
    DayLoaded();
    // The replayed trade's own notice comes after the day is loaded; later refreshes too.
    auto postTrade = [&](const VxDataType::CVxStructTrade& trade) {
        CTopic topic(Item("CORE_MSG", "OnTrade", 1));
        topic.AddItem(Item("InstrumentID", "rb2405"));
        sender->Post(topic, CVxParam(&trade));
    };
    postTrade(oldTrade);
    SendOrders({&filled, &cancelled});
    Testing::PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(notices.empty()) << notices.front().title;
    EXPECT_TRUE(sounds.played.empty());

    // A fill and a cancel of this session are announced.
    CVxStructOrder live = MakeOrder(2, 4);
    postTrade(newTrade);
    SendOrders({&live});
    ASSERT_TRUE(Testing::PumpUntil([&] { return notices.size() >= 2; }, 1000));
    std::set<std::string> titles;
    for (const Notice& n : notices) titles.insert(n.title);
    EXPECT_EQ(titles, (std::set<std::string>{"成交通知", "撤单成功"}));
}

TEST_F(PromptService, FrontLossBeepsWhateverTheSettingsAndErrorsFollowTheirFlag) {
    ServiceUserPrompt service(config);
    sender->Post(CTopic(Item("GUI_Message", "FrontDisconnected")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return !sounds.played.empty(); }, 1000));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"beep4"});

    CTopic error(Item("CThostApiGatewayError", "OnRspError"));
    sender->Post(error, CVxParam(VxDataType::CVxTypeMsg("CTP:不合法的登录", 3)));
    Testing::Pump();
    config.m_bPromptError = true;
    sender->Post(error, CVxParam(VxDataType::CVxTypeMsg("CTP:资金不足", 31)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return !notices.empty(); }, 1000));
    Testing::Pump();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "错误报告");
    EXPECT_EQ(notices[0].text, "CTP:资金不足");
}

TEST_F(PromptService, ExchangePhasesSoundOnlyAfterTheFirstTradeLogin) {
    ServiceUserPrompt service(config);
    config.m_bSoundExchangeStatus = "1";
    auto phase = [&](char code) {
        CTopic topic(Item("CORE_MSG", "OnExchangeStatus", 1));
        topic.AddItem(Item("ExchangeID", "", 1));
        sender->Post(topic, CVxParam(VxDataType::CVxEnumInstrumentStatus(code)));
        Testing::Pump();
    };
    phase('2');
    EXPECT_TRUE(sounds.played.empty());
    sender->Post(CTopic(Item("GUI_Message", "TradeLoginSuccess")));
    Testing::Pump();
    for (char code : {'2', '3', '5', '0', '6', '1'}) phase(code);
    Testing::PumpUntil([&] { return sounds.played.size() >= 4; }, 1000);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"beep2", "beep2", "beep3", "beep3"}));
}

// At the log-in and at each new trading day the service says once per year, in a notice
// and in the log, that the calendar does not know the holidays of the trading day's year
// or the next trading day's (here the program folder's calendar names 2026 alone).
TEST_F(PromptService, AYearWhoseHolidaysTheCalendarDoesNotKnowIsSaidOnce) {
    VxTest::OwnProgramFolder folder;
    ASSERT_TRUE(Platform::WriteFileAtomic(
        folder / "config/TradingCalendar.xml",
        "<calendar><year value='2026'><closed from='20261001' to='20261007' name='国庆节'/></year></calendar>"));
    std::vector<Notice> shown;
    listener->Subscribe(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
                        boost::function<void(const std::string&, const std::string&)>(
                            [&](const std::string& text, const std::string& title) {
                                shown.push_back({text, title, nullptr});
                            }));
    ServiceUserPrompt service(config);
    std::optional<std::int64_t> tradingDay;  // none before the first log-in
    service.m_fnTradingDay = [&] { return tradingDay; };
    auto at = [&](const char* event, const char* day) {
        if (day) {
            VxDataType::CVxTypeDateTime t;
            t.SetDateFromText(day);
            tradingDay = t.Day();
        }
        sender->Post(std::string(event) == "NewTradingDay" ? CTopic(Item("GUI_REFRESHDATA", event, kService))
                                                             : CTopic(Item("GUI_Message", event)));
        Testing::Pump();  // the service's notice, posted as it handles the event
        Testing::Pump();
        return shown.size();
    };
    EXPECT_EQ(at("TradeLoginSuccess", nullptr), 0u);
    EXPECT_EQ(at("TradeLoginSuccess", "20261230"), 0u);
    EXPECT_EQ(at("NewTradingDay", "20261231"), 1u);  // the next trading day is in 2027
    EXPECT_EQ(shown[0].title, "交易日历");
    EXPECT_EQ(shown[0].text.rfind("交易日历中没有 2027 年的节假日安排，该年只按周末和元旦（1月1日）、劳动节（5月1日、2日）、"
                                  "国庆节（10月1日至3日）休市计算。", 0),
              0u)
        << shown[0].text;
    EXPECT_NE(shown[0].text.find("用户文件夹中的 TradingCalendar.xml"), std::string::npos);
    EXPECT_EQ(at("NewTradingDay", "20270104"), 1u);
    EXPECT_EQ(at("TradeLoginSuccess", "20270104"), 1u);
    EXPECT_EQ(at("NewTradingDay", "20281229"), 2u);  // 2028, then 2029 with the next trading day
    EXPECT_NE(shown[1].text.find("2028 年、2029 年的节假日安排，这些年只按"), std::string::npos) << shown[1].text;
}

// Seconds since 1970 of a China wall-clock time on 2024-03-05.
std::int64_t ChinaTime(int hour, int minute, int second) {
    VxDataType::CVxTypeDateTime t;
    t.SetDate(2024, 3, 5);
    t.SetTime(hour, minute, second);
    return t.time;
}

TEST_F(PromptService, RemindersArePlannedAheadInChinaTimeAndSoundOnlyWithPositions) {
    ServiceUserPrompt service(config);
    config.m_SoundClosePreparationTime = 300;
    std::int64_t now = ChinaTime(10, 14, 0);
    service.m_fnNow = [&] { return now; };
    service.PlanCloseReminders();
    std::vector<std::pair<int, std::int64_t>> planned;
    for (const auto& r : service.GetPlannedReminders()) planned.emplace_back(r.exchange, r.due);
    // The 10:15 reminders (due 10:10) are past; the others are due five minutes early.
    const std::vector<std::pair<int, std::int64_t>> expected = {
        {4, ChinaTime(11, 25, 0)}, {4, ChinaTime(15, 10, 0)}, {1, ChinaTime(11, 25, 0)}, {1, ChinaTime(14, 55, 0)},
        {2, ChinaTime(11, 25, 0)}, {2, ChinaTime(14, 55, 0)}, {3, ChinaTime(11, 25, 0)}, {3, ChinaTime(14, 55, 0)}};
    EXPECT_EQ(planned, expected);

    // An exchange clock 20 minutes ahead: its reminders are planned by its own time.
    service.m_fnExchangeOffset = [](int exchange) { return exchange == 4 ? 1200 : 0; };
    now = ChinaTime(15, 0, 0);
    service.PlanCloseReminders();
    ASSERT_EQ(service.GetPlannedReminders().size(), 0u);  // CFFEX is at 15:20 already
    now = ChinaTime(14, 49, 0);
    service.PlanCloseReminders();
    planned.clear();
    for (const auto& r : service.GetPlannedReminders()) planned.emplace_back(r.exchange, r.due);
    EXPECT_EQ(planned, (std::vector<std::pair<int, std::int64_t>>{{4, ChinaTime(15, 10, 0)},
                                                                   {1, ChinaTime(14, 55, 0)},
                                                                   {2, ChinaTime(14, 55, 0)},
                                                                   {3, ChinaTime(14, 55, 0)}}));

    // A reminder due now: silent without positions, one sound with them.
    config.m_bSoundPromptClose = "1";
    config.m_SoundClosePreparationTime = 0;
    int rows = 0;
    service.m_fnShownPositionRows = [&] { return rows; };
    service.m_fnExchangeOffset = nullptr;
    now = ChinaTime(11, 30, 0);
    service.PlanCloseReminders();
    ASSERT_EQ(service.GetPlannedReminders().size(), 8u);  // every 11:30 and later
    Testing::PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(sounds.played.empty());
    rows = 3;
    service.PlanCloseReminders();
    ASSERT_TRUE(Testing::PumpUntil([&] { return sounds.played.size() >= 4; }, 1000));
    EXPECT_EQ(sounds.played, std::vector<std::string>(4, "beep3"));  // the four 11:30 reminders
}

TEST_F(PromptService, BeepPatternsPlayOnTheirOwnThreadThroughTheUiPlayer) {
    auto recorder = std::make_shared<CSoundRecorder>();
    SetSoundPlayer(recorder);
    AppShell::InstallUiSoundPlayer();
    ServiceUserPrompt::PlayPromptSound(VxDataType::CVxTypeSound("1"), 0);
    ServiceUserPrompt::PlayPromptSound(VxDataType::CVxTypeSound("/tmp/x.wav"), 0);
    // The wave is played from this thread, the beeps from their own: which comes first
    // is the scheduler's choice, so each kind is looked at on its own.
    std::vector<CSoundRecorder::Event> waves, tones;
    ASSERT_TRUE(Testing::PumpUntil(
        [&] {
            waves.clear();
            tones.clear();
            for (const auto& e : recorder->Events()) {
                if (e.kind == CSoundRecorder::Event::Wave) waves.push_back(e);
                if (e.kind == CSoundRecorder::Event::Tone) tones.push_back(e);
            }
            return !waves.empty() && tones.size() >= 2;
        },
        10000));
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0].path, "/tmp/x.wav");
    EXPECT_EQ(tones[0].frequency, 1500u);
    EXPECT_EQ(tones[1].durationMs, 300u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetSoundPlayer(MakeSystemSoundPlayer());
}

// ---- context menus ---------------------------------------------------------------------

class ContextMenus : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        menus = std::make_unique<CVxPopupMenuManager>(config);
        menus->m_fnShowOptionPage = [this](const std::string& page) { pages.push_back(page); };
        sender = std::make_unique<Dispatcher::CDispatcherAgentWindow>("ListCtrl持仓");
        SetMenuTestHook([this](HMENU menu, HWND) {
            shown.clear();
            for (int i = 0; i < GetMenuItemCount(menu); ++i) shown.push_back(GetMenuString(menu, i, MF_BYPOSITION));
            return choice;
        });
    }
    void TearDown() override {
        SetMenuTestHook(nullptr);
        UiFixture::TearDown();
    }
    template <class T>
    void RightClick(const std::vector<T>& rows, int selected) {
        CTopic topic(Item("ListCtrl", "MouseAction"));
        topic.AddItem(Item("ColName", ""));
        topic.AddItem(Item(ListGesture::kRightClicked, ListGesture::RowsTypeName<T>()));
        topic.AddItem(Item("RowCount", "", selected));
        shown.clear();
        sender->Post(topic, CVxParam(rows));
        Testing::PumpUntil([&] { return !shown.empty(); }, 500);
        Testing::Pump();
    }

    CConfig config{false};
    std::unique_ptr<CVxPopupMenuManager> menus;
    std::unique_ptr<Dispatcher::CDispatcherAgentWindow> sender;
    std::vector<std::string> shown, pages;
    UINT choice = 0;
};

TEST_F(ContextMenus, ItemsFollowTheRowTypeTheSelectionAndTheList) {
    RightClick(std::vector<VxDataType::CVxStructPosition>{}, 0);
    EXPECT_EQ(shown, std::vector<std::string>{"自动调整列宽"});

    config.m_DefaultListCtrlColumns["ListCtrl持仓"] = {};
    VxDataType::CVxStructPosition position;
    RightClick(std::vector<VxDataType::CVxStructPosition>{position}, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"市价反手", "", "自动调整列宽", "导出列表", "表格列设置"}));

    CVxStructOrder traded = MakeOrder(1, 1), parked = MakeOrder(1, 3);
    parked.OrderKind = VxDataType::CVxEnumOrderKind::Parked;
    RightClick(std::vector<CVxStructOrder>{traded, parked}, 2);
    EXPECT_EQ(shown, (std::vector<std::string>{"自动调整列宽", "导出列表", "表格列设置"}));

    RightClick(std::vector<VxDataType::CVxStructQuote>{}, 0);
    EXPECT_EQ(shown.front(), "设置自选合约");

    // A left click empties the items and shows nothing.
    CTopic left(Item("ListCtrl", "MouseAction"));
    left.AddItem(Item(ListGesture::kLeftClicked, ListGesture::RowTypeName<VxDataType::CVxStructQuote>()));
    shown.clear();
    sender->Post(left, CVxParam(VxDataType::CVxStructQuote()));
    Testing::Pump();
    EXPECT_TRUE(menus->GetItems().empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ContextMenus, OrderCommandsCancelFillAndModifyAtTheCounterPrice) {
    std::vector<std::string> seen;
    std::vector<VxDataType::CVxDescriptorOrderAlive> cancels;
    std::vector<CVxStructOrder> modified;
    Dispatcher::CDispatcherAgentWindow service("TestOrderService");
    service.Subscribe(CTopic(Item("APP_ORDERACTION", "CancelOrderByDescriptor", kService)),
                      boost::function<void(const VxDataType::CVxDescriptorOrderAlive&)>(
                          [&](const VxDataType::CVxDescriptorOrderAlive& d) { cancels.push_back(d); seen.push_back("cancel"); }));
    service.Subscribe(CTopic(Item("GUI_ORDERPANEL", "FillOrder", 1)),
                      boost::function<void(const CVxParam&)>([&](const CVxParam&) { seen.push_back("fill"); }));
    CTopic modify(Item("ListCtrl", "MouseAction"));
    modify.AddItem(Item("ColName", "报单价格"));
    modify.AddItem(Item(ListGesture::kModified, ListGesture::RowTypeName<CVxStructOrder>()));
    service.Subscribe(modify, boost::function<void(const CVxStructOrder&)>(
                                  [&](const CVxStructOrder& o) { modified.push_back(o); }));

    VxDataType::CVxStructQuote quote;
    quote.AskPrice1 = VxDataType::CVxTypePrice(3651);
    quote.AskVolume1 = VxDataType::CVxTypeVolume(5);
    quote.BidPrice1 = VxDataType::CVxTypePrice(3649);
    quote.BidVolume1 = VxDataType::CVxTypeVolume(5);
    CVxStructOrder buy = MakeOrder(1, 3), sell = MakeOrder(1, 2), noQuote = MakeOrder(1, 3);
    buy.UniqueID = 11;
    buy.VolumeTotal = VxDataType::CVxTypeVolume(2);
    buy.Quote = &quote;
    sell.UniqueID = 12;
    sell.Direction = VxDataType::CVxEnumDirection::Sell;
    sell.Quote = &quote;
    noQuote.UniqueID = 13;
    const std::vector<CVxStructOrder> rows = {buy, sell, noQuote};

    choice = kMenuFirstCommand + 2;  // "撤单并填到下单板": fill first, then cancel all three
    RightClick(rows, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"撤单", "全撤", "撤单并填到下单板", "按对手价改单", "", "自动调整列宽", "导出列表"}));
    // The fill is posted before the cancel is sent; the cancel, being sent, arrives first.
    ASSERT_TRUE(Testing::PumpUntil([&] { return seen.size() >= 2; }, 1000));
    EXPECT_EQ(seen, (std::vector<std::string>{"cancel", "fill"}));
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].kind.code, VxDataType::CVxDescriptorOrderAlive::DescType::GivenIds);
    EXPECT_EQ(cancels[0].ids.size(), 3u);
    const auto fill = VxDataType::param_cast<boost::tuple<VxDataType::CVxTypeInstrumentID,
        VxDataType::CVxEnumDirection, VxDataType::CVxEnumOffsetFlag, VxDataType::CVxDescriptorPrice,
        VxDataType::CVxDescriptorVolume, VxDataType::CVxEnumHedgeFlag>>(menus->GetItems()[2].params.at("FillOrder"));
    EXPECT_EQ(boost::get<4>(fill).volume.value, 2);

    choice = kMenuFirstCommand + 3;  // "按对手价改单": orders without a quote are skipped
    RightClick(rows, 3);
    ASSERT_TRUE(Testing::PumpUntil([&] { return modified.size() >= 2; }, 1000));
    EXPECT_DOUBLE_EQ(modified[0].Price.price.value, 3651);
    EXPECT_DOUBLE_EQ(modified[1].Price.price.value, 3649);
    EXPECT_TRUE(modified[0].Price.fixed);

    config.m_bConfirmBeforeModify = true;  // one modification at a time
    modified.clear();
    RightClick(rows, 3);
    Testing::PumpUntil([&] { return modified.size() >= 2; }, 200);
    EXPECT_EQ(modified.size(), 1u);

    // A quote whose counter side is empty gives no price: that order is skipped as well.
    config.m_bConfirmBeforeModify = false;
    VxDataType::CVxStructQuote askOnly;
    askOnly.AskPrice1 = VxDataType::CVxTypePrice(3651);
    askOnly.AskVolume1 = VxDataType::CVxTypeVolume(5);
    CVxStructOrder emptySide = sell;
    emptySide.UniqueID = 14;
    emptySide.Quote = &askOnly;
    modified.clear();
    RightClick(std::vector<CVxStructOrder>{emptySide, buy}, 2);
    ASSERT_TRUE(Testing::PumpUntil([&] { return !modified.empty(); }, 1000));
    Testing::PumpUntil([&] { return modified.size() >= 2; }, 200);
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].UniqueID, buy.UniqueID);
}

TEST_F(ContextMenus, ListCommandsAndReadyMenus) {
    config.m_DefaultListCtrlColumns["ListCtrl持仓"] = {};
    std::vector<std::string> posted;
    Dispatcher::CDispatcherAgentWindow list("TestList");
    list.Subscribe(CTopic(Item("ListCtrl持仓", "ExportCSV")),
                   boost::function<void(const std::string&)>([&](const std::string& path) { posted.push_back("export:" + path); }));
    list.Subscribe(CTopic(Item("ListCtrl持仓", "AutoSizeAllColumn")),
                   boost::function<void()>([&] { posted.push_back("autosize"); }));

    choice = kMenuFirstCommand + 1;
    RightClick(std::vector<VxDataType::CVxStructPosition>{}, 0);  // 自动调整列宽, 表格列设置
    Testing::PumpUntil([&] { return !pages.empty(); }, 500);
    EXPECT_EQ(pages, std::vector<std::string>{"表格设置/持仓"});
    choice = kMenuFirstCommand;
    RightClick(std::vector<VxDataType::CVxStructPosition>{}, 0);
    choice = kMenuFirstCommand + 3;
    RightClick(std::vector<VxDataType::CVxStructPosition>{VxDataType::CVxStructPosition()}, 1);  // 导出列表
    ASSERT_TRUE(Testing::PumpUntil([&] { return posted.size() >= 2; }, 1000));
    EXPECT_EQ(posted, (std::vector<std::string>{"autosize", "export:"}));

    // A ready list: separators keep their index; a function item runs its function.
    int called = 0;
    MenuItem separator, run;
    run.text = "选项";
    run.marked = true;
    run.params["func"] = boost::function<void()>([&] { ++called; });
    choice = kMenuFirstCommand + 1;
    sender->Post(CTopic(Item("CVxPopupMenuManager", "PopMenus")), CVxParam(std::vector<MenuItem>{separator, run}));
    ASSERT_TRUE(Testing::PumpUntil([&] { return called == 1; }, 1000));
    EXPECT_EQ(shown, (std::vector<std::string>{"", "选项"}));

    // An item whose parameter has another type does nothing (and the menu stays usable).
    MenuItem wrong;
    wrong.text = "坏";
    wrong.kind = MenuItem::ReversePosition;
    wrong.params["position"] = std::string("not a position");
    choice = kMenuFirstCommand;
    sender->Post(CTopic(Item("CVxPopupMenuManager", "PopMenus")), CVxParam(std::vector<MenuItem>{wrong}));
    ASSERT_TRUE(Testing::PumpUntil([&] { return shown == std::vector<std::string>{"坏"}; }, 1000));
    Testing::Pump();
}

}  // namespace
}  // namespace AppTest
