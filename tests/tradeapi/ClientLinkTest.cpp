// The client library's link to a front: requests that a front which stops reading leaves
// unsent, from a caller's thread and from the API's own thread inside a callback, all go
// out once it reads again, each thread's in the order it sent them, none twice.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "TestFront.h"

using TradeApiTest::Client;
using TradeApiTest::Msg;

TEST(ClientLink, RequestsLeftUnsentGoOutInOrderOnceTheFrontReadsAgain) {
    // Far more than the sockets hold while the front, with a small receive buffer, reads
    // nothing: most of them wait in the library.
    constexpr int kCaller = 40000, kCallback = 2000;
    Client c({0, 0}, 4096);
    ASSERT_TRUE(c.LogIn());
    // Each order return the front sends has the API's thread send orders of its own.
    std::atomic<int> fromCallback{0};
    c.spi.onReturn = [&] {
        for (int i = 0; i < kCallback / 2; ++i) EXPECT_EQ(c.Insert(1000000 + fromCallback++), 0);
    };
    TradeApi::CThostFtdcOrderField order{};
    c.front.Send(Msg::RtnOrder, 0, &order);
    for (int i = 0; i < kCaller; ++i) ASSERT_EQ(c.Insert(10 + i), 0) << i;
    c.front.Send(Msg::RtnOrder, 0, &order);
    ASSERT_TRUE(c.spi.WaitReturns(2));

    std::vector<int> caller, callback;
    while (static_cast<int>(caller.size() + callback.size()) < kCaller + kCallback) {
        const auto frame = c.front.Next();
        ASSERT_EQ(frame.msg, Msg::ReqOrderInsert) << "after " << caller.size() << " + " << callback.size();
        (frame.requestId >= 1000000 ? callback : caller).push_back(frame.requestId);
    }
    for (int i = 0; i < kCaller; ++i) ASSERT_EQ(caller[i], 10 + i);
    for (int i = 0; i < kCallback; ++i) ASSERT_EQ(callback[i], 1000000 + i);
    EXPECT_EQ(c.front.Next(300).msg, Msg::Heartbeat) << "nothing more";
}
