// The CZCE margin discount is kept pair by pair, never recomputed as a whole. Random but
// seeded days on CZCE instruments and their spreads — log-ins with a start-of-day book
// of plain details and paired legs (the switch turned now and then), opening and closing
// trades, combination fills, ticks under every margin algorithm, new margin rates —
// must leave the account's discount exactly equal to a recomputation over the stored
// positions after every step.
#include "CoreFixture.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "core/RecalcPasses.h"

namespace CoreTest {
namespace {

// The order matters: the legs of kSpreads[n] are kLegs[2 * n] and kLegs[2 * n + 1], and the code
// below finds them by that index.
const char* const kLegs[] = {"SR409", "SR501", "CF409", "CF501"};
const char* const kSpreads[] = {"SPD SR409&SR501", "SPD CF409&CF501"};

class DiscountProperty : public CoreFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        rng_.seed(GetParam());
        for (const char* id : kLegs) {
            AddInstrument(id, 3, 10);
            SetQuote(id, 5000, 5000);
            // The two sides get different rates, so long and short margins differ even at equal
            // volume and the choice of the smaller one is put to the test.
            SetMarginRate(id, 0.1, 0, 0.12, 0);
        }
        SetMarginRate("SR409", 0.08, 0, 0.08, 0, CVxEnumHedgeFlag::Hedge);
        // An SHFE instrument held long and short is no part of the discount.
        AddInstrument("rb2410", 1, 10);
        SetQuote("rb2410", 3000, 3000);
        SetMarginRate("rb2410", 0.1, 0, 0.1, 0);
        for (const char* spread : kSpreads) AddInstrument(spread, 3, 10, CVxEnumProductClass::Combination);
        storage.SetMarginAlgorithm(CVxEnumMarginAlgorithm::LastPrice);
        storage.SetDiscountCZCE(1);
        // Comes last, because loading the book values its details with the instruments, quotes,
        // rates and settings stored above.
        LogIn(StartOfDay());
    }

    // Gives 0 to n − 1, so n must not be 0. The slight bias of the modulo does not matter here.
    unsigned Pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    bool Chance(unsigned percent) { return Pick(100) < percent; }
    const char* AnyInstrument() { return Chance(85) ? kLegs[Pick(4)] : "rb2410"; }
    int AnyHedge() { return Chance(80) ? CVxEnumHedgeFlag::Speculation : CVxEnumHedgeFlag::Hedge; }
    // One serial serves all prefixes and is not reset by a new log-in, so an id is not used twice
    // within a test.
    std::string NextID(const char* prefix) { return prefix + std::to_string(++serial_); }

    // Plain details of both sides, and legs paired by their pair id.
    std::vector<CVxStructPositionDetail> StartOfDay() {
        std::vector<CVxStructPositionDetail> details;
        for (int i = 0; i < 12; ++i) {
            details.push_back(Detail(AnyInstrument(), 1 + Pick(2), 1 + Pick(4), 4980 + Pick(41), Yesterday(),
                                     NextID("Y"), AnyHedge()));
        }
        for (int i = 0; i < 3; ++i) {
            const unsigned spread = Pick(2);
            const std::string pair = NextID("P");
            const int direction = 1 + static_cast<int>(Pick(2));
            for (int leg = 0; leg < 2; ++leg) {
                CVxStructPositionDetail detail =
                    Detail(kLegs[2 * spread + leg], leg == 0 ? direction : 3 - direction, 1 + Pick(3),
                           4980 + Pick(41), Yesterday(), NextID("Y"));
                detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
                detail.LegID = leg;
                detail.CombTradeID = pair;
                detail.CombInstrumentID = kSpreads[spread];
                details.push_back(detail);
            }
        }
        return details;
    }

    void LogIn(const std::vector<CVxStructPositionDetail>& details) {
        // No quotes are passed; ticks go on from those stored in SetUp.
        center.LoadSnapshot({}, CVxStructAccount(), details);
    }

    // A later log-in, perhaps to a broker with the other CZCE rule: the positions are
    // rebuilt from the details held.
    void LogInAgain() {
        // The details are copied out first, since loading the snapshot replaces the stored ones.
        // Fully closed details are left behind.
        std::vector<CVxStructPositionDetail> held;
        for (const auto& [key, detail] : storage.Details()) {
            if (!detail.Volume.IsZero()) held.push_back(detail);
        }
        // The switch is turned before the load, so the new book is built under the new rule and
        // the check after this step sees the two agree.
        if (Chance(30)) storage.SetDiscountCZCE(!storage.GetDiscountCZCE());
        LogIn(held);
    }

    void Traded(const char* id, int direction, int offset) {
        // Closing trades are drawn without looking at what is held, so they may meet a smaller
        // position or none at all.
        center.OnTrade(CoreFixture::Trade(id, NextID("T"), direction, offset, 1 + Pick(3), 4990 + Pick(21),
                                          Today("10:00:00")));
    }

    // A combination order filled leg by leg.
    void CombinationFill() {
        const unsigned spread = Pick(2);
        const int direction = 1 + static_cast<int>(Pick(2));
        const double volume = 1 + Pick(2);
        const std::string sysID = NextID("S");
        // NextID has just raised the serial, so the order id is new as well. The order is sent
        // before its fills, which refer to it by the shared system id.
        CVxStructOrder order = Order(0x4000 + serial_, kSpreads[spread], direction, 0, CVxEnumOrderStatus::NoTrade,
                                     volume, 20);
        order.Volume.volume.value = volume;
        order.OrderType = CVxEnumOrderType::Combination;
        order.OrderID = sysID;
        center.OnOrder(order);
        for (int leg = 0; leg < 2; ++leg) {
            // The first leg trades in the order's direction and the second against it, both for
            // the full order volume.
            CVxStructTrade fill = CoreFixture::Trade(kLegs[2 * spread + leg], NextID("L"),
                                                     leg == 0 ? direction : 3 - direction, 0, volume,
                                                     4990 + Pick(21), Today("10:30:00"), sysID);
            fill.TradeType = CVxEnumTradeType::CombinationDerived;
            center.OnTrade(fill);
        }
    }

    void Tick() {
        CVxStructQuote quote = *storage.GetQuote(AnyInstrument());
        quote.LastPrice.value = 4970 + Pick(61);
        // At least one lot is added, so the quote counts as traded. The turnover grows by a single
        // lot's worth whatever is added here, which moves the average price away from the last
        // price and lets the margin algorithms differ.
        quote.Volume.value += 1 + Pick(5);
        quote.Turnover.value += quote.LastPrice.value * 10;
        center.OnQuote(quote);
    }

    void NewMarginRate() {
        CVxStructMarginRate rate;
        rate.IsValid = 1;
        rate.InstrumentID = kLegs[Pick(4)];
        rate.HedgeFlag = AnyHedge();
        // Ratios run from 0.05 to 0.14 and per-lot amounts from 0 to 2, drawn separately for each
        // side, so the smaller side of a pair can change.
        rate.LongMarginRatioByMoney = 0.05 + 0.01 * Pick(10);
        rate.LongMarginRatioByVolume = Pick(3);
        rate.ShortMarginRatioByMoney = 0.05 + 0.01 * Pick(10);
        rate.ShortMarginRatioByVolume = Pick(3);
        center.ApplyMarginRates({rate});
    }

    void Step() {
        // One draw picks the step: 25% opening, 15% closing, 10% combination fills, 25% ticks, 5%
        // algorithm changes, 10% margin rates and 10% log-ins.
        const unsigned op = Pick(100);
        if (op < 25) {
            Traded(AnyInstrument(), 1 + Pick(2), CVxEnumOffsetFlag::Open);
        } else if (op < 40) {
            Traded(AnyInstrument(), 1 + Pick(2), CVxEnumOffsetFlag::Close);
        } else if (op < 50) {
            CombinationFill();
        } else if (op < 75) {
            Tick();
        } else if (op < 80) {
            const int algorithms[] = {'1', '2', '3', '4', CVxEnumMarginAlgorithm::LastThenSettlement};
            storage.SetMarginAlgorithm(algorithms[Pick(5)]);
        } else if (op < 90) {
            NewMarginRate();
        } else {
            LogInAgain();
        }
    }

    // The discount by its definition, over every stored position in key order.
    double Recomputed() {
        if (!storage.GetDiscountCZCE()) return 0;
        // Instruments that are a leg of some stored combination; margin is left out just for
        // these.
        std::set<CVxTypeInstrumentID> legs;
        for (const auto& [key, combine] : storage.Combines()) {
            legs.insert(combine.Leg1InstrumentID);
            legs.insert(combine.Leg2InstrumentID);
        }
        auto chargeable = [&](const CVxStructPosition& position) {
            double margin = position.Margin.value;
            if (!legs.count(position.InstrumentID)) return margin;
            for (const CVxStructPositionDetail* detail : storage.PositionDetails(position.GetKey())) {
                if (detail->CombineType != CVxEnumPositionDetailCombineType::CombinationLeg) continue;
                // Margin of paired legs does not count towards the discount: a position with 5000
                // of margin, 2000 of it on leg details, enters with 3000.
                margin -= detail->Margin.value;
                if (!detail->Margin.IsZero()) legMarginLeftOut_ = true;
            }
            return margin;
        };
        double discount = 0;
        for (const auto& [key, position] : storage.Positions()) {
            // Starts from the long side, so each pair is counted once.
            if (position.ExchangeID != CVxEnumExchangeType::CZCE || position.Direction == CVxEnumDirection::Sell) {
                continue;
            }
            // The hedge flag is part of the key, so a speculative long is not paired with a hedge
            // short.
            const CVxStructPosition* shortSide = storage.FindPosition(CVxStructPosition::Key(
                position.InstrumentID, CVxEnumDirection::Sell, position.HedgeFlag, position.ExchangeID));
            // The smaller side is the discount: 5000 long against 6000 short gives 5000. Without a
            // short position there is none.
            if (shortSide) discount += std::min(chargeable(position), chargeable(*shortSide));
        }
        return discount;
    }

    std::mt19937 rng_;
    unsigned serial_ = 0;
    bool legMarginLeftOut_ = false;
};

TEST_P(DiscountProperty, EqualsARecomputationAfterEveryStep) {
    bool discounted = false;
    for (int step = 0; step < 300; ++step) {
        Step();
        SCOPED_TRACE(step);
        const double expected = Recomputed();
        // Exact equality on purpose: a discount kept up by adding and subtracting would fail on
        // its rounding residue. ASSERT stops the day at the first wrong step, whose number the
        // trace prints.
        ASSERT_EQ(expected, storage.GetAccount().MarginAdjust.value);
        if (expected > 0) discounted = true;
    }
    // The days did what the property is about.
    EXPECT_TRUE(discounted);
    // Checked for each seed on its own, so a change to the odds, the step count or the draws can
    // fail here even though every discount matched.
    EXPECT_TRUE(legMarginLeftOut_);
}

// The upper bound is excluded: seeds 1 to 16, each a separate test with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Seeds, DiscountProperty, ::testing::Range(1u, 17u));

}  // namespace
}  // namespace CoreTest
