// The gateway against the simulated broker, in-process on free ports, through the real
// API library: connect, log in, a query batch (with two queries of one topic queued
// behind the front's one-query limit), an order that rests and is cancelled, an order
// that trades, and market data for a subscribed instrument; the investor's bank with
// its account, a transfer with a long fund password, and the transfer list.
#include "GatewayFixture.h"
#include "MorningBroker.h"
#include "SimFaults.h"

#include "sim/Broker.h"
#include "tradeapi/ClientOptions.h"

using namespace VxDataType;

namespace ApiTest {
namespace {

class SimGateway : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TradeApi::SetReconnectDelay(20); }

    void SetUp() override {
        Sim::BrokerOptions options = VxTest::MorningBrokerOptions();
        options.config.investors.at(0).fundPassword = kFundPassword;
        options.core.seed = 7;
        broker = VxTest::StartMorningBroker(std::move(options));
        ASSERT_TRUE(broker);
        gateway = std::make_unique<CThostApiGateway>(&core);
    }
    void TearDown() override {
        gateway.reset();
        broker->Stop();
        Platform::PumpMessages();
    }
    bool Wait(const std::function<bool()>& done) { return Platform::PumpUntil(done, std::chrono::seconds(20)); }
    // Sends the request and waits for its answer or error; the answer's delivery.
    Recorder::Got Ask(const std::string& request, const std::string& answer, const CVxParam& param = CVxParam()) {
        const int reqId = ++lastReqId;
        recorder.Listen(Dispatcher::set_of(Item("CThostApiGateway", answer), Item("ReqID", "", reqId)));
        recorder.Listen(Dispatcher::set_of(Item("CThostApiGatewayError", answer), Item("ReqID", "", reqId)));
        recorder.Listen(Dispatcher::set_of(Item("CThostApiGatewayError", request), Item("ReqID", "", reqId)));
        const std::size_t before = recorder.got.size();
        asker.Send(Dispatcher::set_of(Item("CThostApiGateway", request), Item("ReqID", "", reqId)), param);
        EXPECT_TRUE(Wait([&] { return recorder.got.size() > before; })) << request;
        return recorder.got.size() > before ? recorder.got[before] : Recorder::Got{};
    }
    CVxStructOrder Order(std::uint32_t id, double price, double volume) {
        CVxStructOrder order;
        order.UniqueID = id;
        order.SessionID = gateway->m_SessionID;
        order.Action = CVxEnumOrderAction::Insert;
        order.InstrumentID = "rb2405";
        order.ExchangeID = CVxEnumExchangeType::SHFE;
        order.Direction = CVxEnumDirection::Buy;
        order.Offset = CVxEnumOffsetFlag::Open;
        order.PriceType = CVxEnumOrderPriceType::LimitPrice;
        order.TimeCondition = CVxEnumOrderTimeConditionType::Today;
        order.Price = CVxDescriptorPrice(CVxTypePrice(price));
        order.Volume = CVxDescriptorVolume(CVxTypeVolume(volume));
        return order;
    }
    static CTopic Asker(int tid) { return CTopic(Item("TID", "", tid)); }
    void ConnectAndLogIn() {
        asker.Send(CTopic(Item("CThostApiGateway", "ReqConnect")),
                   CVxParam(boost::make_tuple(std::vector<std::string>{broker->TradeFront()},
                                              std::vector<std::string>{broker->MdFront()})));
        ASSERT_TRUE(Wait([&] { return gateway->IsTraderConnected() && gateway->IsMdConnected(); }));
        gateway->SetLoginInfo("9999", "000001", "123456", "");
        auto login = Ask("ReqUserLogin", "OnRspUserLogin");
        ASSERT_TRUE(login.topic.items().count(Item("CThostApiGateway", "OnRspUserLogin"))) << MessageOf(login).text;
        ASSERT_TRUE(gateway->IsTradeLoggedIn());
        // The broker takes orders once the day's statement is confirmed.
        auto confirmed = Ask("ReqSettlementInfoConfirm", "OnRspSettlementInfoConfirm");
        ASSERT_TRUE(confirmed.topic.items().count(Item("CThostApiGateway", "OnRspSettlementInfoConfirm")))
            << MessageOf(confirmed).text;
    }
    const CVxStructOrder* LastOrderOf(std::uint32_t id) const {
        for (auto it = core.orders.rbegin(); it != core.orders.rend(); ++it)
            if (it->order.UniqueID.value == id) return &it->order;
        return nullptr;
    }

    std::unique_ptr<Sim::Broker> broker;
    FakeCore core;
    Recorder recorder;
    Dispatcher::CDispatcherAgentWindow asker{"Asker"};
    std::unique_ptr<CThostApiGateway> gateway;
    int lastReqId = 30000;
    // The demo investor's fund password: longer than the 16 characters an older request
    // record held, as long as the API's field allows.
    static constexpr const char* kFundPassword = "fund-password-of-40-characters-000000040";
};

TEST_F(SimGateway, ConnectLogInQueryAndTrade) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn());
    EXPECT_EQ(core.tradingDay.Format("%Y%m%d"), broker->TradingDay());
    EXPECT_EQ(core.investor.ToString(), "000001");

    auto instruments = Ask("ReqQryAllInstrument", "OnRspQryInstrument");
    const auto* list = instruments.param.get<std::vector<CVxStructInstrument>>();
    ASSERT_NE(list, nullptr) << MessageOf(instruments).text;
    bool found = false;
    for (const CVxStructInstrument& instrument : *list)
        found = found || (instrument.InstrumentID.ToString() == "rb2405" && instrument.ExchangeID == CVxEnumExchangeType::SHFE);
    EXPECT_TRUE(found);

    auto notice = Ask("ReqQryNotice", "OnRspQryNotice");  // two queries, one at a time
    EXPECT_NE(notice.param.get<CVxTypeNotice>(), nullptr) << MessageOf(notice).text;
    auto account = Ask("ReqQryTradingAccount", "OnRspQryTradingAccount");
    ASSERT_NE(account.param.get<CVxStructAccount>(), nullptr) << MessageOf(account).text;
    EXPECT_DOUBLE_EQ(core.account.PreBalance.value, account.param.get<CVxStructAccount>()->PreBalance.value);

    // An order that rests, then its cancel.
    gateway->ReqOrderInsertOrAction(Asker(5), Order(16385, 3790, 2));
    ASSERT_TRUE(Wait([&] {
        const CVxStructOrder* o = LastOrderOf(16385);
        return o && o->OrderStatus == CVxEnumOrderStatus::NoTrade && !o->OrderID.IsEmpty();
    }));
    EXPECT_TRUE(core.orders.back().topic.items().count(Item("TID", "", 5)));
    CVxStructOrder cancel = *LastOrderOf(16385);
    cancel.Action = CVxEnumOrderAction::Cancel;
    gateway->ReqOrderInsertOrAction(Asker(6), cancel);
    ASSERT_TRUE(Wait([&] { return LastOrderOf(16385)->OrderStatus == CVxEnumOrderStatus::Canceled; }));
    EXPECT_TRUE(core.orders.back().topic.items().count(Item("TID", "", 6)));

    // An order that crosses the offer trades.
    gateway->ReqOrderInsertOrAction(Asker(7), Order(16386, 3801, 1));
    ASSERT_TRUE(Wait([&] { return !core.trades.empty(); }));
    EXPECT_EQ(core.trades[0].second.InstrumentID.ToString(), "rb2405");
    EXPECT_DOUBLE_EQ(core.trades[0].second.Price.value, 3801);
    ASSERT_TRUE(Wait([&] { return LastOrderOf(16386) && LastOrderOf(16386)->IsAllTraded(); }));

    // Market data for a subscribed instrument.
    auto mdLogin = Ask("ReqMdUserLogin", "MdOnRspUserLogin");
    EXPECT_TRUE(mdLogin.topic.items().count(Item("CThostApiGateway", "MdOnRspUserLogin"))) << MessageOf(mdLogin).text;
    gateway->SubscribeMarketData(CTopic(), {CVxTypeInstrumentID("rb2405")});
    ASSERT_TRUE(Wait([&] { return core.subscribed.count("rb2405") != 0; }));
    Sim::Testing::SetQuote(*broker, "rb2405", 3802, 3801, 3, 3803, 4);
    ASSERT_TRUE(Wait([&] {
        for (const auto& quote : core.quotes)
            if (quote.second.InstrumentID.ToString() == "rb2405" && quote.second.LastPrice.value == 3802) return true;
        return false;
    }));
}

TEST_F(SimGateway, TheInvestorsBankTransfersAndTheTransferListCarryTheBankAccount) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn());
    const Sim::BankAccountConfig registered = Sim::DefaultConfig().investors.at(0).bankAccounts.at(0);

    // Only the bank the investor has an account with, with that account.
    auto answer = Ask("ReqQryContractBank", "OnRspQryContractBank");
    const auto* banks = answer.param.get<std::vector<CVxStructContractBank>>();
    ASSERT_NE(banks, nullptr) << MessageOf(answer).text;
    ASSERT_EQ(banks->size(), 1u);
    EXPECT_EQ((*banks)[0].BankID.ToString(), registered.bankId);
    EXPECT_EQ((*banks)[0].BankName.ToString(), "工商银行");
    EXPECT_EQ((*banks)[0].BankAccount, registered.account);

    // A transfer with the whole 40-character fund password, which the broker checks.
    ASSERT_EQ(std::strlen(kFundPassword), 40u);
    recorder.Listen(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)));
    recorder.Listen(CTopic(Item("CThostApiGateway", "OnRspQryTransferSerial")));
    CVxStructTransferRequest request;
    std::strcpy(request.BankID, registered.bankId.c_str());
    std::strcpy(request.BankBranchID, registered.branchId.c_str());
    std::strcpy(request.FuturePassword, kFundPassword);
    std::strcpy(request.BankPassword, registered.password.c_str());  // money leaves the bank: it asks for it
    std::strcpy(request.CurrencyID, "RMB");
    const CTopic dialog(Item("RequestID", "", 0));
    gateway->ReqFromBankToFutureByFuture(dialog, request, 100);
    ASSERT_TRUE(Wait([&] { return !recorder.With("GUI_MESSAGEBOX", "ShowText", 2).empty(); }));
    const auto shown = recorder.With("GUI_MESSAGEBOX", "ShowText", 2);
    const auto* box = shown[0].param.get<boost::tuple<std::string, std::string>>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get<1>(), "转账成功") << box->get<0>();
    // The account is asked for again, so the deposit reaches the core's balance.
    recorder.Listen(CTopic(Item("CThostApiGateway", "OnRspQryTradingAccount")));
    ASSERT_TRUE(Wait([&] { return !recorder.With("CThostApiGateway", "OnRspQryTradingAccount").empty(); }));
    const auto accounts = recorder.With("CThostApiGateway", "OnRspQryTradingAccount");
    const auto* account = accounts[0].param.get<CVxStructAccount>();
    ASSERT_NE(account, nullptr);
    EXPECT_DOUBLE_EQ(account->Deposit.value, 100);

    gateway->ReqQryTransferSerial(dialog, request);
    ASSERT_TRUE(Wait([&] { return !recorder.With("CThostApiGateway", "OnRspQryTransferSerial").empty(); }));
    const auto serials = recorder.With("CThostApiGateway", "OnRspQryTransferSerial");
    const auto* rows = serials[0].param.get<std::vector<CVxStructTransferDetail>>();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].BankAccount.ToString(), registered.account);
    EXPECT_EQ((*rows)[0].TradeCode.code, CVxEnumTradeCode::BankToFuture);
    EXPECT_DOUBLE_EQ((*rows)[0].TradeAmount.value, 100);
}

// An insert whose connection drops before its first answer: after the next login the
// broker's order list decides. One the broker never got fails with the reason; one it
// took is updated from it; neither is sent again.
TEST_F(SimGateway, InsertsInFlightWhenTheFrontDropsAreCheckedWithTheBrokerAfterTheNextLogin) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn());
    auto dropAndLogInAgain = [&] {
        ASSERT_TRUE(Wait([&] { return !gateway->IsTradeLoggedIn(); }));
        ASSERT_TRUE(Wait([&] { return gateway->IsTraderConnected(); }));  // a new API object, connected
        auto login = Ask("ReqUserLogin", "OnRspUserLogin");  // as the front-event graph does
        ASSERT_TRUE(login.topic.items().count(Item("CThostApiGateway", "OnRspUserLogin"))) << MessageOf(login).text;
    };
    Sim::Testing::BrokerFaults faults(*broker);
    Sim::Testing::RequestFault lost;
    lost.kind = Sim::Testing::RequestFault::Kind::LostBefore;
    faults.InjectRequestFault(TradeApi::Wire::Msg::ReqOrderInsert, lost);
    gateway->ReqOrderInsertOrAction(Asker(5), Order(16385, 3790, 1));
    ASSERT_NO_FATAL_FAILURE(dropAndLogInAgain());
    ASSERT_TRUE(Wait([&] { return LastOrderOf(16385) && LastOrderOf(16385)->IsFailed(); }));
    EXPECT_EQ(LastOrderOf(16385)->StatusMsg.text, "交易连接中断, 经纪公司未收到此委托");
    EXPECT_TRUE(core.orders.back().topic.items().count(Item("TID", "", 5)));  // told to its asker

    lost.kind = Sim::Testing::RequestFault::Kind::LostAfter;
    faults.InjectRequestFault(TradeApi::Wire::Msg::ReqOrderInsert, lost);
    gateway->ReqOrderInsertOrAction(Asker(7), Order(16386, 3791, 1));
    ASSERT_NO_FATAL_FAILURE(dropAndLogInAgain());
    ASSERT_TRUE(Wait([&] {
        const CVxStructOrder* o = LastOrderOf(16386);
        return o && o->OrderStatus == CVxEnumOrderStatus::NoTrade && !o->OrderID.IsEmpty();
    }));
    for (const FakeCore::Handed& handed : core.orders) {
        if (handed.order.UniqueID.value != 16386) continue;
        EXPECT_FALSE(handed.order.IsFailed());
        EXPECT_TRUE(handed.topic.items().count(Item("TID", "", 7)));
    }
    // The broker holds the one it took, once.
    auto orders = Ask("ReqQryOrder", "OnRspQryOrder", CVxParam(boost::make_tuple(CVxTypeInstrumentID(), CVxTypeOrderSysID())));
    const auto* list = orders.param.get<std::vector<CVxStructOrder>>();
    ASSERT_NE(list, nullptr) << MessageOf(orders).text;
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].UniqueID.value, 16386u);
}

}  // namespace
}  // namespace ApiTest
