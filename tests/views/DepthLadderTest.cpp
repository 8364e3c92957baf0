// The depth view's ladder: the history's bounds, the rows of each side with their age,
// and the direction of the best prices.
#include <gtest/gtest.h>

#include "views/logic/DepthLadder.h"

using namespace VxDataType;

namespace {

CVxStructQuote Tick(double bid, double ask, std::int64_t second, double last = 0) {
    CVxStructQuote q;
    q.InstrumentID = "rb2410";
    q.BidPrice1 = CVxTypePrice(bid);
    q.BidVolume1 = CVxTypeVolume(bid);
    q.AskPrice1 = CVxTypePrice(ask);
    q.AskVolume1 = CVxTypeVolume(1);
    q.LastPrice = CVxTypePrice(last);
    q.UpdateTime = CVxTypeDateTime(1717378200 + second);
    return q;
}

std::vector<double> Prices(const std::vector<DepthLadder::Row>& rows) {
    std::vector<double> out;
    for (const auto& r : rows) out.push_back(r.price.value);
    return out;
}

TEST(DepthLadder, SidesStepBeyondTheRowAboveAndFadeWithAge) {
    DepthLadder::History history;
    double largest = 0;
    auto empty = DepthLadder::BuildSide(history, true, true, largest);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].record, nullptr);
    EXPECT_FALSE(empty[0].price.IsValid());

    for (double bid : {99.5, 99.9, 99.8, 100.0}) DepthLadder::AddQuote(history, Tick(bid, bid + 1, 0, 100.0));
    largest = 0;
    const auto bids = DepthLadder::BuildSide(history, true, true, largest);
    EXPECT_EQ(Prices(bids), (std::vector<double>{100.0, 99.8, 99.5}));
    EXPECT_EQ(bids[0].intensity, 256);
    EXPECT_EQ(bids[1].intensity, 128 - 128 * 1 / 4);  // the second newest quote
    EXPECT_EQ(bids[2].intensity, 128 - 128 * 3 / 4);
    EXPECT_TRUE(bids[0].atLast);
    EXPECT_FALSE(bids[1].atLast);
    EXPECT_DOUBLE_EQ(largest, 100.0);
    const auto asks = DepthLadder::BuildSide(history, false, true, largest);
    EXPECT_EQ(Prices(asks), (std::vector<double>{101.0}));
    EXPECT_EQ(DepthLadder::BuildSide(history, true, false, largest).size(), 1u);
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, true), 1);
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, false), 1);

    DepthLadder::AddQuote(history, Tick(99, 100, 1));
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, true), -1);
}

TEST(DepthLadder, HistoryKeepsTwentyRecordsWithinTwentySeconds) {
    DepthLadder::History history;
    for (int i = 0; i < 25; ++i) DepthLadder::AddQuote(history, Tick(100 - i, 101, i / 10));
    EXPECT_EQ(history.size(), 20u);
    double largest = 0;
    EXPECT_EQ(DepthLadder::BuildSide(history, true, true, largest).size(), 1u);  // prices rise toward the newest
    DepthLadder::AddQuote(history, Tick(50, 51, 30));  // more than 20 s after the rest
    EXPECT_EQ(history.size(), 1u);
}

}  // namespace
