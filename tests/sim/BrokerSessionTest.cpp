// The trading front over the real client library: login and its refusals, every query
// the terminal sends answered from the broker's data, the query limit, and the loss and
// return of the front.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <set>
#include <thread>

#include "BrokerFixture.h"
#include "platform/PortListener.h"

using namespace SimTest;
using namespace TradeApi;

namespace {

std::string Utf8(const char* gbk) { return Platform::GbkToUtf8(gbk); }

}  // namespace

TEST_F(BrokerTest, LoginAnswersWithSessionTradingDayAndExchangeTimes) {
    StartBroker();
    TraderClient c(broker->TradeFront());
    ASSERT_TRUE(c.WaitConnected());
    Event login = c.Login();
    ASSERT_EQ(login.ErrorId(), 0) << login.ErrorText();
    auto f = login.As<CThostFtdcRspUserLoginField>();
    EXPECT_STREQ(f.TradingDay, "20240102");
    EXPECT_STREQ(f.BrokerID, "9999");
    EXPECT_STREQ(f.UserID, "000001");
    EXPECT_EQ(f.FrontID, 1);
    EXPECT_NE(f.SessionID, 0);
    EXPECT_STREQ(f.MaxOrderRef, "0");
    EXPECT_STREQ(f.LoginTime, "10:00:00");
    for (const char* t : {f.SHFETime, f.DCETime, f.CZCETime, f.FFEXTime}) EXPECT_STREQ(t, "10:00:00");
    EXPECT_STREQ(c.api->GetTradingDay(), "20240102");
    // The public flow follows: every exchange trades.
    ASSERT_TRUE(c.rec.WaitCount("OnRtnInstrumentStatus", 4));
    std::set<std::string> exchanges;
    for (const Event& e : c.rec.All("OnRtnInstrumentStatus")) {
        auto s = e.As<CThostFtdcInstrumentStatusField>();
        EXPECT_EQ(s.InstrumentStatus, InstrumentStatus::Continous);
        exchanges.insert(s.ExchangeID);
    }
    EXPECT_EQ(exchanges, (std::set<std::string>{"SHFE", "DCE", "CZCE", "CFFEX"}));

    // A second login of the same investor gets its own session.
    TraderClient other(broker->TradeFront());
    ASSERT_TRUE(other.WaitConnected());
    Event second = other.Login();
    ASSERT_EQ(second.ErrorId(), 0);
    EXPECT_NE(second.As<CThostFtdcRspUserLoginField>().SessionID, f.SessionID);
}

TEST_F(BrokerTest, RefusedLoginsCarryCounterErrors) {
    StartBroker();
    TraderClient c(broker->TradeFront());
    ASSERT_TRUE(c.WaitConnected());
    struct Case {
        const char* what;
        std::string user, password, broker, otp;
        int id;
        const char* text;
    } cases[] = {
        {"wrong password", "000001", "654321", "9999", "", 3, "CTP:不合法的登录"},
        {"unknown user", "009999", "123456", "9999", "", 3, "CTP:不合法的登录"},
        {"another broker", "000001", "123456", "8888", "", 3, "CTP:不合法的登录"},
        // A right password with a wrong one-time password is answered as a wrong password:
        // the answer does not tell a guesser which of the two was right.
        {"missing one-time password", "000002", "888888", "9999", "", 3, "CTP:不合法的登录"},
        {"wrong one-time password", "000002", "888888", "9999", "135791", 3, "CTP:不合法的登录"},
    };
    for (const Case& k : cases) {
        Event e = c.Login(k.user, k.password, k.broker, k.otp);
        EXPECT_EQ(e.ErrorId(), k.id) << k.what;
        EXPECT_EQ(e.ErrorText(), k.text) << k.what;
    }
    // Queries before a login are refused; then the right one-time password logs in.
    auto q = c.Ask("OnRspQryTradingAccount", [&](int id) {
        CThostFtdcQryTradingAccountField f{};
        return c.api->ReqQryTradingAccount(&f, id);
    });
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].ErrorId(), 6);
    EXPECT_EQ(q[0].ErrorText(), "CTP:还没有登录");
    EXPECT_EQ(c.Login("000002", "888888", "9999", "246810").ErrorId(), 0);
}

TEST_F(BrokerTest, EveryQueryOfTheTerminalIsAnsweredFromTheBrokersData) {
    StartBroker();
    auto c = LoggedIn(TradeApi::kResumeRestart, TempFlowPath(), false);
    TraderClient& t = *c;

    auto investor = Fields<CThostFtdcInvestorField>(t.Ask("OnRspQryInvestor", [&](int id) {
        CThostFtdcQryInvestorField f{};
        Put(f.InvestorID, "000001");
        return t.api->ReqQryInvestor(&f, id);
    }));
    ASSERT_EQ(investor.size(), 1u);
    EXPECT_EQ(Utf8(investor[0].InvestorName), "演示账户");
    EXPECT_STREQ(investor[0].BrokerID, "9999");

    auto account = Fields<CThostFtdcTradingAccountField>(t.Ask("OnRspQryTradingAccount", [&](int id) {
        CThostFtdcQryTradingAccountField f{};
        return t.api->ReqQryTradingAccount(&f, id);
    }));
    ASSERT_EQ(account.size(), 1u);
    EXPECT_DOUBLE_EQ(account[0].PreBalance, 1000000);
    EXPECT_DOUBLE_EQ(account[0].Balance, 1000000);
    EXPECT_DOUBLE_EQ(account[0].Available, 1000000);
    EXPECT_STREQ(account[0].TradingDay, "20240102");

    // Instruments of all four exchanges, with the products' real multipliers and ticks.
    auto instruments = Fields<CThostFtdcInstrumentField>(t.Ask("OnRspQryInstrument", [&](int id) {
        CThostFtdcQryInstrumentField f{};
        return t.api->ReqQryInstrument(&f, id);
    }));
    std::size_t expected = 0;
    broker->Run([&](Sim::BrokerCore& core) { expected = core.GetUniverse().Size(); });
    ASSERT_EQ(instruments.size(), expected);
    std::set<std::string> exchanges;
    int combinations = 0;
    auto find = [&](const std::string& product) -> const CThostFtdcInstrumentField* {
        for (const auto& i : instruments)
            if (product == i.ProductID && i.ProductClass == ProductClass::Futures) return &i;
        return nullptr;
    };
    for (const auto& i : instruments) {
        exchanges.insert(i.ExchangeID);
        combinations += i.ProductClass == ProductClass::Combination;
        EXPECT_GT(i.VolumeMultiple, 0) << i.InstrumentID;
        EXPECT_GT(i.PriceTick, 0) << i.InstrumentID;
    }
    EXPECT_EQ(exchanges, (std::set<std::string>{"SHFE", "DCE", "CZCE", "CFFEX"}));
    EXPECT_GE(combinations, 1);
    struct Product {
        const char* id;
        int multiple;
        double tick;
        char positionDateType;
    } products[] = {{"rb", 10, 1, PositionDateType::UseHistory}, {"cu", 5, 10, PositionDateType::UseHistory},
                    {"au", 1000, 0.02, PositionDateType::UseHistory}, {"m", 10, 1, PositionDateType::NoUseHistory},
                    {"i", 100, 0.5, PositionDateType::NoUseHistory}, {"SR", 10, 1, PositionDateType::NoUseHistory},
                    {"IF", 300, 0.2, PositionDateType::NoUseHistory}, {"T", 10000, 0.005, PositionDateType::NoUseHistory}};
    for (const Product& p : products) {
        const CThostFtdcInstrumentField* i = find(p.id);
        ASSERT_NE(i, nullptr) << p.id;
        EXPECT_EQ(i->VolumeMultiple, p.multiple) << p.id;
        EXPECT_DOUBLE_EQ(i->PriceTick, p.tick) << p.id;
        EXPECT_EQ(i->PositionDateType, p.positionDateType) << p.id;
    }
    EXPECT_EQ(Utf8(find("rb")->InstrumentName).substr(0, 9), "螺纹钢");
    EXPECT_STREQ(find("SR")->InstrumentID, "SR401");  // CZCE: one digit of the year
    EXPECT_STREQ(find("rb")->InstrumentID, "rb2401");

    auto margin = Fields<CThostFtdcInstrumentMarginRateField>(t.Ask("OnRspQryInstrumentMarginRate", [&](int id) {
        CThostFtdcQryInstrumentMarginRateField f{};
        Put(f.InstrumentID, "rb2405");
        f.HedgeFlag = HedgeFlag::Speculation;
        return t.api->ReqQryInstrumentMarginRate(&f, id);
    }));
    ASSERT_EQ(margin.size(), 1u);
    EXPECT_STREQ(margin[0].InstrumentID, "rb2405");
    EXPECT_DOUBLE_EQ(margin[0].LongMarginRatioByMoney, 0.10);
    EXPECT_DOUBLE_EQ(margin[0].ShortMarginRatioByMoney, 0.10);

    auto commissionOf = [&](const char* instrument) {
        return Fields<CThostFtdcInstrumentCommissionRateField>(t.Ask("OnRspQryInstrumentCommissionRate", [&](int id) {
            CThostFtdcQryInstrumentCommissionRateField f{};
            Put(f.InstrumentID, instrument);
            return t.api->ReqQryInstrumentCommissionRate(&f, id);
        }));
    };
    auto commission = commissionOf("m2405");
    ASSERT_EQ(commission.size(), 1u);
    EXPECT_STREQ(commission[0].InstrumentID, "m");  // the product, as a counter answers
    EXPECT_DOUBLE_EQ(commission[0].OpenRatioByVolume, 1.5);
    // Coke's months differ in their day-trade rate: each answer names its contract alone,
    // so that a terminal spreads no month's rate over the others.
    for (const auto& [month, dayTrade] : {std::pair{"j2403", 0.0001}, std::pair{"j2405", 0.00014}}) {
        commission = commissionOf(month);
        ASSERT_EQ(commission.size(), 1u) << month;
        EXPECT_STREQ(commission[0].InstrumentID, month);
        EXPECT_DOUBLE_EQ(commission[0].CloseTodayRatioByMoney, dayTrade) << month;
    }

    auto params = Fields<CThostFtdcBrokerTradingParamsField>(t.Ask("OnRspQryBrokerTradingParams", [&](int id) {
        CThostFtdcQryBrokerTradingParamsField f{};
        return t.api->ReqQryBrokerTradingParams(&f, id);
    }));
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].MarginPriceType, MarginPriceType::OpenPrice);
    EXPECT_EQ(params[0].Algorithm, Algorithm::All);

    // Nothing traded yet: the lists answer empty, each with one last event.
    struct Empty {
        const char* answer;
        std::function<int(int)> send;
    } empties[] = {
        {"OnRspQryOrder", [&](int id) { CThostFtdcQryOrderField f{}; return t.api->ReqQryOrder(&f, id); }},
        {"OnRspQryTrade", [&](int id) { CThostFtdcQryTradeField f{}; return t.api->ReqQryTrade(&f, id); }},
        {"OnRspQryInvestorPosition", [&](int id) { CThostFtdcQryInvestorPositionField f{}; return t.api->ReqQryInvestorPosition(&f, id); }},
        {"OnRspQueryInvestorOpenPosition", [&](int id) { CThostFtdcQryInvestorOpenPositionField f{}; return t.api->ReqQueryInvestorOpenPosition(&f, id); }},
        {"OnRspQueryInvestorOpenCombinePosition", [&](int id) { CThostFtdcQryInvestorOpenCombinePositionField f{}; return t.api->ReqQueryInvestorOpenCombinePosition(&f, id); }},
        {"OnRspQryInvestorPositionDetail", [&](int id) { CThostFtdcQryInvestorPositionDetailField f{}; return t.api->ReqQryInvestorPositionDetail(&f, id); }},
        {"OnRspQryTransferSerial", [&](int id) { CThostFtdcQryTransferSerialField f{}; return t.api->ReqQryTransferSerial(&f, id); }},
        {"OnRspQrySettlementInfoConfirm", [&](int id) { CThostFtdcQrySettlementInfoConfirmField f{}; return t.api->ReqQrySettlementInfoConfirm(&f, id); }},
    };
    for (const Empty& e : empties) {
        auto events = t.Ask(e.answer, e.send);
        ASSERT_EQ(events.size(), 1u) << e.answer;
        EXPECT_TRUE(events[0].isLast) << e.answer;
        EXPECT_TRUE(events[0].field.empty()) << e.answer;
        EXPECT_EQ(events[0].ErrorId(), 0) << e.answer;
    }

    // The statement of the day the account opened, in pieces of GBK text.
    auto statement = Fields<CThostFtdcSettlementInfoField>(t.Ask("OnRspQrySettlementInfo", [&](int id) {
        CThostFtdcQrySettlementInfoField f{};
        return t.api->ReqQrySettlementInfo(&f, id);
    }));
    ASSERT_FALSE(statement.empty());
    std::string text;
    for (std::size_t i = 0; i < statement.size(); ++i) {
        EXPECT_EQ(statement[i].SequenceNo, static_cast<int>(i + 1));
        EXPECT_STREQ(statement[i].TradingDay, "20231229");  // the trading day before 2 January 2024
        text += statement[i].Content;
    }
    std::string utf8 = Platform::GbkToUtf8(text);
    EXPECT_NE(utf8.find("日期 Date：20231229"), std::string::npos);
    EXPECT_EQ(SummaryValue(utf8, "期末结存 Balance c/f："), 1000000) << utf8;
    EXPECT_EQ(SummaryValue(utf8, "出 入 金 Deposit/Withdrawal："), 1000000);

    // Notices: line breaks travel as ESC.
    auto notice = Fields<CThostFtdcNoticeField>(t.Ask("OnRspQryNotice", [&](int id) {
        CThostFtdcQryNoticeField f{};
        return t.api->ReqQryNotice(&f, id);
    }));
    ASSERT_FALSE(notice.empty());
    std::string noticeText = Utf8(notice[0].Content);
    EXPECT_NE(noticeText.find("欢迎使用"), std::string::npos);
    EXPECT_NE(noticeText.find('\x1B'), std::string::npos);

    // Trading notices: pieces of one sequence number, ended by an empty piece.
    auto tradingNotice = Fields<CThostFtdcTradingNoticeField>(t.Ask("OnRspQryTradingNotice", [&](int id) {
        CThostFtdcQryTradingNoticeField f{};
        return t.api->ReqQryTradingNotice(&f, id);
    }));
    ASSERT_GE(tradingNotice.size(), 2u);
    EXPECT_STRNE(tradingNotice.front().FieldContent, "");
    EXPECT_STREQ(tradingNotice.back().FieldContent, "");
    EXPECT_EQ(tradingNotice.front().SequenceNo, tradingNotice.back().SequenceNo);

    auto banks = Fields<CThostFtdcContractBankField>(t.Ask("OnRspQryContractBank", [&](int id) {
        CThostFtdcQryContractBankField f{};
        return t.api->ReqQryContractBank(&f, id);
    }));
    ASSERT_EQ(banks.size(), 5u);
    EXPECT_EQ(Utf8(banks[0].BankName), "工商银行");

    auto registered = Fields<CThostFtdcAccountregisterField>(t.Ask("OnRspQryAccountregister", [&](int id) {
        CThostFtdcQryAccountregisterField f{};
        return t.api->ReqQryAccountregister(&f, id);
    }));
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_STREQ(registered[0].BankID, "1");
    EXPECT_STREQ(registered[0].BankAccount, "6222020200000000001");

    // A simulated account has no account at the margin-monitoring centre: no login key
    // unless the broker's configuration hands them out.
    auto key = Fields<CThostFtdcCFMMCTradingAccountKeyField>(t.Ask("OnRspQryCFMMCTradingAccountKey", [&](int id) {
        CThostFtdcQryCFMMCTradingAccountKeyField f{};
        return t.api->ReqQryCFMMCTradingAccountKey(&f, id);
    }));
    EXPECT_TRUE(key.empty());

    auto quote = Fields<CThostFtdcDepthMarketDataField>(t.Ask("OnRspQryDepthMarketData", [&](int id) {
        CThostFtdcQryDepthMarketDataField f{};
        Put(f.InstrumentID, "IF2401");
        return t.api->ReqQryDepthMarketData(&f, id);
    }));
    ASSERT_EQ(quote.size(), 1u);
    EXPECT_STREQ(quote[0].ExchangeID, "CFFEX");
    EXPECT_GT(quote[0].UpperLimitPrice, quote[0].LowerLimitPrice);
    EXPECT_GT(quote[0].PreSettlementPrice, 0);

    auto maxVolume = Fields<CThostFtdcQueryMaxOrderVolumeField>(t.Ask("OnRspQueryMaxOrderVolume", [&](int id) {
        CThostFtdcQueryMaxOrderVolumeField f{};
        Put(f.InstrumentID, "rb2405");
        f.Direction = Direction::Buy;
        f.OffsetFlag = OffsetFlag::Open;
        f.HedgeFlag = HedgeFlag::Speculation;
        return t.api->ReqQueryMaxOrderVolume(&f, id);
    }));
    ASSERT_EQ(maxVolume.size(), 1u);
    EXPECT_GT(maxVolume[0].MaxVolume, 0);

    // Confirming the statement shows in the confirmation query.
    auto confirm = t.Ask("OnRspSettlementInfoConfirm", [&](int id) {
        CThostFtdcSettlementInfoConfirmField f{};
        Put(f.BrokerID, "9999");
        Put(f.InvestorID, "000001");
        return t.api->ReqSettlementInfoConfirm(&f, id);
    });
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_EQ(confirm[0].ErrorId(), 0);
    auto confirmed = Fields<CThostFtdcSettlementInfoConfirmField>(t.Ask("OnRspQrySettlementInfoConfirm", [&](int id) {
        CThostFtdcQrySettlementInfoConfirmField f{};
        return t.api->ReqQrySettlementInfoConfirm(&f, id);
    }));
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_STREQ(confirmed[0].ConfirmDate, "20240102");
    EXPECT_STREQ(confirmed[0].ConfirmTime, "10:00:00");
}

TEST_F(BrokerTest, MarginMonitoringKeysOnlyWhenConfigured) {
    Sim::BrokerOptions o = Options();
    o.config.marginMonitoringKeys = true;
    StartBroker(o);
    auto c = LoggedIn();
    auto key = Fields<CThostFtdcCFMMCTradingAccountKeyField>(c->Ask("OnRspQryCFMMCTradingAccountKey", [&](int id) {
        CThostFtdcQryCFMMCTradingAccountKeyField f{};
        return c->api->ReqQryCFMMCTradingAccountKey(&f, id);
    }));
    ASSERT_EQ(key.size(), 1u);
    EXPECT_STREQ(key[0].AccountID, "000001");
    EXPECT_STRNE(key[0].CurrentKey, "");
}

TEST_F(BrokerTest, LargeAnswersComeInBatchesEndingWithTheLastFlag) {
    Sim::BrokerOptions o = Options();
    o.core.universeSize = 1200;
    StartBroker(o);
    auto c = LoggedIn();
    auto events = c->Ask("OnRspQryInstrument", [&](int id) {
        CThostFtdcQryInstrumentField f{};
        return c->api->ReqQryInstrument(&f, id);
    });
    ASSERT_EQ(events.size(), 1200u);
    for (std::size_t i = 0; i + 1 < events.size(); ++i) ASSERT_FALSE(events[i].isLast) << i;
    EXPECT_TRUE(events.back().isLast);
    int options = 0;
    for (const auto& i : Fields<CThostFtdcInstrumentField>(events)) options += i.ProductClass == ProductClass::Options;
    EXPECT_GT(options, 0);
}

// One query may wait for its answer; the next is refused at once until it is answered.
TEST_F(BrokerTest, OneQueryInFlightAndTheNextIsRefused) {
    StartBroker();
    auto c = LoggedIn();
    // Hold the broker's thread so that the first query cannot be answered yet.
    std::promise<void> entered, release;
    std::thread holder([&] {
        broker->Run([&](Sim::BrokerCore&) {
            entered.set_value();
            release.get_future().wait();
        });
    });
    entered.get_future().wait();
    CThostFtdcQryInvestorField q{};
    CThostFtdcQryTradingAccountField a{};
    EXPECT_EQ(c->api->ReqQryInvestor(&q, 501), 0);
    EXPECT_EQ(c->api->ReqQryTradingAccount(&a, 502), kTooManyPending);
    EXPECT_EQ(c->api->ReqQryTradingAccount(&a, 503), kTooManyPending);
    release.set_value();
    holder.join();
    EXPECT_EQ(c->rec.Answer("OnRspQryInvestor", 501).size(), 1u);
    EXPECT_EQ(c->api->ReqQryTradingAccount(&a, 504), 0);
    EXPECT_EQ(c->rec.Answer("OnRspQryTradingAccount", 504).size(), 1u);
    EXPECT_EQ(c->rec.Count("OnRspQryTradingAccount"), 1u) << "refused queries are never answered";
}

TEST_F(BrokerTest, TheQueryLimitIsTheBrokers) {
    Sim::BrokerOptions o = Options();
    o.maxQueriesInFlight = 2;
    StartBroker(o);
    auto c = LoggedIn();
    std::promise<void> entered, release;
    std::thread holder([&] {
        broker->Run([&](Sim::BrokerCore&) {
            entered.set_value();
            release.get_future().wait();
        });
    });
    entered.get_future().wait();
    CThostFtdcQryInvestorField q{};
    EXPECT_EQ(c->api->ReqQryInvestor(&q, 1), 0);
    EXPECT_EQ(c->api->ReqQryInvestor(&q, 2), 0);
    EXPECT_EQ(c->api->ReqQryInvestor(&q, 3), kTooManyPending);
    release.set_value();
    holder.join();
    EXPECT_EQ(c->rec.Answer("OnRspQryInvestor", 2).size(), 1u);
}

TEST_F(BrokerTest, ALostFrontIsReportedAndTheClientConnectsAgain) {
    StartBroker();
    auto c = LoggedIn();
    int port = broker->TradePort();
    int mdPort = broker->MdPort();
    broker->Stop();
    // The ports held from here on: the broker listens beside the holds when it comes back.
    VxTest::PortHold heldTrade(port), heldMd(mdPort);
    ASSERT_TRUE(c->rec.WaitCount("OnFrontDisconnected", 1));
    EXPECT_EQ(c->rec.All("OnFrontDisconnected")[0].value, kReadFailed);
    // Requests fail while no front is there.
    CThostFtdcQryInvestorField q{};
    EXPECT_EQ(c->api->ReqQryInvestor(&q, 9), kNotConnected);

    Sim::BrokerOptions o = Options();
    o.tradePort = port;
    o.mdPort = mdPort;
    StartBroker(o);
    ASSERT_TRUE(c->WaitConnected(2));
    EXPECT_EQ(c->Login().ErrorId(), 0);

    // A front that drops its sessions is reported the same way.
    const std::size_t lost = c->rec.All("OnFrontDisconnected").size();
    broker->DropTradeSessions();
    ASSERT_TRUE(c->rec.WaitCount("OnFrontDisconnected", lost + 1));
    ASSERT_TRUE(c->WaitConnected(3));
}

// Ports another program holds (another user's broker on the shipped ports): the broker
// says so, and how to start on others.
TEST_F(BrokerTest, PortsHeldByAnotherProgramAreToldWithTheWayOut) {
    StartBroker();
    Sim::BrokerOptions o = Options();
    o.tradePort = broker->TradePort();
    Sim::Broker second(o);
    std::string error;
    EXPECT_FALSE(second.Start(error));
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(o.tradePort)), std::string::npos) << error;
    EXPECT_NE(error.find("Another program holds the port (another user's vxsimbroker, say): start this broker on free "
                         "ports with --trade-port N --md-port M"),
              std::string::npos)
        << error;
}

// A port nothing listens on, held by a connection that is closing (its side closed, the
// other side not yet: FIN_WAIT2, as one lingers after a client ended): the broker names
// that, not another program.
TEST_F(BrokerTest, APortHeldOnlyByAClosingConnectionIsToldAsSuch) {
    const auto loopback = [](int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    };
    const auto portOf = [](int fd) {
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
        return static_cast<int>(ntohs(bound.sin_port));
    };
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in any = loopback(0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::bind(client, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    const int port = portOf(client);
    sockaddr_in to = loopback(portOf(listener));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    ::close(client);  // its side closes; the other stays open
    for (int tries = 0; tries < 100 && Platform::PortConnectionState(port) != "FIN_WAIT2"; ++tries) ::usleep(10 * 1000);
    ASSERT_EQ(Platform::PortConnectionState(port), "FIN_WAIT2");

    Sim::BrokerOptions o = Options();
    o.tradePort = port;
    Sim::Broker broker(o);
    std::string error;
    EXPECT_FALSE(broker.Start(error));
    EXPECT_NE(error.find(": Address already in use. No program listens on the port: a connection that is closing still "
                         "holds it (TCP FIN_WAIT2), and the system frees the port once it has closed, within minutes: start "
                         "this broker again then, or start this broker on free ports with --trade-port N --md-port M"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find("Another program"), std::string::npos) << error;
    ::close(accepted);
    ::close(listener);
}

TEST_F(BrokerTest, AFrontNobodyAnswersIsReportedAsLostAfterEachRound) {
    StartBroker();
    const std::string front = broker->TradeFront();
    broker->Stop();
    TraderClient c(front);
    ASSERT_TRUE(c.rec.WaitCount("OnFrontDisconnected", 2));
    EXPECT_EQ(c.rec.All("OnFrontDisconnected")[0].value, kReadFailed);
    EXPECT_TRUE(c.rec.All("OnFrontConnected").empty());
}

TEST_F(BrokerTest, APushedTradingNoticeComesInPiecesEndedByAnEmptyOne) {
    StartBroker();
    auto c = LoggedIn();
    std::string text(700, 'x');
    text += "：风险提示，请注意持仓风险。";
    broker->PushTradingNotice("000001", text);
    ASSERT_TRUE(c->rec.WaitFor([](const std::vector<Event>& ev) {
        for (const Event& e : ev)
            if (e.name == "OnRtnTradingNotice" && e.As<CThostFtdcTradingNoticeInfoField>().FieldContent[0] == 0) return true;
        return false;
    }));
    std::string joined;
    auto pieces = c->rec.All("OnRtnTradingNotice");
    ASSERT_GE(pieces.size(), 3u);  // the text is longer than one piece
    for (const Event& e : pieces) joined += e.As<CThostFtdcTradingNoticeInfoField>().FieldContent;
    EXPECT_EQ(Platform::GbkToUtf8(joined), text);
}

// A trading notice carries the time it was sent on the broker's clock, whether asked for
// or pushed, however late in the day.
TEST_F(BrokerTest, TradingNoticesCarryTheTimeTheyAreSent) {
    StartBroker();
    auto c = LoggedIn();
    auto sendTimes = [&] {
        std::set<std::string> times;
        for (const auto& piece : Fields<CThostFtdcTradingNoticeField>(c->Ask("OnRspQryTradingNotice", [&](int id) {
                 CThostFtdcQryTradingNoticeField f{};
                 return c->api->ReqQryTradingNotice(&f, id);
             })))
            times.insert(piece.SendTime);
        return times;
    };
    EXPECT_EQ(sendTimes(), std::set<std::string>{"10:00:00"});
    broker->AdvanceTime(((2 * 60 + 30) * 60 + 15) * 1000);
    EXPECT_EQ(sendTimes(), std::set<std::string>{"12:30:15"});
    broker->PushTradingNotice("000001", "风险提示");
    ASSERT_TRUE(c->rec.WaitCount("OnRtnTradingNotice", 2));
    for (const Event& e : c->rec.All("OnRtnTradingNotice"))
        EXPECT_STREQ(e.As<CThostFtdcTradingNoticeInfoField>().SendTime, "12:30:15");
}

TEST_F(BrokerTest, AuthenticationWhenTheBrokerAsksForItThenLogout) {
    Sim::BrokerOptions o = Options();
    o.config.authCode = "0000000000000000";
    StartBroker(o);
    TraderClient c(broker->TradeFront());
    ASSERT_TRUE(c.WaitConnected());
    Event refused = c.Login();
    EXPECT_EQ(refused.ErrorId(), 64);
    EXPECT_EQ(refused.ErrorText(), "CTP:客户端未认证");
    auto authenticate = [&](const std::string& code) {
        auto a = c.Ask("OnRspAuthenticate", [&](int id) {
            CThostFtdcReqAuthenticateField f{};
            Put(f.BrokerID, "9999");
            Put(f.UserID, "000001");
            Put(f.AuthCode, code);
            return c.api->ReqAuthenticate(&f, id);
        });
        return a.empty() ? -1 : a[0].ErrorId();
    };
    EXPECT_EQ(authenticate("1234"), 63);
    EXPECT_EQ(authenticate("0000000000000000"), 0);
    EXPECT_EQ(c.Login().ErrorId(), 0);

    auto logout = c.Ask("OnRspUserLogout", [&](int id) {
        CThostFtdcUserLogoutField f{};
        Put(f.BrokerID, "9999");
        Put(f.UserID, "000001");
        return c.api->ReqUserLogout(&f, id);
    });
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].ErrorId(), 0);
    auto q = c.Ask("OnRspQryInvestor", [&](int id) {
        CThostFtdcQryInvestorField f{};
        return c.api->ReqQryInvestor(&f, id);
    });
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].ErrorId(), 6);
}
