// The client library's flow control of orders: against a front of the test that answers
// only when the test says so, orders beyond the in-flight limit and orders or cancels
// beyond the rate are refused at the call (-2, -3) and never sent, and the front's first
// answer to an order frees its place.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "tradeapi/ClientOptions.h"
#include "tradeapi/RequestLimiter.h"
#include "tradeapi/TradeApi.h"
#include "tradeapi/Wire.h"
#include "tradeapi/WireStruct.h"

using namespace TradeApi;
using Wire::Msg;

namespace {

// A front on a free loopback port: says hello to the one client it takes, answers its
// login, and otherwise sends what the test tells it to.
class TestFront {
public:
    TestFront() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    ~TestFront() {
        if (client_ >= 0) ::close(client_);
        ::close(listen_);
    }
    std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

    // Takes the client and answers its hello.
    bool Accept() {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return false;
        client_ = ::accept(listen_, nullptr, nullptr);
        if (Next().msg != Msg::ClientHello) return false;
        Wire::ServerHelloField hello{};
        hello.Version = Wire::kProtocolVersion;
        hello.FrontID = 1;
        hello.MaxQueriesInFlight = 1;
        Send(Msg::ServerHello, 0, &hello);
        return true;
    }

    // The next frame the client sent (a heartbeat-free one); msg Heartbeat when none came.
    Wire::DecodedFrame Next(int timeoutMs = 10000) {
        for (int waited = 0; waited < timeoutMs;) {
            Wire::DecodedFrame f;
            while (decoder_.Next(f) == Wire::FrameDecoder::Result::Frame)
                if (f.msg != Msg::Heartbeat) return f;
            pollfd p{client_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                waited += 50;
                continue;
            }
            char buf[4096];
            ssize_t n = ::recv(client_, buf, sizeof buf, 0);
            if (n <= 0) break;
            decoder_.Feed(buf, static_cast<std::size_t>(n));
        }
        return {};
    }

    template <class T>
    void Send(Msg msg, int requestId, const T* field, const CThostFtdcRspInfoField* info = nullptr) {
        std::string frame;
        Wire::AppendFrame(frame, msg, requestId, true, 0, info, field);
        ::send(client_, frame.data(), frame.size(), MSG_NOSIGNAL);
    }

private:
    int listen_ = -1, client_ = -1, port_ = 0;
    Wire::FrameDecoder decoder_;
};

class Spi : public CThostFtdcTraderSpi {
public:
    void OnFrontConnected() override { Note(connected_); }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override { Note(loggedIn_); }
    void OnRtnOrder(CThostFtdcOrderField*) override { Note(returns_); }
    void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*, int, bool) override { Note(returns_); }
    bool WaitConnected() { return Wait(connected_, 1); }
    bool WaitLoggedIn() { return Wait(loggedIn_, 1); }
    bool WaitReturns(int n) { return Wait(returns_, n); }

private:
    void Note(int& count) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count;
        cv_.notify_all();
    }
    bool Wait(int& count, int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return count >= n; });
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    int connected_ = 0, loggedIn_ = 0, returns_ = 0;
};

// A trader API object with the given limits, connected to the front and logged in as
// session 7 of front 1.
struct Client {
    explicit Client(RequestLimits limits) {
        const RequestLimits saved = GetRequestLimits();
        SetRequestLimits(limits);
        api = CThostFtdcTraderApi::CreateFtdcTraderApi("", false);
        SetRequestLimits(saved);
        api->RegisterSpi(&spi);
        std::string address = front.Address();
        api->RegisterFront(address.data());
        api->Init();
    }
    ~Client() { api->Release(); }

    bool LogIn() {
        if (!front.Accept() || !spi.WaitConnected()) return false;
        CThostFtdcReqUserLoginField login{};
        if (api->ReqUserLogin(&login, 1) != 0 || front.Next().msg != Msg::ReqUserLogin) return false;
        CThostFtdcRspUserLoginField answer{};
        answer.FrontID = 1;
        answer.SessionID = 7;
        std::strcpy(answer.TradingDay, "20240102");
        front.Send(Msg::RspUserLogin, 1, &answer);
        return spi.WaitLoggedIn();
    }

    int Insert(int requestId) {
        CThostFtdcInputOrderField f{};
        std::snprintf(f.OrderRef, sizeof f.OrderRef, "%d", requestId);
        return api->ReqOrderInsert(&f, requestId);
    }
    int Cancel(int requestId) {
        CThostFtdcInputOrderActionField f{};
        return api->ReqOrderAction(&f, requestId);
    }

    TestFront front;
    Spi spi;
    CThostFtdcTraderApi* api = nullptr;
};

}  // namespace

TEST(FlowControl, OrdersBeyondTheInFlightLimitAreRefusedUntilTheFrontAnswersOne) {
    Client c({3, 0});
    ASSERT_TRUE(c.LogIn());
    for (int id = 10; id < 13; ++id) EXPECT_EQ(c.Insert(id), kRequestSent) << id;
    EXPECT_EQ(c.Insert(13), kTooManyPending);
    EXPECT_EQ(c.Cancel(14), kRequestSent) << "a cancel never waits for the orders in flight";
    for (int id : {10, 11, 12}) EXPECT_EQ(c.front.Next().requestId, id);
    EXPECT_EQ(c.front.Next().msg, Msg::ReqOrderAction) << "the refused order never went out";

    // Refused by the counter: its place is free.
    CThostFtdcInputOrderField refused{};
    CThostFtdcRspInfoField error{};
    error.ErrorID = 31;
    c.front.Send(Msg::RspOrderInsert, 10, &refused, &error);
    ASSERT_TRUE(c.spi.WaitReturns(1));
    EXPECT_EQ(c.Insert(15), kRequestSent);
    EXPECT_EQ(c.Insert(16), kTooManyPending);

    // Taken by the counter: its first return, of this session, frees it; a return of
    // another session naming the same request does not.
    CThostFtdcOrderField order{};
    order.FrontID = 1;
    order.SessionID = 8;
    order.RequestID = 11;
    c.front.Send(Msg::RtnOrder, 0, &order);
    ASSERT_TRUE(c.spi.WaitReturns(2));
    EXPECT_EQ(c.Insert(17), kTooManyPending);
    order.SessionID = 7;
    c.front.Send(Msg::RtnOrder, 0, &order);
    ASSERT_TRUE(c.spi.WaitReturns(3));
    EXPECT_EQ(c.Insert(18), kRequestSent);
    // Its later returns free nothing more.
    c.front.Send(Msg::RtnOrder, 0, &order);
    ASSERT_TRUE(c.spi.WaitReturns(4));
    EXPECT_EQ(c.Insert(19), kTooManyPending);
}

TEST(FlowControl, OrdersAndCancelsBeyondTheRateAreRefusedForASecond) {
    Client c({0, 3});
    ASSERT_TRUE(c.LogIn());
    EXPECT_EQ(c.Insert(10), kRequestSent);
    EXPECT_EQ(c.Cancel(11), kRequestSent);
    EXPECT_EQ(c.Insert(12), kRequestSent);
    EXPECT_EQ(c.Insert(13), kTooManyPerSecond);
    EXPECT_EQ(c.Cancel(14), kTooManyPerSecond);
    CThostFtdcQryInvestorField query{};
    EXPECT_EQ(c.api->ReqQryInvestor(&query, 15), kRequestSent) << "queries keep to their own limit";
    for (int id : {10, 11, 12, 15}) EXPECT_EQ(c.front.Next().requestId, id);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(c.Insert(16), kRequestSent);
    EXPECT_EQ(c.front.Next().requestId, 16);
}

// The window slides: a send is allowed once the one `perSecond` sends before it is a second
// old, whatever the calendar second.
TEST(FlowControl, TheRateIsCountedOverAnySecond) {
    using std::chrono::milliseconds;
    RequestLimiter limiter({0, 3});
    const auto t0 = RequestLimiter::Clock::time_point{} + std::chrono::hours(1);
    struct Step {
        int at;  // ms after t0
        int result;
    } steps[] = {
        {0, kRequestSent},        {500, kRequestSent},       {900, kRequestSent},
        {999, kTooManyPerSecond}, {1000, kRequestSent},      {1100, kTooManyPerSecond},
        {1500, kRequestSent},     {1899, kTooManyPerSecond}, {1900, kRequestSent},
    };
    for (const Step& s : steps) EXPECT_EQ(limiter.Admit(false, 0, t0 + milliseconds(s.at)), s.result) << s.at;
    // A reconnection forgets the orders in flight, not the sends.
    RequestLimiter orders({1, 0});
    EXPECT_EQ(orders.Admit(true, 1, t0), kRequestSent);
    EXPECT_EQ(orders.Admit(true, 2, t0), kTooManyPending);
    orders.Reset();
    EXPECT_EQ(orders.Admit(true, 3, t0), kRequestSent);
}
