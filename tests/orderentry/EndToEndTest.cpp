// Orders end to end: the shipped login graph logs the real trading core and gateway in
// to the simulated broker in-process; panel orders then go through the order service,
// their channels, the core and the gateway to the broker, and their returns and trades
// come back: an open, then an automatic close-today with the rest opened on the other
// side as a second leg sent once the first was accepted.
#include <boost/tuple/tuple.hpp>

#include "OrderFixture.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "sim/Broker.h"
#include "sim/ChinaTime.h"
#include "tradeapi/ClientOptions.h"
#include "vxnodes/NodeLibrary.h"
#include "vxnodes/VxNodeFactory.h"

namespace OrderTest {
namespace {

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TradeApi::SetReconnectDelay(20); }

    void SetUp() override {
        CConfig& config = CConfig::GetInstance();
        saved_ = std::make_unique<CConfig>(false);
        saved_->CopyFrom(config);
        ResetSettings(config);
        config.m_DefualtCloseVolumeSelect = 2;
        Sim::BrokerOptions options;
        options.manualClock = true;
        options.clockStart = Sim::FromChina(2024, 1, 2, 10, 0, 0);
        broker = std::make_unique<Sim::Broker>(std::move(options));
        std::string error;
        ASSERT_TRUE(broker->Start(error)) << error;
        ASSERT_TRUE(broker->SetQuote("rb2405", 3800, 3799, 10, 3801, 10));
        CVxCore::Shutdown();
        CVxCore::CreateInstance(nullptr, "");
        factory = std::make_unique<CVxNodeFactory>(NodeLibraryPrototypes(), VX_SOURCE_DIR "/resources/NodeGraphs.xml");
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
    double Held(int direction) {
        const CVxStructPosition* position =
            Core().FindPosition(CVxStructPosition::Key("rb2405", direction, '1', CVxEnumExchangeType::SHFE));
        return position ? position->Position.value : 0.0;
    }
    // No channel left but the one waiting for the next pack.
    bool ChannelsDone() { return service->ChannelFactory().Instances().size() == 1; }
    static CVxCore& Core() { return CVxCore::GetInstance(); }

    std::unique_ptr<Sim::Broker> broker;
    std::unique_ptr<CVxNodeFactory> factory;
    std::unique_ptr<ServiceUserOrderAction> service;
    Dispatcher::CDispatcherAgentWindow listener{"EndToEndListener"};
    std::vector<std::string> heard;

private:
    std::unique_ptr<CConfig> saved_;
};

TEST_F(EndToEnd, PanelOrdersReachTheBrokerAndTheirTradesComeBack) {
    LogIn();
    ConfirmRecorder confirm;
    confirm.answer = 1;
    service = std::make_unique<ServiceUserOrderAction>();
    CVxDescriptorPrice opposite;
    opposite.kind = CVxDescriptorPrice::DescType::Opposite;

    // Buy 2 at the opposite price: one open.
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Auto, opposite,
                              CVxDescriptorVolume(CVxTypeVolume(2.0)), '1');
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ("开仓2手", Summary(confirm.asked[0].pack));
    ASSERT_TRUE(Wait([&] { return Held(CVxEnumDirection::Buy) == 2 && ChannelsDone(); }));

    // Sell 3 automatically: close today's 2, then open 1 short once the close was accepted.
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Auto, opposite,
                              CVxDescriptorVolume(CVxTypeVolume(3.0)), '1');
    ASSERT_EQ(2u, confirm.asked.size());
    EXPECT_EQ("平今2手,开仓1手", Summary(confirm.asked[1].pack));
    ASSERT_TRUE(Wait([&] { return Held(CVxEnumDirection::Sell) == 1 && ChannelsDone(); }));
    EXPECT_DOUBLE_EQ(0, Held(CVxEnumDirection::Buy));
    EXPECT_EQ(3u, Core().Trades().size());
    // The day's counters saw two opening orders of 3 lots.
    EXPECT_DOUBLE_EQ(3, Core().StatAll().m_OpenVolume.value);
    EXPECT_EQ(2, Core().StatAll().m_OpenCount);

    // A refused order never leaves the terminal.
    Recorder boxes;
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, opposite,
                              CVxDescriptorVolume(CVxTypeVolume(0.0)), '1');
    Platform::PumpMessages();
    EXPECT_EQ((std::vector<std::string>{"错误:下单手数不能为0!"}), boxes.boxes);
    EXPECT_EQ(2u, confirm.asked.size());
}

// The trading front drops with two inserts in flight: the broker took the first (its
// answer lost with the connection) and never read the second. Once logged in again each
// ends as the broker has it, and nothing is ordered twice.
TEST_F(EndToEnd, InsertsInFlightWhenTheTradingFrontDropsEndAsTheBrokerHasThem) {
    LogIn();
    Listen("GUI_Message", "TradeLoginSuccess");
    ConfirmRecorder confirm;
    confirm.answer = 1;
    service = std::make_unique<ServiceUserOrderAction>();
    const CVxDescriptorVolume one(CVxTypeVolume(1.0));
    auto ownOrder = [](double price) -> const CVxStructOrder* {
        for (const auto& entry : Core().Orders())
            if (entry.second.Action == CVxEnumOrderAction::Insert && entry.second.Price.price.value == price)
                return &entry.second;
        return nullptr;
    };
    // The broker takes the first insert and drops the connection before answering; what
    // the client sent after it is never read.
    Sim::RequestFault lost;
    lost.kind = Sim::RequestFault::Kind::LostAfter;
    broker->InjectRequestFault(TradeApi::Wire::Msg::ReqOrderInsert, lost);
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                              CVxDescriptorPrice(CVxTypePrice(3791.0)), one, '1');
    service->MakeOrderByPanel("rb2405", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                              CVxDescriptorPrice(CVxTypePrice(3790.0)), one, '1');
    ASSERT_EQ(2u, confirm.asked.size());
    ASSERT_TRUE(Wait([&] { return Heard("TradeLoginSuccess") == 1; }));
    ASSERT_TRUE(Wait([&] {
        return ownOrder(3791) && ownOrder(3791)->OrderStatus == CVxEnumOrderStatus::NoTrade && ownOrder(3790) &&
               ownOrder(3790)->IsFailed() && ChannelsDone();
    }));
    EXPECT_EQ("下单成功", ownOrder(3791)->GetResultText());
    // Failed with why: lost with the connection, or refused at once when the client saw
    // the connection gone before sending it.
    EXPECT_FALSE(ownOrder(3790)->StatusMsg.text.empty());
    EXPECT_EQ("下单失败", ownOrder(3790)->GetResultText());

    // The broker holds one order: the one it took, once.
    std::vector<double> held;
    broker->Run([&](Sim::BrokerCore& core) {
        for (const auto& entry : core.FindAccount("000001")->Orders()) held.push_back(entry.field.LimitPrice);
    });
    EXPECT_EQ(std::vector<double>{3791}, held);
}

}  // namespace
}  // namespace OrderTest
