// The flow-position file reads back what was written and refuses what it cannot hold;
// a reconnection asks for the private flow from where the login placed it.
#include "tradeapi/FlowFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "TestFront.h"

using namespace TradeApi;

TEST(FlowFile, RoundTripAndBadContent) {
    std::string prefix = ::testing::TempDir() + "flowtest" + std::to_string(::getpid()) + "_";
    std::string file = FlowFileName(prefix);
    FlowPosition pos;
    EXPECT_FALSE(ReadFlowPosition(file, pos));

    const mode_t umask = ::umask(022);
    ASSERT_TRUE(WriteFlowPosition(file, {"20240102", "9999", "000001", 57}));
    ::umask(umask);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "open to others: it names the account";
    ASSERT_TRUE(ReadFlowPosition(file, pos));
    EXPECT_EQ(pos.tradingDay, "20240102");
    EXPECT_EQ(pos.brokerID, "9999");
    EXPECT_EQ(pos.userID, "000001");
    EXPECT_EQ(pos.sequence, 57);

    EXPECT_FALSE(WriteFlowPosition(file, {"20240102", "99 99", "u", 1}));
    EXPECT_FALSE(WriteFlowPosition(file, {"", "9999", "u", 1}));

    std::ofstream(file) << "20240102 9999 000001 -4\n";
    EXPECT_FALSE(ReadFlowPosition(file, pos));
    std::ofstream(file) << "garbage\n";
    EXPECT_FALSE(ReadFlowPosition(file, pos));
    EXPECT_TRUE(pos.tradingDay.empty());
    std::remove(file.c_str());
}

// Before any login a reconnection asks as the object was told (a quick subscription never
// turns into a resume from the day's start); after one, it resumes from where the login's
// answer placed the flow, or from the last return since.
TEST(FlowFile, AReconnectionResumesFromWhereTheLoginPlacedTheFlow) {
    const std::string prefix = ::testing::TempDir() + "flowresume" + std::to_string(::getpid()) + "_";
    const int delay = ReconnectDelay();
    SetReconnectDelay(20);
    TradeApiTest::TestFront front;
    TradeApiTest::Spi spi;
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(prefix.c_str());
    api->RegisterSpi(&spi);
    std::string address = front.Address();
    api->RegisterFront(address.data());
    api->SubscribePrivateTopic(kResumeQuick);
    api->SubscribePublicTopic(kResumeQuick);
    api->Init();
    int connections = 0, logins = 0;
    auto connectAgain = [&] {
        front.Close();
        ASSERT_TRUE(front.Accept());
        ASSERT_TRUE(spi.WaitConnected(++connections));
    };
    auto logIn = [&](std::uint32_t flowStart) {
        CThostFtdcReqUserLoginField login{};
        ASSERT_EQ(api->ReqUserLogin(&login, 1), 0);
        ASSERT_EQ(front.Next().msg, TradeApiTest::Msg::ReqUserLogin);
        CThostFtdcRspUserLoginField answer{};
        std::strcpy(answer.TradingDay, "20240102");
        std::strcpy(answer.BrokerID, "9999");
        std::strcpy(answer.UserID, "000001");
        CThostFtdcRspInfoField ok{};
        front.Send(TradeApiTest::Msg::RspUserLogin, 1, &answer, &ok, flowStart);
        ASSERT_TRUE(spi.WaitLoggedIn(++logins));
    };
    connectAgain();
    EXPECT_EQ(front.hello.PrivateResume, kResumeQuick);
    connectAgain();  // cut before any login
    EXPECT_EQ(front.hello.PrivateResume, kResumeQuick);
    EXPECT_EQ(front.hello.PublicResume, kResumeQuick);

    logIn(57);  // the flow held 57 returns: the session is sent what comes after them
    connectAgain();
    EXPECT_EQ(front.hello.PrivateResume, kResumeResume);
    EXPECT_EQ(front.hello.PublicResume, kResumeResume);
    EXPECT_STREQ(front.hello.FlowTradingDay, "20240102");
    EXPECT_STREQ(front.hello.FlowBrokerID, "9999");
    EXPECT_STREQ(front.hello.FlowUserID, "000001");
    EXPECT_EQ(front.hello.FlowPrivateSeq, 57);

    logIn(57);
    CThostFtdcOrderField order{};
    front.Send(TradeApiTest::Msg::RtnOrder, 0, &order, nullptr, 58);
    ASSERT_TRUE(spi.WaitReturns(1));
    connectAgain();
    EXPECT_EQ(front.hello.FlowPrivateSeq, 58);
    api->Release();
    std::remove(FlowFileName(prefix).c_str());
    SetReconnectDelay(delay);
}
