// The shipped login graph end to end: the real node factory, trading core and gateway
// against the simulated broker in-process. A login loads instruments, account and
// positions and confirms the day's statement; a wrong password fails with the broker's
// text and a second try logs in, whatever answer to the first try comes late; a second
// login on the same day sees the same positions and money; fronts that drop are logged
// in again by the front-event graphs; the user functions change passwords and query the
// account and statements; the headless login program prints the broker's own money, reads
// its password from a file or its standard input and hides one given on its command line.
#include <boost/tuple/tuple.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "LibraryFixture.h"
#include "MorningBroker.h"
#include "SimFaults.h"
#include "TempDir.h"
#include "calendar/TradingCalendar.h"
#include "api/ApiGateway.h"
#include "datatype/VxOrder.h"
#include "platform/AtomicFile.h"
#include "sim/Account.h"
#include "sim/Broker.h"
#include "sim/BrokerCore.h"
#include "tradeapi/ClientOptions.h"
#include "vxnodes/NodesAPI.h"
#include "vxnodes/VxNodeFactory.h"

using namespace NodesTest;
using namespace VxDataType;

namespace {

class LoginGraph : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TradeApi::SetReconnectDelay(20); }

    void SetUp() override {
        broker = VxTest::StartMorningBroker();
        ASSERT_TRUE(broker);
        CVxCore::Shutdown();
        CVxCore::CreateInstance(nullptr, "");
        factory = std::make_unique<CVxNodeFactory>(NodeLibraryPrototypes(), VX_SOURCE_DIR "/resources/NodeGraphs.xml");
        for (const Item& item : {Item("GUI_DialogLogin", "Progress"), Item("GUI_Message", "LoginSuccess"),
                                 Item("GUI_Message", "LoginFailed"), Item("GUI_DialogSettlementInfo", "Show"),
                                 Item("GUI_MainFrame", "Show"), Item("GUI_TextBox", "ShowNotice"),
                                 Item("CThostApiGateway", "OnRspSettlementInfoConfirm")})
            windows.Listen(CTopic(item));
    }
    void TearDown() override {
        CApiRequestNode::SetTimeoutSeconds(30);
        factory.reset();
        CVxCore::Shutdown();
        broker->Stop();
        Pump();
    }

    // Starts the login graph as the login dialog does.
    void StartLogIn(const std::string& password, const char* user = "000001") {
        windows.got.clear();
        const auto login = boost::make_tuple(std::vector<std::string>{broker->TradeFront()},
                                             std::vector<std::string>{broker->MdFront()}, CVxTypeBrokerID("9999"),
                                             CVxTypeUserID(user), CVxTypePassword(password), CVxTypePassword(""));
        CVxNode* instance = factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(login), CTopic(), "", nullptr);
        EXPECT_NE(instance, nullptr);
        loginId = instance ? instance->GetId() : 0;
    }
    // True once the login reported success.
    bool LogIn(const std::string& password, const char* user = "000001") {
        StartLogIn(password, user);
        EXPECT_TRUE(Wait([&] { return Count("LoginSuccess") + Count("LoginFailed") > 0; }, 30));
        return Count("LoginSuccess") == 1;
    }
    int Count(const std::string& value) const {
        int count = 0;
        for (const auto& got : windows.got)
            for (const Item& item : got.topic.items()) count += item.value == value && item.key != "_AgentName";
        return count;
    }
    std::vector<std::string> Progress() const {
        std::vector<std::string> texts;
        for (const auto& got : windows.got)
            if (got.topic.items().count(Item("GUI_DialogLogin", "Progress")))
                texts.push_back(*got.param.get<std::string>());
        return texts;
    }
    int Shown(const char* window) const {
        int count = 0;
        for (const auto& got : windows.got) count += got.topic.items().count(Item(window, "Show")) != 0;
        return count;
    }
    // Answers the day's statement, which the graph shows after the login and before the
    // trading screen, as the dialog would; the screen opens and the login instance ends.
    void AnswerStatement(const char* button) {
        ASSERT_TRUE(Wait([&] { return Shown("GUI_DialogSettlementInfo") == 1; })) << "no statement shown";
        EXPECT_EQ(Shown("GUI_MainFrame"), 0) << "the trading screen opened before the statement was answered";
        Dispatcher::CDispatcherAgentWindow dialog("CDialogSettlementInfo");
        dialog.Post(CTopic(Item("GUI_DialogSettlementInfo", button)));
        EXPECT_TRUE(Wait([&] { return Shown("GUI_MainFrame") == 1; }));
        EXPECT_TRUE(Wait([&] { return factory->FindInstance(loginId) == nullptr; }));
    }
    void ConfirmStatement() {
        AnswerStatement("ClickedConfirm");
        EXPECT_TRUE(Wait([&] { return Count("OnRspSettlementInfoConfirm") == 1; }));
    }
    CVxStructOrder Order(CVxOrderUniqueID id, CVxEnumDirection direction, CVxEnumOffsetFlag offset, double price,
                         double volume) {
        CVxStructOrder order;
        order.UniqueID = id;
        order.SessionID = Core().GetGateway()->m_SessionID;
        order.Action = CVxEnumOrderAction::Insert;
        order.InstrumentID = "rb2405";
        order.ExchangeID = CVxEnumExchangeType::SHFE;
        order.Direction = direction;
        order.Offset = offset;
        order.PriceType = CVxEnumOrderPriceType::LimitPrice;
        order.TimeCondition = CVxEnumOrderTimeConditionType::Today;
        order.Price = CVxDescriptorPrice(CVxTypePrice(price));
        order.Volume = CVxDescriptorVolume(CVxTypeVolume(volume));
        return order;
    }
    // The core's positions and money once the rate manager has fetched the rates they need.
    std::string Picture() {
        EXPECT_TRUE(
            Wait([&] { return Core().PendingMarginRates().empty() && Core().PendingCommissionRates().empty(); }, 30));
        std::string text;
        for (const auto& entry : Core().Positions()) {
            const CVxStructPosition& p = entry.second;
            if (p.Position.IsZero()) continue;
            text += p.InstrumentID.ToString() + " " + std::to_string(p.Direction.code) + " " + p.Position.ToString() +
                    " today " + p.TodayVolume.ToString() + "; ";
        }
        const CVxStructAccount& account = Core().GetAccount();
        return text + "close profit " + account.CloseProfit.ToString() + ", commission " +
               account.GetCommission().ToString();
    }
    static CVxCore& Core() { return CVxCore::GetInstance(); }

    std::unique_ptr<Sim::Broker> broker;
    std::unique_ptr<CVxNodeFactory> factory;
    Listener windows;
    long loginId = 0;
};

}  // namespace

TEST_F(LoginGraph, LoginLoadsInstrumentsAccountAndPositions) {
    ASSERT_TRUE(LogIn("123456"));
    EXPECT_EQ(Count("LoginFailed"), 0);
    EXPECT_TRUE(Core().IsAllInited());
    EXPECT_GT(Core().Instruments().size(), 10u);
    EXPECT_EQ(Core().Instruments().count("rb2405"), 1u);
    EXPECT_DOUBLE_EQ(Core().GetAccount().PreBalance.value, 1000000);
    EXPECT_EQ(Core().GetInvestor().InvestorID.ToString(), "000001");
    EXPECT_TRUE(Core().GetGateway()->IsTradeLoggedIn());
    const std::vector<std::string> progress = Progress();
    for (const char* step :
         {"连接交易服务器成功", "连接行情服务器成功", "登录交易服务器成功", "登录行情服务器成功", "查询投资者成功",
          "查询结算清单成功", "查询通知成功", "查询合约成功", "查询持仓明细成功", "查询交易账户成功"})
        EXPECT_NE(std::find(progress.begin(), progress.end(), step), progress.end()) << step;
    // The broker's notice goes to the text box.
    ASSERT_EQ(Count("ShowNotice"), 1);
    for (const auto& got : windows.got) {
        if (const auto* notice = got.param.get<CVxTypeNotice>()) {
            EXPECT_NE(notice->find("欢迎使用模拟期货公司交易系统"), std::string::npos);
        }
    }
    ConfirmStatement();
}

TEST_F(LoginGraph, AWrongPasswordFailsWithTheBrokersTextAndTheNextTryLogsIn) {
    EXPECT_FALSE(LogIn("wrong"));
    ASSERT_EQ(Count("LoginFailed"), 1);
    const CVxTypeMsg* error = nullptr;
    for (const auto& got : windows.got)
        if (got.topic.items().count(Item("GUI_Message", "LoginFailed"))) error = got.param.get<CVxTypeMsg>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text, "CTP:不合法的登录");
    EXPECT_EQ(error->code, 3);
    EXPECT_TRUE(Wait([&] { return factory->FindInstance(loginId) == nullptr; }));
    Platform::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Count("LoginFailed"), 1);  // the first error only
    EXPECT_FALSE(Core().IsAllInited());

    // Typed again, right: the fronts are already connected and the login goes on from there.
    ASSERT_TRUE(LogIn("123456"));
    EXPECT_TRUE(Core().IsAllInited());
}

// A mistyped password is tried on the trading front only: the market-data front is
// logged in to once the trading front took the password. So each mistake counts once
// towards the broker's pause (from the third failure in a row), and the third attempt,
// typed right, logs in.
TEST_F(LoginGraph, EachMistypedPasswordCountsOnceAtTheBroker) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(LogIn("wrong"));
        const long failed = loginId;
        ASSERT_TRUE(Wait([&] { return factory->FindInstance(failed) == nullptr; }));
        // Both fronts are connected when the next attempt starts.
        ASSERT_TRUE(Wait([&] { return Core().GetGateway()->IsMdConnected(); }));
        Platform::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(LogIn("123456")) << "the broker paused the investor's log-ins after two mistakes";
}

// The market-data front checks a password as slowly as the trading front: the refusal of
// a first attempt's market-data login can come after the trader started a second one.
// Here the gateway sends a market-data login for the failed first attempt, with its
// wrong log-in, just before the second attempt starts; its refusal reaches the terminal
// while the second attempt is under way (before its success, or after it while the
// attempt waits for the day's statement to be answered). It must not end the second
// attempt. (The first attempt names a user code the broker does not know: its failures
// would make the broker pause that name's log-ins, not the second attempt's.)
TEST_F(LoginGraph, ALateRefusalOfAnEarlierAttemptDoesNotEndTheNextOne) {
    EXPECT_FALSE(LogIn("wrong", "000009"));
    const long first = loginId;
    ASSERT_TRUE(Wait([&] { return factory->FindInstance(first) == nullptr; }));
    windows.Listen(CTopic(Item("CThostApiGatewayError", "MdOnRspUserLogin")));
    // The first attempt may have ended on the trading front's refusal before the
    // market-data front was connected: the login below goes out once it is.
    ASSERT_TRUE(Wait([&] { return Core().GetGateway()->IsMdConnected(); })) << "the market-data front never connected";

    Dispatcher::CDispatcherAgentWindow earlier("EarlierAttempt");
    earlier.Send(Dispatcher::set_of(Item("CThostApiGateway", "ReqMdUserLogin"), Item("TID", "", static_cast<int>(first))));
    StartLogIn("123456");
    ASSERT_NE(loginId, first);
    ASSERT_TRUE(Wait([&] { return Count("LoginSuccess") + Count("LoginFailed") > 0; }, 30));
    // The first attempt's refusal comes (before the second attempt's success, or after it
    // while the second attempt still waits for the statement to be answered), and what it
    // set off has been delivered once a message posted after it comes back.
    const auto refusedFirst = [&] {
        for (const auto& got : windows.got)
            if (got.topic.items().count(Item("CThostApiGatewayError", "MdOnRspUserLogin")) && got.topic.GetTID() == first)
                return true;
        return false;
    };
    ASSERT_TRUE(Wait(refusedFirst)) << "the first attempt's market-data login was never refused";
    ASSERT_NE(factory->FindInstance(loginId), nullptr);
    windows.Listen(CTopic(Item("LoginGraphTest", "Marker")));
    earlier.Post(CTopic(Item("LoginGraphTest", "Marker")));
    ASSERT_TRUE(Wait([&] { return Count("Marker") == 1; }));
    EXPECT_EQ(Count("LoginFailed"), 0);
    EXPECT_EQ(Count("LoginSuccess"), 1);
    EXPECT_TRUE(Core().IsAllInited());
}

// A login the broker refuses after the trading login (the day's statement cannot be
// served) leaves no session behind: once the statement is mended, the next login in the
// same terminal goes through instead of being refused as a second login of that session.
TEST_F(LoginGraph, AfterALoginRefusedForADamagedStatementTheNextOneLogsIn) {
    broker->Stop();
    VxTest::TempDir data;
    Sim::BrokerOptions options = VxTest::MorningBrokerOptions();
    options.core.dataDir = data.path.string();
    broker = VxTest::StartMorningBroker(std::move(options));
    ASSERT_TRUE(broker);
    const std::string statement = data / "9999/000001/20231229.statement";
    std::string good;
    ASSERT_TRUE(Platform::ReadWholeFile(statement, good));
    ASSERT_TRUE(Platform::WriteFileAtomic(statement, good.substr(0, good.size() - 1)));

    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(LogIn("123456"));
        const CVxTypeMsg* refusal = nullptr;
        for (const auto& got : windows.got)
            if (got.topic.items().count(Item("GUI_Message", "LoginFailed"))) refusal = got.param.get<CVxTypeMsg>();
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->text, "CTP:结算单文件缺失或已损坏，无法提供") << "attempt " << attempt;
        EXPECT_TRUE(Wait([&] { return factory->FindInstance(loginId) == nullptr; }));
    }
    ASSERT_TRUE(Platform::WriteFileAtomic(statement, good));
    ASSERT_TRUE(LogIn("123456")) << "the mended statement did not let the next login in";
    ConfirmStatement();
    EXPECT_TRUE(Core().IsAllInited());
}

TEST_F(LoginGraph, ASecondLoginOnTheSameDaySeesTheSamePositions) {
    ASSERT_TRUE(LogIn("123456"));
    ConfirmStatement();
    // Open two lots, close one of them today.
    CVxOrderUniqueID id = Core().NewGroupOrderID();
    CThostApiGateway& gateway = *Core().GetGateway();
    gateway.ReqOrderInsertOrAction(CTopic(), Order(id, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3801, 2));
    ASSERT_TRUE(Wait([&] { return Core().Trades().size() == 1; }));
    Core().NextOrderIDInGroup(id);
    gateway.ReqOrderInsertOrAction(CTopic(), Order(id, CVxEnumDirection::Sell, CVxEnumOffsetFlag::CloseToday, 3799, 1));
    ASSERT_TRUE(Wait([&] { return Core().Trades().size() == 2; }));
    const std::string first = Picture();
    EXPECT_NE(first.find("rb2405 1 1 today 1"), std::string::npos) << first;

    // The terminal closes and starts again.
    factory->DestroyInstance(loginId);
    CVxCore::Shutdown();
    CVxCore::CreateInstance(nullptr, "");
    ASSERT_TRUE(LogIn("123456"));
    EXPECT_EQ(Core().Trades().size(), 2u);
    EXPECT_EQ(Picture(), first);
    // The statement was confirmed in the first run: not shown again.
    EXPECT_TRUE(Wait([&] { return factory->FindInstance(loginId) == nullptr; }));
    EXPECT_EQ(Count("Show"), 1);
}

TEST_F(LoginGraph, DroppedFrontsLogInAgainOnceReconnected) {
    ASSERT_TRUE(LogIn("123456"));
    ConfirmStatement();
    for (const char* event : {"FrontDisconnected", "TradeLoginSuccess", "MdFrontDisconnected", "MdLoginSuccess"})
        windows.Listen(CTopic(Item("GUI_Message", event)));
    windows.got.clear();

    broker->DropTradeSessions();
    ASSERT_TRUE(Wait([&] { return Count("FrontDisconnected") == 1; }));
    EXPECT_FALSE(Core().GetGateway()->IsTradeLoggedIn());
    ASSERT_TRUE(Wait([&] { return Count("TradeLoginSuccess") == 1; }, 30));
    EXPECT_TRUE(Core().GetGateway()->IsTradeLoggedIn());

    broker->DropMdSessions();
    ASSERT_TRUE(Wait([&] { return Count("MdFrontDisconnected") == 1 && Count("MdLoginSuccess") == 1; }, 30));
    // The instances made for the events ended themselves.
    EXPECT_TRUE(Wait([&] { return factory->InstanceCount() == 1; }));  // the rate processor stays
}

// Refused, the statement leaves the trader at the trading screen told that orders wait
// for it; the broker refuses them with its own text, and the next log-in shows the
// statement again.
TEST_F(LoginGraph, ARefusedStatementIsShownAgainAtTheNextLoginAndOrdersWaitForIt) {
    windows.Listen(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)));
    ASSERT_TRUE(LogIn("123456"));
    AnswerStatement("ClickedCancel");
    std::string told;
    for (const auto& got : windows.got)
        if (const auto* m = got.param.get<CVxTypeMsg>()) told = m->text;
    EXPECT_NE(told.find("结算单未确认"), std::string::npos) << told;
    EXPECT_EQ(Count("OnRspSettlementInfoConfirm"), 0);

    CThostApiGateway& gateway = *Core().GetGateway();
    const CVxOrderUniqueID refused = Core().NewGroupOrderID();
    gateway.ReqOrderInsertOrAction(CTopic(), Order(refused, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3801, 1));
    ASSERT_TRUE(Wait([&] { return Core().FindOrder(refused) && Core().FindOrder(refused)->IsFailed(); }));
    EXPECT_EQ(Core().FindOrder(refused)->StatusMsg.text, "CTP:结算结果未确认");

    // The fronts drop; the log-in after them shows the statement again.
    windows.Listen(CTopic(Item("GUI_Message", "TradeLoginSuccess")));
    windows.got.clear();
    broker->DropTradeSessions();
    ASSERT_TRUE(Wait([&] { return Shown("GUI_DialogSettlementInfo") == 1; }, 30));
    EXPECT_EQ(Count("TradeLoginSuccess"), 0) << "on line before the statement was answered";
    Dispatcher::CDispatcherAgentWindow dialog("CDialogSettlementInfo");
    dialog.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
    ASSERT_TRUE(Wait([&] { return Count("OnRspSettlementInfoConfirm") == 1 && Count("TradeLoginSuccess") == 1; }));
    gateway.ReqOrderInsertOrAction(CTopic(), Order(Core().NewGroupOrderID(), CVxEnumDirection::Buy,
                                                   CVxEnumOffsetFlag::Open, 3801, 1));
    EXPECT_TRUE(Wait([&] { return Core().Trades().size() == 1; }));
}

// Counters change the trading day in the evening while the terminal stays logged in: the
// re-login after the fronts come back loads the new day as a first log-in does, shows
// the previous day's statement, and keeps nothing of the old day as today's.
TEST_F(LoginGraph, ATradingDayRolledWhileLoggedInIsLoadedAgain) {
    ASSERT_TRUE(LogIn("123456"));
    ConfirmStatement();
    CThostApiGateway& gateway = *Core().GetGateway();
    gateway.ReqOrderInsertOrAction(CTopic(), Order(Core().NewGroupOrderID(), CVxEnumDirection::Buy,
                                                   CVxEnumOffsetFlag::Open, 3801, 2));
    ASSERT_TRUE(Wait([&] { return Core().Trades().size() == 1; }));
    const std::string oldTradeID = Core().Trades().begin()->second.TradeID.ToString();
    for (const char* event : {"TradeLoginSuccess", "FrontDisconnected"})
        windows.Listen(CTopic(Item("GUI_Message", event)));
    windows.got.clear();

    broker->RollToNextDay();
    ASSERT_TRUE(Wait([&] { return Shown("GUI_DialogSettlementInfo") == 1; }, 30)) << "no statement of the day before";
    EXPECT_EQ(Core().GetTradingDay().Format("%Y%m%d"), "20240103");
    EXPECT_TRUE(Core().IsAllInited());
    EXPECT_TRUE(Core().Trades().empty()) << "the old day's trades are not today's";
    const auto* statement = windows.got.back().param.get<CVxTypeSettlementInfo>();
    ASSERT_NE(statement, nullptr);
    EXPECT_NE(statement->find("20240102"), std::string::npos);
    EXPECT_EQ(Count("TradeLoginSuccess"), 0);
    Dispatcher::CDispatcherAgentWindow dialog("CDialogSettlementInfo");
    dialog.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
    ASSERT_TRUE(Wait([&] { return Count("TradeLoginSuccess") == 1; }));

    const std::string picture = Picture();
    EXPECT_NE(picture.find("rb2405 1 2 today 0"), std::string::npos) << picture;
    EXPECT_NE(picture.find("commission 0"), std::string::npos) << picture;
    // The new day numbers its trades from the start again: the same id is a new trade.
    gateway.ReqOrderInsertOrAction(CTopic(), Order(Core().NewGroupOrderID(), CVxEnumDirection::Buy,
                                                   CVxEnumOffsetFlag::Open, 3801, 1));
    ASSERT_TRUE(Wait([&] { return Core().Trades().size() == 1; }));
    EXPECT_EQ(Core().Trades().begin()->second.TradeID.ToString(), oldTradeID);
    EXPECT_NE(Picture().find("rb2405 1 3 today 1"), std::string::npos) << Picture();
}

TEST_F(LoginGraph, ABrokersGeneralErrorEndsItsQueryAtOnceWithItsText) {
    ASSERT_TRUE(LogIn("123456"));
    ConfirmStatement();
    windows.Listen(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)));
    Sim::Testing::BrokerFaults faults(*broker);
    Sim::Testing::RequestFault busy;
    busy.errorText = "CTP:查询未就绪,请稍后重试";
    faults.InjectRequestFault(TradeApi::Wire::Msg::ReqQryTradingAccount, busy);
    windows.got.clear();
    // Only the broker's answer can end the query now.
    CApiRequestNode::SetTimeoutSeconds(3600);
    CVxNode* query = factory->CreateAndCall("USER_FUNCTION", "QryAccount", CVxParam(), CTopic(), "", nullptr);
    ASSERT_NE(query, nullptr);
    const CVxTypeMsg* shown = nullptr;
    ASSERT_TRUE(Wait([&] {
        for (const auto& got : windows.got)
            if ((shown = got.param.get<CVxTypeMsg>())) return true;
        return false;
    }));
    EXPECT_EQ(shown->text, "CTP:查询未就绪,请稍后重试");
    EXPECT_EQ(shown->code, 90);
}

TEST_F(LoginGraph, UserFunctionsChangePasswordsAndQueryAccountAndStatements) {
    ASSERT_TRUE(LogIn("123456"));
    ConfirmStatement();
    for (const Item& item : {Item("GUI_MESSAGEBOX", "ShowMsg", 2), Item("GUI_TextBox", "ShowAccount"),
                             Item("GUI_DialogQrySettlementInfo", "Show")})
        windows.Listen(CTopic(item));
    auto messages = [&] {
        std::vector<std::string> texts;
        for (const auto& got : windows.got)
            if (const auto* m = got.param.get<CVxTypeMsg>()) texts.push_back(m->title + ":" + m->text);
        return texts;
    };
    auto call = [&](const char* pin, const CVxParam& param) {
        windows.got.clear();
        CVxNode* instance = factory->CreateAndCall("USER_FUNCTION", pin, param, CTopic(), "", nullptr);
        EXPECT_NE(instance, nullptr);
        return instance ? instance->GetId() : 0L;
    };
    const auto passwords = [](const char* oldPassword, const char* newPassword) {
        return CVxParam(boost::make_tuple(CVxTypePassword(oldPassword), CVxTypePassword(newPassword)));
    };

    long id = call("ReqChangePassword", passwords("123456", "654321"));
    ASSERT_TRUE(Wait([&] { return !messages().empty() && !factory->FindInstance(id); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"信息:交易密码修改成功"});
    id = call("ReqChangePassword", passwords("123456", "111111"));
    ASSERT_TRUE(Wait([&] { return !messages().empty() && !factory->FindInstance(id); }));
    EXPECT_EQ(messages(), std::vector<std::string>{":CTP:原口令不匹配"});
    id = call("ReqChangeAccountPassword", passwords("123456", "222222"));
    ASSERT_TRUE(Wait([&] { return !messages().empty() && !factory->FindInstance(id); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"信息:资金密码修改成功"});

    id = call("QryAccount", CVxParam());
    ASSERT_TRUE(Wait([&] { return Count("ShowAccount") == 1 && !factory->FindInstance(id); }));
    EXPECT_DOUBLE_EQ(windows.got.back().param.get<CVxStructAccount>()->PreBalance.value, 1000000);

    // A statement is answered to the dialog under the instance's id.
    windows.got.clear();
    CVxNode* query = factory->CreateInstance(0, "USER_FUNCTION", "", nullptr);
    ASSERT_NE(query, nullptr);
    id = query->GetId();
    query->GetInPin("QrySettlementInfo")->Call(CTopic(), CVxParam(CVxTypeDate(broker->TradingDay())));
    ASSERT_TRUE(Wait([&] { return !windows.got.empty() && !factory->FindInstance(id); }));
    ASSERT_EQ(Count("Show"), 1) << (messages().empty() ? "" : messages()[0]);
    EXPECT_EQ(windows.got[0].topic.GetTID(), id);
    EXPECT_NE(windows.got[0].param.get<CVxTypeSettlementInfo>(), nullptr);
}

TEST_F(LoginGraph, StatementQueriesWithTheBrokerGoneAreEachAnsweredOnceWithTheFailure) {
    ASSERT_TRUE(LogIn("123456"));
    ConfirmStatement();
    for (const Item& item : {Item("GUI_Message", "FrontDisconnected"), Item("GUI_MESSAGEBOX", "ShowMsg", 2),
                             Item("GUI_DialogQrySettlementInfo", "Show")})
        windows.Listen(CTopic(item));
    broker->Stop();
    ASSERT_TRUE(Wait([&] { return Count("FrontDisconnected") >= 1; }));
    windows.got.clear();

    // A week of days asked for as the report asks: one instance a day.
    std::vector<long> ids;
    for (int day = 1; day <= 7; ++day) {
        CVxNode* query = factory->CreateInstance(0, "USER_FUNCTION", "", nullptr);
        ASSERT_NE(query, nullptr);
        ids.push_back(query->GetId());
        query->GetInPin("QrySettlementInfo")->Call(CTopic(), CVxParam(CVxTypeDate("2024010" + std::to_string(day))));
    }
    ASSERT_TRUE(Wait([&] { return Count("Show") == 7; }));
    Pump();
    std::set<long> answered;
    for (const auto& got : windows.got) {
        if (!got.topic.items().count(Item("GUI_DialogQrySettlementInfo", "Show"))) continue;
        answered.insert(got.topic.GetTID());
        const auto* failure = got.param.get<CVxTypeMsg>();
        ASSERT_NE(failure, nullptr);
        EXPECT_GT(failure->code, 0);
        EXPECT_FALSE(failure->text.empty());
    }
    EXPECT_EQ(answered, std::set<long>(ids.begin(), ids.end()));  // each instance once
    EXPECT_EQ(Count("ShowMsg"), 0);                                 // and no message box
    for (long id : ids) EXPECT_EQ(factory->FindInstance(id), nullptr);
}

// vxlogin prints the account's money only once the rates it needs are in: the available
// funds it shows are the broker's own, margin and commission of a position and of a
// resting order included.
TEST_F(LoginGraph, TheHeadlessLoginPrintsTheAvailableFundsTheBrokerHolds) {
    ASSERT_TRUE(LogIn("123456"));
    ConfirmStatement();
    CVxOrderUniqueID id = Core().NewGroupOrderID();
    CThostApiGateway& gateway = *Core().GetGateway();
    gateway.ReqOrderInsertOrAction(CTopic(), Order(id, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3801, 3));
    ASSERT_TRUE(Wait([&] { return Core().Trades().size() == 1; }));
    Core().NextOrderIDInGroup(id);
    gateway.ReqOrderInsertOrAction(CTopic(), Order(id, CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3700, 2));
    ASSERT_TRUE(Wait([&] { return Core().Orders().size() == 2; }));
    double available = 0;
    broker->Run([&](Sim::BrokerCore& core) {
        Sim::Account* account = core.FindAccount("000001");
        available = account->Funds(core.GetUniverse(), core.GetMarket()).available;
    });
    ASSERT_LT(available, 999000) << "the broker holds margin for the lots and the order";

    const std::string command = std::string(VX_LOGIN_PROGRAM) + " --front " + broker->TradeFront() + " --md-front " +
                                broker->MdFront() + " --timeout 60 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << out;
    EXPECT_NE(out.find("可用资金 " + CVxTypeMoney(available).ToString() + "）\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("初步"), std::string::npos) << out;
}

namespace {

// What a command printed, standard output and error, and its exit status.
std::string CommandOutput(const std::string& command, int& status) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

}  // namespace

// The headless login's own broker reads the calendar shipped beside the program, as a
// broker started there does: it never says it does not know the holidays of a year the
// shipped calendar holds.
TEST(HeadlessLogin, ItsOwnBrokerUsesTheShippedCalendar) {
    Calendar::TradingCalendar shipped;
    std::string error;
    ASSERT_TRUE(shipped.Load(VX_SOURCE_DIR "/resources/config/TradingCalendar.xml", error)) << error;
    int status = -1;
    const std::string out = CommandOutput(std::string(VX_LOGIN_PROGRAM) + " --sim --timeout 60", status);
    EXPECT_EQ(status, 0) << out;
    const std::string told = "does not know the holidays of ";
    for (std::size_t at = out.find(told); at != std::string::npos; at = out.find(told, at + 1)) {
        const int year = std::atoi(out.c_str() + at + told.size());
        const std::vector<int> years = shipped.Years();
        EXPECT_EQ(std::count(years.begin(), years.end(), year), 0) << out;
    }
}

namespace {

// The exit status of a shell command, its output read to the end.
int StatusOf(const std::string& command, std::string& out) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// vxlogin reads the password from the first line of a file, or of its standard input for
// "-" (a wrong one fails the login: it is the one used); a file it cannot read stops it.
TEST_F(LoginGraph, TheHeadlessLoginReadsItsPasswordFromAFileOrStandardInput) {
    VxTest::TempDir dir;
    for (const auto& [name, text] : {std::pair{"right", "123456\n"}, std::pair{"wrong", "654321\n"}})
        ASSERT_TRUE(Platform::WriteFileAtomic(dir / name, text));
    const std::string login = std::string(VX_LOGIN_PROGRAM) + " --front " + broker->TradeFront() + " --md-front " +
                              broker->MdFront() + " --timeout 60";
    struct Case {
        const char* what;
        std::string command;
        int status;
    } cases[] = {
        {"the right password in a file", login + " --password-file " + (dir / "right"), 0},
        {"a wrong one in a file", login + " --password-file " + (dir / "wrong"), 1},
        {"a wrong one on standard input", "printf '654321\\n' | " + login + " --password-file -", 1},
        {"the right one on standard input, no line end", "printf '123456' | " + login + " --password-file -", 0},
        {"a file that is missing", login + " --password-file " + (dir / "none"), 2},
    };
    for (const Case& k : cases) {
        std::string out;
        EXPECT_EQ(StatusOf(k.command, out), k.status) << k.what << "\n" << out;
    }
}

// vxlogin reads the one-time password as it reads the password: from the first line of a
// file, of its standard input for "-" (after the password's line when both come from it),
// from VX_ONE_TIME_PASSWORD, or from the command line; the one read is the one used.
TEST_F(LoginGraph, TheHeadlessLoginReadsItsOneTimePasswordAsItReadsThePassword) {
    Sim::BrokerOptions options = VxTest::MorningBrokerOptions();
    Sim::InvestorConfig investor;
    investor.id = "000002";
    investor.password = investor.fundPassword = "888888";
    investor.oneTimePassword = "246810";
    options.config.investors.push_back(investor);
    broker->Stop();
    broker = VxTest::StartMorningBroker(options);
    ASSERT_TRUE(broker);
    VxTest::TempDir dir;
    for (const auto& [name, text] : {std::pair{"password", "888888\n"}, std::pair{"right", "246810\n"},
                                     std::pair{"wrong", "135790\n"}}) {
        ASSERT_TRUE(Platform::WriteFileAtomic(dir / name, text));
        ASSERT_EQ(::chmod((dir / name).c_str(), 0600), 0);
    }
    const std::string login = std::string(VX_LOGIN_PROGRAM) + " --front " + broker->TradeFront() + " --md-front " +
                              broker->MdFront() + " --timeout 60 --user 000002";
    const std::string password = " --password-file " + (dir / "password");
    // A wrong one-time password is never tried twice in a row: the broker would pause them.
    struct Case {
        const char* what;
        std::string command;
        int status;
    } cases[] = {
        {"the right one in a file", login + password + " --one-time-password-file " + (dir / "right"), 0},
        {"a wrong one in a file", login + password + " --one-time-password-file " + (dir / "wrong"), 1},
        {"the right one on standard input", "printf '246810\\n' | " + login + password + " --one-time-password-file -",
         0},
        {"none", login + password, 1},
        {"both on standard input, the password first",
         "printf '888888\\n246810\\n' | " + login + " --password-file - --one-time-password-file -", 0},
        {"a wrong one in the environment", "VX_ONE_TIME_PASSWORD=135790 " + login + password, 1},
        {"the right one in the environment", "VX_ONE_TIME_PASSWORD=246810 " + login + password, 0},
        {"the right one on the command line", login + password + " --one-time-password 246810", 0},
        {"a file that is missing", login + password + " --one-time-password-file " + (dir / "none"), 2},
    };
    for (const Case& k : cases) {
        std::string out;
        EXPECT_EQ(StatusOf(k.command, out), k.status) << k.what << "\n" << out;
    }
}

// The secrets given on vxlogin's command line, the password and the one-time password,
// are gone from what every user's ps shows of the command once it runs, and so are their
// lengths: no argument is left blank in their place.
TEST_F(LoginGraph, TheHeadlessLoginHidesTheSecretsGivenOnItsCommandLine) {
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(output[1], 1);
        ::dup2(output[1], 2);
        // A front nobody serves: it goes on trying until its time-out.
        ::execl(VX_LOGIN_PROGRAM, VX_LOGIN_PROGRAM, "--front", "tcp://127.0.0.1:1", "--one-time-password",
                "ps-must-not-see-either", "--md-front", "tcp://127.0.0.1:1", "--password", "ps-must-not-see",
                "--timeout", "20", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(output[1]);
    // Its first line: it runs past reading its options.
    std::string said;
    for (char c = 0; ::read(output[0], &c, 1) == 1 && c != '\n';) said += c;
    std::string commandLine;
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        commandLine.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(output[0]);
    EXPECT_FALSE(said.empty()) << "it said nothing";
    EXPECT_EQ(said.find("无法不带密码重新运行"), std::string::npos) << said;
    EXPECT_EQ(commandLine.find("ps-must-not-see"), std::string::npos) << commandLine;
    std::vector<std::string> args;
    for (std::size_t at = 0; at < commandLine.size();) {
        const std::size_t end = std::min(commandLine.find('\0', at), commandLine.size());
        args.push_back(commandLine.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(args.size(), 11u) << "what ps shows has another number of arguments: " << commandLine;
    EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.begin() + 4),
              (std::vector<std::string>{"--front", "tcp://127.0.0.1:1", "--one-time-password-file"}));
    EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.begin() + 8),
              (std::vector<std::string>{"--md-front", "tcp://127.0.0.1:1", "--password-file"}));
    for (const std::size_t pipe : {4u, 8u}) EXPECT_EQ(args[pipe].rfind("/dev/fd/", 0), 0u) << args[pipe];
    EXPECT_NE(args[4], args[8]) << "each secret has a pipe of its own";
    EXPECT_EQ(std::vector<std::string>(args.begin() + 9, args.end()), (std::vector<std::string>{"--timeout", "20"}));
}

// A password file that others may read is read, and warned of on standard error with
// its name and mode, as ssh warns of a private key's; one only its owner may read is not.
TEST_F(LoginGraph, TheHeadlessLoginWarnsOfAPasswordFileOthersMayRead) {
    VxTest::TempDir dir;
    const std::string file = dir / "password";
    ASSERT_TRUE(Platform::WriteFileAtomic(file, "123456\n"));
    const std::string login = std::string(VX_LOGIN_PROGRAM) + " --front " + broker->TradeFront() + " --md-front " +
                              broker->MdFront() + " --timeout 60 --password-file " + file;
    for (const mode_t mode : {0644, 0640, 0604, 0600, 0400}) {
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        std::string out;
        EXPECT_EQ(StatusOf(login, out), 0) << out;
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
        const bool open = (mode & 077) != 0;
        const std::string warning = "vxlogin: 警告: 密码文件 " + file + " 的权限为 " + octal;
        EXPECT_EQ(out.find(warning) != std::string::npos, open) << octal << "\n" << out;
        if (open) {
            EXPECT_NE(out.find("chmod 600 " + file), std::string::npos) << out;
        }
    }
}
