// A terminal's trading core, logged in by the shipped login graph to the simulated
// broker in-process (a manual clock on a Tuesday morning, its days kept in a folder of
// the test's own), with the order service that panels use: orders go through the
// service, the core and the gateway to the broker, and their returns and trades come
// back.
#pragma once

#include <unistd.h>

#include <boost/tuple/tuple.hpp>
#include <filesystem>

#include "MorningBroker.h"
#include "OrderFixture.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "sim/Broker.h"
#include "sim/ChinaTime.h"
#include "tradeapi/ClientOptions.h"
#include "vxnodes/NodeLibrary.h"
#include "vxnodes/VxNodeFactory.h"

namespace OrderTest {

class SimTerminal : public ::testing::Test {
protected:
    // The end-to-end tests send their orders in bursts: the client library's own flow
    // control (tested with the library) is off.
    static void SetUpTestSuite() {
        TradeApi::SetReconnectDelay(20);
        TradeApi::SetRequestLimits({0, 0});
    }

    void SetUp() override {
        CConfig& config = CConfig::GetInstance();
        saved_ = std::make_unique<CConfig>(false);
        saved_->CopyFrom(config);
        ResetSettings(config);
        config.m_DefualtCloseVolumeSelect = 2;
        Sim::BrokerOptions options = VxTest::MorningBrokerOptions();
        std::filesystem::remove_all(data_);
        options.core.dataDir = data_;
        options.config.investors[0].initialDeposit = firstDeposit;
        broker = VxTest::StartMorningBroker(std::move(options));
        ASSERT_TRUE(broker);
        CVxCore::Shutdown();
        CVxCore::CreateInstance(nullptr, "");
        factory = NewFactory();
        for (const char* name : {"LoginSuccess", "LoginFailed"}) Listen("GUI_Message", name);
        Listen("GUI_DialogSettlementInfo", "Show");
        Listen("CThostApiGateway", "OnRspSettlementInfoConfirm");
    }
    void TearDown() override {
        service.reset();
        factory.reset();
        CVxCore::Shutdown();
        broker->Stop();
        Platform::PumpMessages();
        CConfig::GetInstance().CopyFrom(*saved_);
        std::filesystem::remove_all(data_);
    }
    void Listen(const char* key, const char* value) {
        listener.Subscribe(CTopic(Item(key, value)), boost::function<void()>([this, value] { heard.push_back(value); }));
    }
    int Heard(const std::string& name) const { return static_cast<int>(std::count(heard.begin(), heard.end(), name)); }
    static bool Wait(const std::function<bool()>& done, int seconds = 20) {
        return Platform::PumpUntil(done, std::chrono::seconds(seconds));
    }
    // Logs in as the login dialog does and confirms the day's statement.
    void LogIn() {
        const auto login = boost::make_tuple(std::vector<std::string>{broker->TradeFront()},
                                             std::vector<std::string>{broker->MdFront()}, CVxTypeBrokerID("9999"),
                                             CVxTypeUserID("000001"), CVxTypePassword("123456"), CVxTypePassword(""));
        ASSERT_NE(nullptr, factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(login), CTopic(), "", nullptr));
        ASSERT_TRUE(Wait([&] { return Heard("LoginSuccess") + Heard("LoginFailed") > 0; }));
        ASSERT_EQ(1, Heard("LoginSuccess"));
        ASSERT_TRUE(Wait([&] { return Heard("Show") > 0; }));
        Dispatcher::CDispatcherAgentWindow dialog("CDialogSettlementInfo");
        dialog.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
        ASSERT_TRUE(Wait([&] { return Heard("OnRspSettlementInfoConfirm") == 1; }));
    }
    // The terminal started again (a new trading day, say): a fresh core logs in.
    void StartAgain() {
        service.reset();
        factory.reset();
        CVxCore::Shutdown();
        Platform::PumpMessages();
        heard.clear();
        CVxCore::CreateInstance(nullptr, "");
        factory = NewFactory();
        LogIn();
    }
    static std::unique_ptr<CVxNodeFactory> NewFactory() {
        return std::make_unique<CVxNodeFactory>(NodeLibraryPrototypes(), VX_SOURCE_DIR "/resources/NodeGraphs.xml");
    }
    double Held(int direction) {
        const CVxStructPosition* position =
            Core().FindPosition(CVxStructPosition::Key("rb2405", direction, '1', CVxEnumExchangeType::SHFE));
        return position ? position->Position.value : 0.0;
    }
    // No channel left but the one waiting for the next pack.
    bool ChannelsDone() { return service->ChannelFactory().Instances().size() == 1; }
    static CVxCore& Core() { return CVxCore::GetInstance(); }

    // The demo investor's first deposit; a fixture may set another before SetUp.
    double firstDeposit = 1000000;
    std::unique_ptr<Sim::Broker> broker;
    std::unique_ptr<CVxNodeFactory> factory;
    std::unique_ptr<ServiceUserOrderAction> service;
    Dispatcher::CDispatcherAgentWindow listener{"EndToEndListener"};
    std::vector<std::string> heard;

private:
    std::unique_ptr<CConfig> saved_;
    const std::string data_ = ::testing::TempDir() + "vxorderentry_broker_" + std::to_string(::getpid());
};

}  // namespace OrderTest
