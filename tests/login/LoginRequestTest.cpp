// The login request: the server choice over the broker list, the front addresses with
// and without the proxy, the chosen group and its time-out, the payload of the graph's
// in-pin, the broker's rules handed to the trading core, and the graph instance that
// replaces the previous one.
#include <gtest/gtest.h>

#include <boost/tuple/tuple.hpp>

#include <filesystem>

#include "ScopedEnv.h"
#include "ProgramFolder.h"
#include "TempDir.h"
#include "VxTestNodes.h"
#include "core/VxCore.h"
#include "datatype/VxTypes.h"
#include "login/LoginRequest.h"
#include "platform/AtomicFile.h"
#include "settings/Folders.h"
#include "tradeapi/FrontAddress.h"
#include "vxnodes/NodesUserAction.h"
#include "vxnodes/VxNodeManager.h"

using namespace VxDataType;

namespace {

using LoginTuple = boost::tuple<std::vector<std::string>, std::vector<std::string>, CVxTypeBrokerID, CVxTypeUserID,
                                CVxTypePassword, CVxTypePassword>;

BrokerConfig Broker(const std::string& name, int hide, std::vector<std::string> groups) {
    BrokerConfig broker;
    broker.BrokerName = name;
    broker.BrokerID = name == "甲" ? "0001" : "0002";
    broker.Hide = hide;
    for (const std::string& group : groups) {
        ServerConfig server;
        server.Name = group;
        broker.Servers.push_back(server);
    }
    return broker;
}

std::vector<BrokerConfig> TwoBrokers() { return {Broker("甲", 0, {"一区", "二区"}), Broker("乙", 1, {"主站"})}; }

ProxySettings Proxy() {
    ProxySettings proxy;
    proxy.use = true;
    proxy.protocol = "socks5";
    proxy.host = "10.1.1.1";
    proxy.port = "1080";
    proxy.user = "trader@desk";
    proxy.password = "p:a/ss@1%";
    return proxy;
}

}  // namespace

TEST(LoginRequest, ServerChoiceListsEveryGroupThenTheConfigurationEntry) {
    EXPECT_EQ(ServerChoiceTexts(TwoBrokers()),
              (std::vector<std::string>{"甲-一区", "甲-二区", "主站", "代理及服务器配置..."}));
    EXPECT_EQ(ServerChoiceTexts({}), std::vector<std::string>{"代理及服务器配置..."});
}

TEST(LoginRequest, DirectFrontsGetTheirSchemeBack) {
    std::vector<BrokerConfig> brokers = TwoBrokers();
    brokers[0].Servers[0].Trading = {"udp://10.0.0.1:1", "TCP://10.0.0.2:2", "10.0.0.3:3", "x tcp://y:4"};
    brokers[0].Servers[0].MarketData = {"tcp://10.0.0.1:5", "UDP://10.0.0.2:6", "10.0.0.3:7"};
    StripFrontSchemes(brokers);
    EXPECT_EQ(brokers[0].Servers[0].Trading, (std::vector<std::string>{"10.0.0.1:1", "10.0.0.2:2", "10.0.0.3:3", "x y:4"}));

    LoginRequest request;
    ASSERT_TRUE(BuildLoginRequest(brokers, 0, ProxySettings(), request));
    EXPECT_EQ(request.broker, &brokers[0]);
    EXPECT_EQ(request.tradingFronts, (std::vector<std::string>{"tcp://10.0.0.1:1", "tcp://10.0.0.2:2",
                                                               "tcp://10.0.0.3:3", "tcp://x y:4"}));
    EXPECT_EQ(request.marketDataFronts,
              (std::vector<std::string>{"tcp://10.0.0.1:5", "UDP://10.0.0.2:6", "tcp://10.0.0.3:7"}));
}

TEST(LoginRequest, ProxyFrontsCarryTheCredentialsEncoded) {
    const ProxySettings proxy = Proxy();
    const std::string trading = MakeTradingFront("10.0.0.1:41205", proxy);
    EXPECT_EQ(trading, "socks5://10.0.0.1:41205/trader%40desk:p%3Aa%2Fss%401%25@10.1.1.1:1080");
    EXPECT_EQ(MakeMarketDataFront("udp://10.0.0.1:41213", proxy),
              "socks5://udp://10.0.0.1:41213/trader%40desk:p%3Aa%2Fss%401%25@10.1.1.1:1080");

    // The trading API reads back the front, the proxy and the credentials as typed.
    const auto parsed = TradeApi::ParseFrontAddress(trading);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->host, "10.0.0.1");
    EXPECT_EQ(parsed->port, "41205");
    EXPECT_EQ(parsed->proxyHost, "10.1.1.1");
    EXPECT_EQ(parsed->proxyUser, "trader@desk");
    EXPECT_EQ(parsed->proxyPassword, "p:a/ss@1%");
    EXPECT_EQ(parsed->Describe().find("p:a/ss"), std::string::npos);
}

TEST(LoginRequest, GroupIsCountedOverAllBrokers) {
    std::vector<BrokerConfig> brokers = TwoBrokers();
    brokers[1].Servers[0].Trading = {"a:1", "b:2", "c:3"};
    LoginRequest request;
    ASSERT_TRUE(BuildLoginRequest(brokers, 2, ProxySettings(), request));
    EXPECT_EQ(request.broker->BrokerName, "乙");
    EXPECT_EQ(request.timeoutSeconds, 60.0) << "20 seconds per trading front";
    ASSERT_TRUE(BuildLoginRequest(brokers, 1, ProxySettings(), request));
    EXPECT_EQ(request.broker->BrokerName, "甲");
    EXPECT_EQ(request.timeoutSeconds, 0.0) << "no trading front";

    for (int index : {3, -1, 99}) EXPECT_FALSE(BuildLoginRequest(brokers, index, ProxySettings(), request)) << index;
    EXPECT_FALSE(BuildLoginRequest({}, 0, ProxySettings(), request));
}

TEST(LoginRequest, PayloadHoldsFrontsAndCredentialsInOrder) {
    std::vector<BrokerConfig> brokers = TwoBrokers();
    brokers[0].BrokerID = "123456789012";
    brokers[0].Servers[0].Trading = {"a:1"};
    brokers[0].Servers[0].MarketData = {"b:2"};
    LoginRequest request;
    ASSERT_TRUE(BuildLoginRequest(brokers, 0, ProxySettings(), request));
    const CVxParam payload = MakeLoginPayload(request, "000001", "secret", "");
    const LoginTuple* login = payload.get<LoginTuple>();
    ASSERT_NE(login, nullptr) << "the in-pin's six-element tuple";
    EXPECT_EQ(login->get<0>(), std::vector<std::string>{"tcp://a:1"});
    EXPECT_EQ(login->get<1>(), std::vector<std::string>{"tcp://b:2"});
    EXPECT_EQ(login->get<2>().ToString(), "1234567890") << "at most ten characters";
    EXPECT_EQ(login->get<3>().ToString(), "000001");
    EXPECT_EQ(login->get<4>().ToString(), "secret");
    EXPECT_TRUE(login->get<5>().IsEmpty());
}

TEST(LoginRequest, BrokerRulesReachTheCore) {
    CVxCore& core = CVxCore::CreateInstance(nullptr, "");
    BrokerConfig broker;
    broker.FloatProfitAlgorithm = CVxEnumFloatProfitAlgorithm::Neither;
    broker.MarginAlgorithm = CVxEnumMarginAlgorithm::LastPrice;
    broker.IsDiscountCZCE = 3;
    broker.IsOldRiskAlg = 2;
    ApplyBrokerRules(broker, core);
    EXPECT_EQ(core.GetFloatProfitAlgorithm().code, '4');
    EXPECT_EQ(core.GetMarginAlgorithm().code, '2');
    EXPECT_EQ(core.GetDiscountCZCE(), 3);
    EXPECT_TRUE(OldRiskAlgFlag);
    broker.IsOldRiskAlg = 0;
    ApplyBrokerRules(broker, core);
    EXPECT_FALSE(OldRiskAlgFlag);
    CVxCore::Shutdown();
}

TEST(LoginRequest, EachLoginGraphReplacesTheLastOne) {
    CVxNodeManager nodes;
    EXPECT_EQ(StartLoginGraph(nodes, 0, CVxParam(1)), 0) << "no login graph known";
    nodes.RegisterSample(TEST_LoginProcess::Prototype());
    LoginCalls().clear();

    const long first = StartLoginGraph(nodes, 0, CVxParam(std::string("first")));
    ASSERT_NE(first, 0);
    EXPECT_NE(nodes.FindInstance(first), nullptr);
    const long second = StartLoginGraph(nodes, first, CVxParam(std::string("second")));
    EXPECT_NE(second, first);
    EXPECT_EQ(nodes.FindInstance(first), nullptr) << "the earlier attempt is gone";
    EXPECT_EQ(nodes.InstanceCount(), 1u);
    EXPECT_NE(StartLoginGraph(nodes, 424242, CVxParam()), 0) << "an id that is gone already is no obstacle";

    ASSERT_EQ(LoginCalls().size(), 3u);
    EXPECT_EQ(LoginCalls()[1].instance, second);
    EXPECT_EQ(*LoginCalls()[1].payload.get<std::string>(), "second");
    Platform::PumpMessages();
}

namespace {

// Keeps what a node's output pins fire.
struct FiredPins : IVxNodeHook {
    bool OnOutPinFired(CVxNodeOutPin* pin, const CVxParam& param) override {
        fired.emplace_back(pin->GetName(), param);
        return IVxNodeHook::OnOutPinFired(pin, param);
    }
    std::vector<std::pair<std::string, CVxParam>> fired;
};

}  // namespace

// A log-in refused for its user code or password says what to check besides the broker's
// words, one refused while the failures before it pause the investor's logins that this is
// a pause of the server's and not for ever, naming no broker's own pauses (a real broker's
// are its own: the simulated broker's text says its pauses); other failures keep the
// broker's words alone.
TEST(LoginRequest, ARefusedLogInSaysWhatToCheck) {
    const VxDataType::CVxTypeMsg refused = LoginFailureMessage(VxDataType::CVxTypeMsg("CTP:不合法的登录", 3));
    EXPECT_EQ(refused.text, "CTP:不合法的登录\n请检查用户代码和交易密码是否输入正确，以及所选服务器是否是您开户的期货公司的服务器。");
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(LoginFailureMessage(VxDataType::CVxTypeMsg("CTP:连续登录失败次数超限", 75)).text,
              "CTP:连续登录失败次数超限\n这不是永久禁止：连续输错密码后，服务器暂停受理该账户的登录一段时间，时长由服务器决定。"
              "请核对交易密码，稍后再登录。");
    EXPECT_EQ(LoginFailureMessage(VxDataType::CVxTypeMsg("CTP:还没有登录", 6)).text, "CTP:还没有登录");
}

TEST(LoginRequest, PayloadFitsTheLoginGraphsFirstNode) {
    std::vector<BrokerConfig> brokers = TwoBrokers();
    brokers[0].Servers[0].Trading = {"a:1"};
    LoginRequest request;
    ASSERT_TRUE(BuildLoginRequest(brokers, 0, ProxySettings(), request));
    FiredPins hook;  // outlives the node it watches
    CVxNodeManager nodes;
    nodes.RegisterSample(LOGIN_StartLogin::Prototype());
    ASSERT_NE(nodes.CreateAndCall("LOGIN_StartLogin", "Login", MakeLoginPayload(request, "000001", "secret", "9"),
                                  Dispatcher::CTopic(), "", &hook),
              nullptr);
    ASSERT_EQ(hook.fired.size(), 2u) << "the library's node takes the payload as it is";
    EXPECT_EQ(hook.fired[0].first, "SetServer");
    const auto* server = hook.fired[0].second.get<boost::tuple<std::vector<std::string>, std::vector<std::string>>>();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->get<0>(), std::vector<std::string>{"tcp://a:1"});
    const auto* info =
        hook.fired[1].second.get<boost::tuple<CVxTypeBrokerID, CVxTypeUserID, CVxTypePassword, CVxTypePassword>>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->get<0>().ToString(), "0001");
    EXPECT_EQ(info->get<2>().ToString(), "secret");
    EXPECT_EQ(info->get<3>().ToString(), "9");
    Platform::PumpMessages();
}

// Servers on this machine that nobody answers: the trader is told in one line how to start
// the simulated broker that ships beside the program, with the data folder that keeps its
// accounts' days and the group's own address and ports, and only then.
TEST(LoginRequest, ServersOnThisMachineGetTheHintToStartTheSimulatedBroker) {
    const VxTest::TempDir program, data;
    const VxTest::ScopedEnv xdg("XDG_DATA_HOME", data.path.string());
    const VxTest::ChosenProgramFolder chosen(program.path.string());
    const std::string broker = program / "vxsimbroker";
    const std::string command = "本机的服务器没有运行：使用模拟柜台时，请先在终端中运行 " + broker + " --data " +
                                data / "vxsimbroker";
    struct Case {
        std::vector<std::string> fronts, mdFronts;
        std::string hint;  // what follows the command's data folder; "-" for no hint
    };
    const Case cases[] = {
        {{"tcp://127.0.0.1:41205"}, {"tcp://127.0.0.1:41213"}, ""},
        {{"tcp://localhost:41205", "tcp://127.0.0.2:41206"}, {}, ""},
        {{"tcp://127.0.0.1:42205"}, {"tcp://127.0.0.1:42213"}, " --trade-port 42205 --md-port 42213"},
        {{"tcp://127.0.0.1:41205"}, {"udp://127.0.0.1:42213"}, " --md-port 42213"},
        {{"tcp://127.0.0.2:41205"}, {"tcp://127.0.0.2:41213"}, " --listen 127.0.0.2"},
        {{"tcp://127.0.0.1:41205", "tcp://10.0.0.1:41205"}, {}, "-"},
        {{"tcp://10.0.0.1:41205"}, {}, "-"},
        {{"socks5://tcp://127.0.0.1:41205/u:p@10.0.0.9:1080"}, {}, "-"},
        {{}, {}, "-"},
    };
    ASSERT_TRUE(Platform::WriteFileAtomic(broker, "#!/bin/sh\n", nullptr, 0755));
    for (const Case& c : cases) {
        LoginRequest request;
        request.tradingFronts = c.fronts;
        request.marketDataFronts = c.mdFronts;
        EXPECT_EQ(LocalServerDownHint(request), c.hint == "-" ? std::string() : command + c.hint + "，再登录。")
            << ::testing::PrintToString(c.fronts);
    }
    // No simulated broker beside the program: nothing to advise.
    std::filesystem::remove(broker);
    LoginRequest local;
    local.tradingFronts = {"tcp://127.0.0.1:41205"};
    EXPECT_EQ(LocalServerDownHint(local), "");
}
