// The client library's flow control of orders: against a front of the test that answers
// only when the test says so, orders beyond the in-flight limit and orders or cancels
// beyond the rate are refused at the call (-2, -3) and never sent, and the front's first
// answer to an order frees its place.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "TestFront.h"
#include "tradeapi/ClientOptions.h"
#include "tradeapi/RequestLimiter.h"
#include "tradeapi/TradeApi.h"
#include "tradeapi/Wire.h"
#include "tradeapi/WireStruct.h"

using namespace TradeApi;
using Wire::Msg;

using TradeApiTest::Client;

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
