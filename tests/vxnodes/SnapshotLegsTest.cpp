// Pairing the legs of combined positions in the start-up snapshot: equal legs, legs
// opened in different lots, one detail backing two combinations, unmatched and one-legged
// combinations, and today's details dated by their trades.
#include <gtest/gtest.h>

#include <map>

#include "vxnodes/SnapshotLegs.h"

using namespace VxDataType;
using SnapshotLegs::Detail;

namespace {

// The product is computed in int: 24 * 3600 * 8000 is 691200000, which fits, but 25000 days would
// overflow a 32-bit int before the addition.
const std::int64_t kDay = CVxTypeDateTime::kDefaultTime + 24 * 3600 * 8000;  // some day in 2021

// Builds an open leg with what the pairing looks at. CombineType must be CombinationLeg or the
// detail is passed over, the default opening time lies a day before kDay, and the nonzero
// CloseProfit makes it visible which record of a split keeps the original's figures.
Detail Leg(const char* instrument, double volume, const char* tradeId, std::int64_t opened = kDay - 86400) {
    Detail detail;
    detail.InstrumentID = instrument;
    detail.Direction = CVxEnumDirection::Buy;
    detail.Volume = CVxTypeVolume(volume);
    detail.TradeID = tradeId;
    detail.OpenDateTime = CVxTypeDateTime(opened, 0, CVxTypeDateTime::KindDateTime);
    detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
    detail.CloseProfit = CVxTypeMoney(12.5);
    return detail;
}

// The combination detail of one leg of combination trade `combTrade`.
Detail Combination(const Detail& leg, const char* combTrade, int legId) {
    Detail combination = leg;
    combination.CombTradeID = combTrade;
    combination.LegID = legId;
    combination.CombInstrumentID = "SP a&b";
    return combination;
}

// Holds the details that PairCombinationLegs changes in place and the id source it calls. newId
// captures this, so a copied Paired would still count in the original.
struct Paired {
    std::deque<Detail> details;
    int ids = 0;
    // One counter serves all trades, so the suffix shows the order in which pairs were formed:
    // trade 1 gets 1#1 and trade 2 then gets 2#2. The # also marks ids made here, which Pairs
    // relies on.
    SnapshotLegs::NewCombinationID newId = [this](const CVxTypeTradeID& trade) {
        return CVxTypeTradeID(trade.ToString() + "#" + std::to_string(++ids));
    };
    // Per pair id: the (instrument, volume) of its records.
    std::map<std::string, std::vector<std::pair<std::string, double>>> Pairs() const {
        std::map<std::string, std::vector<std::pair<std::string, double>>> pairs;
        for (const Detail& d : details)
            if (d.CombTradeID.ToString().find('#') != std::string::npos)
                pairs[d.CombTradeID.ToString()].emplace_back(d.InstrumentID.ToString(), d.Volume.value);
        return pairs;
    }
};

using Pairs = std::map<std::string, std::vector<std::pair<std::string, double>>>;

}  // namespace

TEST(SnapshotLegs, EqualLegsMakeOnePairWithoutSplitting) {
    Paired p;
    p.details = {Leg("a", 3, "1"), Leg("b", 3, "2")};
    SnapshotLegs::PairCombinationLegs(p.details, {Combination(p.details[0], "9", 0), Combination(p.details[1], "9", 1)},
                                      p.newId);
    EXPECT_EQ(p.details.size(), 2u);
    EXPECT_EQ(p.Pairs(), (Pairs{{"9#1", {{"a", 3}, {"b", 3}}}}));
    EXPECT_EQ(p.details[1].LegID, 1);
    EXPECT_EQ(p.details[0].CombInstrumentID.View(), "SP a&b");
}

TEST(SnapshotLegs, LegsOpenedInDifferentLotsAreCutToPairs) {
    // Leg 0 holds 2 + 4 lots, leg 1 holds 5 + 1.
    Paired p;
    p.details = {Leg("a", 2, "1"), Leg("a", 4, "2"), Leg("b", 5, "3"), Leg("b", 1, "4")};
    std::vector<Detail> combinations;
    for (int i = 0; i < 4; ++i) combinations.push_back(Combination(p.details[i], "9", i < 2 ? 0 : 1));
    // Each step takes the smaller of the two current lots and cuts the larger: 2 against 5 gives 2
    // and leaves b 3; 4 against 3 gives 3 and leaves a 1; 1 against 1 ends it. Two cuts add two
    // records to the four, and the total per leg stays 6.
    SnapshotLegs::PairCombinationLegs(p.details, combinations, p.newId);
    ASSERT_EQ(p.details.size(), 6u);
    EXPECT_EQ(p.Pairs(),
              (Pairs{{"9#1", {{"a", 2}, {"b", 2}}}, {"9#2", {{"a", 3}, {"b", 3}}}, {"9#3", {{"b", 1}, {"a", 1}}}}));
    // The split-off records start with nothing closed.
    EXPECT_EQ(p.details[4].TradeID.ToString(), "3");
    EXPECT_DOUBLE_EQ(p.details[4].CloseProfit.value, 0);
    EXPECT_EQ(p.details[5].TradeID.ToString(), "2");
    EXPECT_DOUBLE_EQ(p.details[2].CloseProfit.value, 12.5);
}

TEST(SnapshotLegs, ADetailBackingTwoCombinationsIsSplitBetweenThem) {
    // One leg-0 detail of 10 lots behind the combinations "1" (4 lots) and "2" (6 lots).
    Paired p;
    p.details = {Leg("a", 10, "1"), Leg("b", 4, "2"), Leg("b", 6, "3")};
    // Trade 1 is paired first although trade 2 is listed first. It takes 4 of a's 10 lots, and the
    // 6 left become a new record at index 3 that meets b's 6 lots for trade 2.
    SnapshotLegs::PairCombinationLegs(p.details,
                                      {Combination(p.details[0], "2", 0), Combination(p.details[2], "2", 1),
                                       Combination(p.details[0], "1", 0), Combination(p.details[1], "1", 1)},
                                      p.newId);
    ASSERT_EQ(p.details.size(), 4u);
    EXPECT_EQ(p.Pairs(), (Pairs{{"1#1", {{"a", 4}, {"b", 4}}}, {"2#2", {{"b", 6}, {"a", 6}}}}));
}

TEST(SnapshotLegs, UnmatchedAndOneLeggedCombinationsFormNoPair) {
    Paired p;
    Detail plain = Leg("a", 2, "1");
    plain.CombineType = CVxEnumPositionDetailCombineType::Plain;  // not a combination leg
    p.details = {plain, Leg("c", 1, "5")};
    p.details[1].CombTradeID = "77";
    // Trade 9 finds neither leg, as one detail is Plain and the other isn't in the list; trade 8
    // finds leg 0 but has no leg 1.
    std::vector<Detail> combinations{Combination(p.details[0], "9", 0), Combination(Leg("b", 2, "x"), "9", 1),
                                     Combination(p.details[1], "8", 0)};
    SnapshotLegs::PairCombinationLegs(p.details, combinations, p.newId);
    EXPECT_EQ(p.details.size(), 2u);
    EXPECT_TRUE(p.Pairs().empty());
    EXPECT_EQ(p.details[1].CombTradeID.ToString(), "77");  // kept, with the leg's data copied
    EXPECT_EQ(p.details[1].CombInstrumentID.View(), "SP a&b");
    EXPECT_TRUE(p.details[0].CombInstrumentID.IsEmpty());
}

// Only details opened on the trading day are redated. Trade 2 exists, yet the detail it matches
// was opened a day earlier and stays as it was.
TEST(SnapshotLegs, TodaysDetailsTakeTheTimeOfTheirOpeningTrade) {
    const CVxTypeDateTime tradingDay(kDay, 0, CVxTypeDateTime::KindDate);
    std::deque<Detail> details{Leg("a", 1, "1", kDay + 3600), Leg("a", 1, "2", kDay - 86400),
                               Leg("a", 1, "3", kDay + 7200)};
    std::vector<CVxStructTrade> trades(3);
    const char* ids[] = {"1", "1", "2"};
    for (int i = 0; i < 3; ++i) {
        trades[i].InstrumentID = "a";
        trades[i].TradeID = ids[i];
        trades[i].Direction = CVxEnumDirection::Buy;
        // Times are kDay + 100, + 200 and + 300; the milliseconds and KindTime differ from what
        // Leg sets, so the checks show that the whole date-time is taken over, not just the
        // seconds.
        trades[i].TradeDateTime = CVxTypeDateTime(kDay + 100 * (i + 1), 250, CVxTypeDateTime::KindTime);
    }
    SnapshotLegs::DateTodaysDetails(details, trades, tradingDay);
    EXPECT_EQ(details[0].OpenDateTime.time, kDay + 200);  // the later trade of the key
    EXPECT_EQ(details[0].OpenDateTime.milliseconds, 250);
    EXPECT_EQ(details[0].OpenDateTime.kind, CVxTypeDateTime::KindTime);
    EXPECT_EQ(details[1].OpenDateTime.time, kDay - 86400);  // an earlier day keeps its date
    EXPECT_EQ(details[2].OpenDateTime.time, kDay + 7200);   // no trade: unchanged
}
