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

// As shipped, six orders may wait for the front's first answer, and six orders or cancels
// go out in any one second: the API objects of these tests take the library's own limits.
constexpr int kShippedLimit = 6;

TEST(FlowControl, OrdersBeyondTheInFlightLimitAreRefusedUntilTheFrontAnswersOne) {
    Client c;
    ASSERT_TRUE(c.LogIn());
    for (int id = 10; id < 10 + kShippedLimit; ++id) EXPECT_EQ(c.Insert(id), kRequestSent) << id;
    EXPECT_EQ(c.Insert(20), kTooManyPending) << "the in-flight limit is told before the rate";
    for (int id = 10; id < 10 + kShippedLimit; ++id) EXPECT_EQ(c.front.Next().requestId, id);
    // A second later the rate lets requests out again: a cancel never waits for the orders
    // in flight, an order does.
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(c.Cancel(21), kRequestSent);
    EXPECT_EQ(c.Insert(22), kTooManyPending);
    EXPECT_EQ(c.front.Next().msg, Msg::ReqOrderAction) << "the refused orders never went out";

    // Refused by the counter: its place is free.
    CThostFtdcInputOrderField refused{};
    CThostFtdcRspInfoField error{};
    error.ErrorID = 31;
    c.front.Send(Msg::RspOrderInsert, 10, &refused, &error);
    ASSERT_TRUE(c.spi.WaitReturns(1));
    EXPECT_EQ(c.Insert(23), kRequestSent);
    EXPECT_EQ(c.Insert(24), kTooManyPending);

    // Taken by the counter: its first return, of this session, frees it; a return of
    // another session naming the same request does not.
    CThostFtdcOrderField order{};
    order.FrontID = 1;
    order.SessionID = 8;
    order.RequestID = 11;
    c.front.Send(Msg::RtnOrder, 0, &order);
    ASSERT_TRUE(c.spi.WaitReturns(2));
    EXPECT_EQ(c.Insert(25), kTooManyPending);
    order.SessionID = 7;
    c.front.Send(Msg::RtnOrder, 0, &order);
    ASSERT_TRUE(c.spi.WaitReturns(3));
    EXPECT_EQ(c.Insert(26), kRequestSent);
    // Its later returns free nothing more.
    c.front.Send(Msg::RtnOrder, 0, &order);
    ASSERT_TRUE(c.spi.WaitReturns(4));
    EXPECT_EQ(c.Insert(27), kTooManyPending);
}

TEST(FlowControl, OrdersAndCancelsBeyondTheRateAreRefusedForASecond) {
    Client c;
    ASSERT_TRUE(c.LogIn());
    // Orders and cancels count together: three of each.
    for (int id = 10; id < 10 + kShippedLimit; ++id)
        EXPECT_EQ(id % 2 == 0 ? c.Insert(id) : c.Cancel(id), kRequestSent) << id;
    EXPECT_EQ(c.Insert(20), kTooManyPerSecond);
    EXPECT_EQ(c.Cancel(21), kTooManyPerSecond);
    CThostFtdcQryInvestorField query{};
    EXPECT_EQ(c.api->ReqQryInvestor(&query, 22), kRequestSent) << "queries keep to their own limit";
    for (int id : {10, 11, 12, 13, 14, 15, 22}) EXPECT_EQ(c.front.Next().requestId, id);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(c.Insert(23), kRequestSent);
    EXPECT_EQ(c.front.Next().requestId, 23);
}

// The window slides: a send is allowed once the one six sends before it is a second old,
// whatever the calendar second.
TEST(FlowControl, TheRateIsCountedOverAnySecond) {
    using std::chrono::milliseconds;
    RequestLimiter limiter{RequestLimits()};
    const auto t0 = RequestLimiter::Clock::time_point{} + std::chrono::hours(1);
    struct Step {
        int at;  // ms after t0
        int result;
    } steps[] = {
        {0, kRequestSent},         {100, kRequestSent},       {200, kRequestSent},       {300, kRequestSent},
        {500, kRequestSent},       {900, kRequestSent},       {999, kTooManyPerSecond},  {1000, kRequestSent},
        {1050, kTooManyPerSecond}, {1100, kRequestSent},      {1150, kTooManyPerSecond}, {1200, kRequestSent},
        {1300, kRequestSent},      {1499, kTooManyPerSecond}, {1500, kRequestSent},      {1899, kTooManyPerSecond},
        {1900, kRequestSent},      {1999, kTooManyPerSecond}, {2000, kRequestSent},
    };
    for (const Step& s : steps) EXPECT_EQ(limiter.Admit(false, 0, t0 + milliseconds(s.at)), s.result) << s.at;
    // A reconnection forgets the orders in flight, not the sends.
    RequestLimiter orders{RequestLimits{kShippedLimit, 0}};
    for (int id = 1; id <= kShippedLimit; ++id) EXPECT_EQ(orders.Admit(true, id, t0), kRequestSent) << id;
    EXPECT_EQ(orders.Admit(true, 7, t0), kTooManyPending);
    orders.Reset();
    EXPECT_EQ(orders.Admit(true, 8, t0), kRequestSent);
}
