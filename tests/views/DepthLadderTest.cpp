// The depth view's ladder: the rows of each side, the quotes it keeps and the direction
// of the best prices.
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

// Each side is the newest quote's best level alone: an earlier quote's best price is no
// longer in the book, however far beyond the newest one it lies.
TEST(DepthLadder, SidesShowOnlyTheNewestQuotesBook) {
    DepthLadder::History history;
    double largest = 0;
    auto empty = DepthLadder::BuildSide(history, true, largest);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].record, nullptr);
    EXPECT_FALSE(empty[0].price.IsValid());

    for (double bid : {99.5, 99.9, 99.8, 100.0}) DepthLadder::AddQuote(history, Tick(bid, bid + 1, 0, 100.0));
    DepthLadder::AddQuote(history, Tick(99.0, 105.0, 1, 100.0));  // the market moved away
    const auto bids = DepthLadder::BuildSide(history, true, largest);
    EXPECT_EQ(Prices(bids), (std::vector<double>{99.0}));
    EXPECT_EQ(bids[0].record, &history.front());
    EXPECT_FALSE(bids[0].atLast);
    const auto asks = DepthLadder::BuildSide(history, false, largest);
    EXPECT_EQ(Prices(asks), (std::vector<double>{105.0}));
    EXPECT_EQ(asks[0].record, &history.front());
    EXPECT_DOUBLE_EQ(largest, 99.0);  // the bid volume of the newest quote

    DepthLadder::AddQuote(history, Tick(100.0, 100.5, 2, 100.0));
    EXPECT_TRUE(DepthLadder::BuildSide(history, true, largest)[0].atLast);
}

TEST(DepthLadder, TheBestPricesMoveAgainstThePreviousQuote) {
    DepthLadder::History history;
    DepthLadder::AddQuote(history, Tick(100, 101, 0));
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, true), 0);  // nothing to compare with
    DepthLadder::AddQuote(history, Tick(100.5, 100.8, 1));
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, true), 1);
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, false), -1);
    DepthLadder::AddQuote(history, Tick(100.5, 100.8, 2));
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, true), 0);
    EXPECT_EQ(history.size(), 2u);  // the newest and the previous quote
    DepthLadder::AddQuote(history, Tick(90, 91, 30));  // more than 20 s after the previous one
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(DepthLadder::BestPriceDirection(history, true), 0);
}

}  // namespace
