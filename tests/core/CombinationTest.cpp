// Combination instruments: the quote made from the legs and the exchange's own book,
// the money a working combination order freezes, the pairing of leg fills into leg
// details and a combined position, the breaking of a pair on close, the pair ids, and
// the pairing of snapshot legs.
#include "CoreFixture.h"

#include "core/RecalcPasses.h"

namespace CoreTest {
namespace {

// Two spreads on two exchanges share the same prices and margin rates, so differences in the
// results come from the exchange's rules. Orders and fills go in through center, and the results
// are read from storage and from the algorithm's list of waiting pairs.
class Combination : public CoreFixture {
protected:
    static constexpr const char* kShfe = "SP rb2410&rb2501";
    static constexpr const char* kCzce = "SPD SR409&SR501";

    // Legs get their instrument, rates and quotes here, because a combination's quote, margin and
    // commission are all worked out from its legs.
    void SetUp() override {
        for (const char* leg : {"rb2410", "rb2501"}) {
            AddInstrument(leg, 1, 10);
            // Long margin is 0.1 and short margin 0.2, so a leg margined in the wrong direction
            // gives a visibly different amount.
            SetMarginRate(leg, 0.1, 0, 0.2, 0);
            // Opening, closing and closing the same day have different rates, so an amount shows
            // which one was used.
            SetCommissionRate(leg, 0.0001, 0, 0.0002, 0, 0.0003, 0);
        }
        for (const char* leg : {"SR409", "SR501"}) {
            AddInstrument(leg, 3, 10);
            SetMarginRate(leg, 0.1, 0, 0.2, 0);
        }
        // The last price and the price used for margins differ by 10, so the expected amounts show
        // that 5000 is used and not 5010.
        SetQuote("rb2410", 5010, 5000);
        SetQuote("rb2501", 4810, 4800);
        SetQuote("SR409", 5010, 5000);
        SetQuote("SR501", 4810, 4800);
        AddInstrument(kShfe, 1, 10, CVxEnumProductClass::Combination);
        AddInstrument(kCzce, 3, 10, CVxEnumProductClass::Combination);
    }

    // Fills only the first level of the book and the day's volume. Whatever else the quote holds,
    // the last price included, keeps its default.
    static CVxStructQuote Book(const char* id, double bid, double bidVolume, double ask, double askVolume) {
        CVxStructQuote quote;
        quote.InstrumentID = id;
        quote.BidPrice1.value = bid;
        quote.BidVolume1.value = bidVolume;
        quote.AskPrice1.value = ask;
        quote.AskVolume1.value = askVolume;
        quote.Volume.value = 10;
        return quote;
    }

    // The order always has the unique id 0x8001, which the tests use to find it again. The sysID
    // links it to its fills: LegFill has the same default, "S1".
    CVxStructOrder* WorkingCombinationOrder(const char* id, int direction, double volume, const char* sysID = "S1") {
        CVxStructOrder order = Order(0x8001, id, direction, 0, CVxEnumOrderStatus::NoTrade, volume, 200);
        order.Volume.volume.value = volume;
        order.OrderType = CVxEnumOrderType::Combination;
        order.OrderID = sysID;
        return center.OnOrder(order);
    }

    // The trade type is what sends a fill into leg pairing. An ordinary Trade of the same
    // instrument, as used for closing below, is not paired.
    static CVxStructTrade LegFill(const char* leg, const char* tradeID, int direction, double volume, double price,
                                  const char* sysID = "S1") {
        CVxStructTrade trade = Trade(leg, tradeID, direction, 0, volume, price, Today("10:00:00"), sysID);
        trade.TradeType = CVxEnumTradeType::CombinationDerived;
        return trade;
    }

    // Returns pointers into storage in key order. There is no filter on volume, so legs that have
    // been emptied are counted too.
    std::vector<const CVxStructPositionDetail*> LegDetails() const {
        std::vector<const CVxStructPositionDetail*> legs;
        for (const auto& [key, detail] : storage.Details()) {
            if (detail.CombineType == CVxEnumPositionDetailCombineType::CombinationLeg) legs.push_back(&detail);
        }
        return legs;
    }

    // The cast is unchecked, so it holds only as long as the algorithm under 31 is a
    // CAlgorithmCombine.
    CAlgorithmCombine& Shfe() { return static_cast<CAlgorithmCombine&>(Algorithm(31)); }
};

TEST_F(Combination, QuoteFromLegsMergesTheExchangeBook) {
    const CVxStructQuote leg1 = Book("rb2410", 104, 7, 105, 4);
    const CVxStructQuote leg2 = Book("rb2501", 99, 2, 100, 9);
    // A copy, so the tests can set the exchange's own book on it without touching the stored
    // quote.
    CVxStructQuote combination = *storage.GetQuote(kShfe);

    // To buy the spread is to buy leg 1 at its ask and sell leg 2 at its bid; the made bid is the
    // reverse. Each side's volume is the smaller of the two used: min(4, 2) = 2 for the ask and
    // min(7, 9) = 7 for the bid.
    const CVxStructQuote* made = center.SynthesizeCombinationQuote(combination, leg1, leg2);
    EXPECT_DOUBLE_EQ(6, made->AskPrice1.value);   // 105 − 99
    EXPECT_DOUBLE_EQ(2, made->AskVolume1.value);  // the smaller of 4 and 2
    EXPECT_DOUBLE_EQ(4, made->BidPrice1.value);   // 104 − 100
    EXPECT_DOUBLE_EQ(7, made->BidVolume1.value);
    // The returned pointer is the stored quote itself, so the call has already updated storage.
    EXPECT_EQ(made, storage.GetQuote(kShfe));

    // A better ask of the exchange's own book replaces the made one; an equal one adds.
    combination.CombAskPrice.value = 5;
    combination.CombAskVolume.value = 3;
    made = center.SynthesizeCombinationQuote(combination, leg1, leg2);
    EXPECT_DOUBLE_EQ(5, made->AskPrice1.value);
    EXPECT_DOUBLE_EQ(3, made->AskVolume1.value);
    // Now equal to the made ask of 105 − 99 = 6, so the volumes add: 2 from the legs and 3 from
    // the exchange make 5.
    combination.CombAskPrice.value = 6;
    made = center.SynthesizeCombinationQuote(combination, leg1, leg2);
    EXPECT_DOUBLE_EQ(6, made->AskPrice1.value);
    EXPECT_DOUBLE_EQ(5, made->AskVolume1.value);

    // Legs without prices leave the previous values.
    const double last = made->LastPrice.value;
    // Default quotes have no prices to subtract, so there is nothing to make a new price from.
    made = center.SynthesizeCombinationQuote(*made, CVxStructQuote(), CVxStructQuote());
    EXPECT_DOUBLE_EQ(6, made->AskPrice1.value);
    EXPECT_DOUBLE_EQ(last, made->LastPrice.value);
}

TEST_F(Combination, CombinationQuotesComeFromLegQuotesAndTheExchangeBook) {
    // Same figures as in the test above, but passed in through OnQuote, which has to find the
    // combination from its legs.
    center.OnQuote(Book("rb2410", 104, 7, 105, 4));
    center.OnQuote(Book("rb2501", 99, 2, 100, 9));
    EXPECT_DOUBLE_EQ(6, storage.GetQuote(kShfe)->AskPrice1.value);
    // The exchange's quote of the combination is not stored as it came.
    center.OnQuote(Book(kShfe, 3, 1, 5, 3));
    const CVxStructQuote* stored = storage.GetQuote(kShfe);
    EXPECT_DOUBLE_EQ(5, stored->AskPrice1.value);
    EXPECT_DOUBLE_EQ(3, stored->AskVolume1.value);
    EXPECT_DOUBLE_EQ(4, stored->BidPrice1.value);  // its bid 3 is worse than the made 4
    // The exchange's own ask is kept in a field apart from the merged AskPrice1.
    EXPECT_DOUBLE_EQ(5, stored->CombAskPrice.value);
}

TEST_F(Combination, WorkingOrderFreezesMarginOnBothLegs) {
    CVxStructOrder* order = WorkingCombinationOrder(kShfe, 1, 2);
    ASSERT_NE(nullptr, order);
    // Buy leg 1 at 5000, sell leg 2 at 4800: 0.1 × 5000 × 10 × 2 + 0.2 × 4800 × 10 × 2.
    EXPECT_DOUBLE_EQ(10000 + 19200, order->FrozenMargin.value);
    // The account shows the same amount because this is the only working order so far.
    EXPECT_DOUBLE_EQ(10000 + 19200, storage.GetAccount().FrozenMargin.value);
    // Both legs at the opening rate: 0.0001 × (5000 + 4800) × 10 × 2.
    EXPECT_DOUBLE_EQ(19.6, order->FrozenCommission.value);

    // CZCE margins both legs in the order's direction, and with the discount only leg 1.
    CVxStructOrder czce = Order(0xC001, kCzce, 1, 0, CVxEnumOrderStatus::NoTrade, 2, 200);
    czce.OrderType = CVxEnumOrderType::Combination;
    czce.Volume.volume.value = 2;
    EXPECT_DOUBLE_EQ(10000 + 9600, center.OnOrder(czce)->FrozenMargin.value);
    storage.SetDiscountCZCE(1);
    // A new id makes this a second order, so its margin is worked out from the start with the
    // discount on. Only leg 1 remains: 0.1 × 5000 × 10 × 2 = 10000.
    czce.UniqueID = 0xC002;
    EXPECT_DOUBLE_EQ(10000, center.OnOrder(czce)->FrozenMargin.value);
}

// Calls the algorithm directly to see its return value. True with 0 means that no margin is due,
// while false means that the margin could not be worked out.
TEST_F(Combination, FrozenMarginNeedsLegPrices) {
    CAlgorithmCombine& algorithm = Shfe();
    CVxStructOrder order = Order(1, kShfe, 1, 0, CVxEnumOrderStatus::NoTrade, 1, 200);
    // This order does not go through center, so it is linked to the records in storage by hand.
    LinkRecord(storage, order);
    CVxTypeMoney out;
    double delta = 0;

    // A closing order freezes leg volume, not margin.
    order.Offset = CVxEnumOffsetFlag::Close;
    EXPECT_TRUE(algorithm.CalcFrozenMargin(order, out, delta));
    EXPECT_EQ(0.0, out.value);

    order.Offset = CVxEnumOffsetFlag::Open;
    // Only leg 2 loses its price. Leg 1 alone would give 0.1 × 5000 × 10 = 5000, so the zeros
    // below also show that no partial sum gets out.
    CVxStructQuote quote = *storage.GetQuote("rb2501");
    quote.PreSettlementPrice = CVxTypePrice();
    storage.StoreQuote(quote);
    EXPECT_FALSE(algorithm.CalcFrozenMargin(order, out, delta));
    EXPECT_EQ(0.0, out.value);
    EXPECT_EQ(0.0, delta);
}

TEST_F(Combination, LegFillsPairIntoDetailsAndACombinedPosition) {
    WorkingCombinationOrder(kShfe, 1, 2);
    center.OnTrade(LegFill("rb2410", "A1", 1, 1, 5010));
    center.OnTrade(LegFill("rb2410", "A2", 1, 1, 5012));
    // Both fills are of the first leg, so each waits as a pending pair and no detail is made yet.
    EXPECT_EQ(2u, Shfe().PendingPairs().size());
    EXPECT_TRUE(LegDetails().empty());

    // One fill of 2 lots completes both waiting pairs. It is split into two details of 1 lot, so
    // there are four leg details in all.
    center.OnTrade(LegFill("rb2501", "B1", 2, 2, 4808));
    EXPECT_TRUE(Shfe().PendingPairs().empty());
    const auto legs = LegDetails();
    ASSERT_EQ(4u, legs.size());
    std::set<std::string> pairIDs;
    for (const CVxStructPositionDetail* leg : legs) {
        pairIDs.insert(leg->CombTradeID.ToString());
        EXPECT_EQ(kShfe, leg->CombInstrumentID.View());
        EXPECT_DOUBLE_EQ(1, leg->Volume.value);
        EXPECT_EQ(leg->InstrumentID == CVxTypeInstrumentID("rb2410") ? 0 : 1, leg->LegID);
        EXPECT_EQ(leg->LegID == 0 ? CVxEnumDirection::Buy : CVxEnumDirection::Sell, leg->Direction.code);
    }
    // Two ids over four details: both legs of a pair carry the same id.
    EXPECT_EQ((std::set<std::string>{"10000", "10001"}), pairIDs);

    ASSERT_EQ(1u, storage.Combines().size());
    const CVxStructPositionCombine& combine = storage.Combines().begin()->second;
    EXPECT_DOUBLE_EQ(2, combine.Volume.value);
    // The price of a combined position is the leg 1 price minus the leg 2 price, averaged by
    // volume: (202 + 204) / 2 = 203.
    EXPECT_DOUBLE_EQ(((5010 - 4808) + (5012 - 4808)) / 2.0, combine.OpenPrice.value);
    EXPECT_EQ("rb2410", combine.Leg1InstrumentID.ToString());
    EXPECT_EQ("rb2501", combine.Leg2InstrumentID.ToString());

    // The order counts each pair of leg fills once, through its first leg.
    const CVxStructOrder* order = storage.FindOrder(0x8001);
    // The fills add up to 4 lots, 2 on each leg, but the order has traded 2 lots of the
    // combination.
    EXPECT_DOUBLE_EQ(2, order->VolumeTraded.value);
    EXPECT_DOUBLE_EQ(0, order->VolumeTotal.value);
    EXPECT_EQ(CVxEnumOrderStatus::AllTraded, order->OrderStatus.code);
}

// Two of the three second-leg lots pair with the waiting fill, and one lot is left over.
TEST_F(Combination, LargerFillPairsWhatWaitsAndWaitsWithTheRest) {
    WorkingCombinationOrder(kShfe, 1, 3);
    center.OnTrade(LegFill("rb2410", "A1", 1, 2, 5010));
    center.OnTrade(LegFill("rb2501", "B1", 2, 3, 4808));
    ASSERT_EQ(1u, Shfe().PendingPairs().size());
    const CCombineTradePair& rest = Shfe().PendingPairs().begin()->second;
    EXPECT_DOUBLE_EQ(1, rest.volume.value);
    // The leftover has only its second-leg price. The invalid first price marks the side that is
    // still missing.
    EXPECT_FALSE(rest.leg1Price.IsValid());
    EXPECT_DOUBLE_EQ(4808, rest.leg2Price.value);
    EXPECT_EQ(2u, LegDetails().size());
    EXPECT_DOUBLE_EQ(2, storage.Combines().begin()->second.Volume.value);

    // A fill of no known order and no waiting partner makes nothing, and says so.
    LogCapture log;
    center.OnTrade(LegFill("rb2410", "X1", 1, 1, 5010, "S9"));
    // The one pending pair belongs to order S1. The fill of S9 neither joins it nor starts a pair
    // of its own.
    EXPECT_EQ(1u, Shfe().PendingPairs().size());
    EXPECT_EQ(2u, LegDetails().size());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_NE(std::string::npos, log.lines[0].find("组合腿成交 X1 (rb2410, 报单 S9) 的 1 手未配成组合持仓")) << log.lines[0];
}

// The pair has 2 lots and one lot of leg 1 is closed. The partner's position stays at 2 lots, but
// its detail splits into 1 lot still combined and 1 lot plain.
TEST_F(Combination, ClosingOneLegFreesThePartnerAsAPlainDetail) {
    WorkingCombinationOrder(kShfe, 1, 2);
    center.OnTrade(LegFill("rb2410", "A1", 1, 2, 5010));
    center.OnTrade(LegFill("rb2501", "B1", 2, 2, 4808));

    center.OnTrade(Trade("rb2410", "C1", 2, CVxEnumOffsetFlag::CloseToday, 1, 5020));
    const CVxStructPosition* partnerShort = FindPosition("rb2501", 2, 1);
    ASSERT_NE(nullptr, partnerShort);
    EXPECT_DOUBLE_EQ(2, partnerShort->Position.value);
    double plain = 0, combined = 0;
    for (const auto& [key, detail] : storage.Details()) {
        if (detail.InstrumentID != CVxTypeInstrumentID("rb2501")) continue;
        (detail.CombineType == CVxEnumPositionDetailCombineType::Plain ? plain : combined) += detail.Volume.value;
    }
    EXPECT_DOUBLE_EQ(1, plain);
    EXPECT_DOUBLE_EQ(1, combined);
    // One closed leg lot breaks one lot of the combined position, which goes from 2 to 1.
    EXPECT_DOUBLE_EQ(1, storage.Combines().begin()->second.Volume.value);
    EXPECT_DOUBLE_EQ(1, FindPosition("rb2410", 1, 1)->Position.value);
    // The day's opened volume is counted once.
    EXPECT_DOUBLE_EQ(2, partnerShort->TodayOpenVolume.value);

    // The closing fill of the other leg finds the plain detail first.
    center.OnTrade(Trade("rb2501", "C2", 1, CVxEnumOffsetFlag::CloseToday, 1, 4800));
    for (const auto& [key, detail] : storage.Details()) {
        if (detail.InstrumentID == CVxTypeInstrumentID("rb2501")) {
            // The closing fill uses up the freed plain lot, whose record stays stored with volume
            // 0, and leaves the combined lot alone.
            EXPECT_DOUBLE_EQ(detail.CombineType == CVxEnumPositionDetailCombineType::Plain ? 0 : 1,
                             detail.Volume.value);
        }
    }
}

// More pending pairs than a time-based identifier told apart in one second: every
// first-leg fill waits under an identifier of its own, the second legs pair with the
// first ones in the order they came, and no fill is lost.
TEST_F(Combination, ManyPendingPairsInOneSecondKeepTheirOrderAndEveryFill) {
    constexpr int kOrders = 600;
    for (int i = 0; i < kOrders; ++i) {
        const std::string sys = "S" + std::to_string(i);
        // Ids from 0x9000 up stay clear of 0x8001, which WorkingCombinationOrder uses further
        // down.
        CVxStructOrder order = Order(0x9000 + i, kShfe, 1, 0, CVxEnumOrderStatus::NoTrade, 1, 200);
        order.Volume.volume.value = 1;
        order.OrderType = CVxEnumOrderType::Combination;
        order.OrderID = sys.c_str();
        center.OnOrder(order);
        center.OnTrade(LegFill("rb2410", ("A" + std::to_string(i)).c_str(), 1, 1, 5010, sys.c_str()));
    }
    std::set<std::int32_t> identifiers;
    for (const auto& [identifier, pair] : Shfe().PendingPairs()) identifiers.insert(identifier);
    // Two fills waiting under one identifier would leave fewer entries than fills.
    EXPECT_EQ(identifiers.size(), static_cast<std::size_t>(kOrders)) << "identifiers unique";
    for (int i = 0; i < kOrders; ++i)
        center.OnTrade(LegFill("rb2501", ("B" + std::to_string(i)).c_str(), 2, 1, 4808, ("S" + std::to_string(i)).c_str()));
    EXPECT_TRUE(Shfe().PendingPairs().empty());
    EXPECT_EQ(LegDetails().size(), static_cast<std::size_t>(2 * kOrders));
    // Same instrument, direction and hedge flag, so all 600 pairs gather in a single combined
    // position.
    ASSERT_EQ(storage.Combines().size(), 1u);
    EXPECT_DOUBLE_EQ(kOrders, storage.Combines().begin()->second.Volume.value);

    // One order's first-leg fills, one lot each, then one second-leg fill of them all: the
    // pairs are made in the order the first legs came.
    WorkingCombinationOrder(kShfe, 1, kOrders, "ONE");
    for (int i = 0; i < kOrders; ++i)
        center.OnTrade(LegFill("rb2410", ("C" + std::to_string(i)).c_str(), 1, 1, 5010, "ONE"));
    center.OnTrade(LegFill("rb2501", "D", 2, kOrders, 4808, "ONE"));
    std::map<int, long> pairOf;  // first-leg fill number -> its pair id
    for (const CVxStructPositionDetail* leg : LegDetails()) {
        const std::string trade = leg->TradeID.ToString();
        // Keeps only first legs of the "C" fills, as the "A" legs of the first half are still in
        // storage. Pair ids are hexadecimal text, hence base 16.
        if (leg->LegID == 0 && trade[0] == 'C') pairOf[std::stoi(trade.substr(1))] = std::stol(leg->CombTradeID.ToString(), nullptr, 16);
    }
    // Must hold before the loop: with all 600 entries present, pairOf[0] finds an entry and does
    // not insert one while the map is being walked.
    ASSERT_EQ(pairOf.size(), static_cast<std::size_t>(kOrders));
    // Fill n must have the pair id of fill 0 plus n. An order by trade id text would put C10
    // before C2 and fail here.
    for (const auto& [fill, pair] : pairOf) EXPECT_EQ(pair, pairOf[0] + fill) << fill;
}

TEST_F(Combination, PairIdsCountInHexOverTheOldText) {
    EXPECT_EQ("10000", storage.MakeComTradeID(CVxTypeTradeID()).ToString());
    EXPECT_EQ("10001", storage.MakeComTradeID(CVxTypeTradeID()).ToString());
    // The new id and an underscore cover the first six characters of "123456789", and the
    // remaining "789" is kept. "12345" below is no longer than the id itself, so nothing is left
    // to append. The counter moves on with each call.
    EXPECT_EQ("10002_789", storage.MakeComTradeID(CVxTypeTradeID("123456789")).ToString());
    EXPECT_EQ("10003", storage.MakeComTradeID(CVxTypeTradeID("12345")).ToString());
}

TEST_F(Combination, SnapshotLegsPairByTheirPairId) {
    auto leg = [](const char* id, int direction, double price, int legID, const char* pair, const char* tradeID) {
        CVxStructPositionDetail detail = Detail(id, direction, 1, price, Yesterday(), tradeID);
        detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
        detail.LegID = legID;
        detail.CombTradeID = pair;
        detail.CombInstrumentID = kShfe;
        return detail;
    };
    // P1 has both legs and gives one combined lot at 5010 − 4808 = 202, in the direction of its
    // first leg. P2 has no second leg, so it makes no combined position, but its detail is still
    // kept.
    RebuildFromDetails({leg("rb2410", 1, 5010, 0, "P1", "A1"), leg("rb2501", 2, 4808, 1, "P1", "B1"),
                        leg("rb2410", 1, 5020, 0, "P2", "A2")},
                       registry);
    ASSERT_EQ(1u, storage.Combines().size());
    const CVxStructPositionCombine& combine = storage.Combines().begin()->second;
    EXPECT_DOUBLE_EQ(1, combine.Volume.value);
    EXPECT_DOUBLE_EQ(202, combine.OpenPrice.value);
    EXPECT_EQ(CVxEnumDirection::Buy, combine.Direction.code);
    EXPECT_EQ(3u, storage.Details().size());
}

TEST_F(Combination, CzceSecondLegIsFreeWithTheDiscount) {
    CVxStructPositionDetail leg2 = Detail("SR501", 1, 1, 4800, Yesterday(), "B1");
    leg2.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
    // Marks the detail as the second leg, the one that the discount frees.
    leg2.LegID = 1;
    // Without the discount the leg is margined like any other: 0.1 × 4800 × 10 × 1 = 4800.
    EXPECT_DOUBLE_EQ(4800, ApplyDetail(leg2)->Margin.value);
    storage.SetDiscountCZCE(1);
    // Stored again under the same key after the switch, so its new margin of 0 replaces the 4800
    // that it had added to the account.
    CVxStructPositionDetail* stored = ApplyDetail(leg2);
    EXPECT_EQ(0.0, stored->Margin.value);
    EXPECT_EQ(0.0, storage.GetAccount().CurrMargin.value);
}

}  // namespace
}  // namespace CoreTest
