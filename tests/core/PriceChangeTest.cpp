// The price-change pass: revaluation of an instrument's positions and details, the
// margin change carried into positions and the account, and what it skips.
#include "CoreFixture.h"

#include <functional>

#include "core/RecalcPasses.h"

namespace CoreTest {
namespace {

class PriceChange : public CoreFixture {
protected:
    void SetUp() override {
        AddInstrument("rb2410", 1, 10);
        SetQuote("rb2410", 3000, 3000);
        SetMarginRate("rb2410", 0.1, 0, 0.1, 0);
        storage.SetMarginAlgorithm('2');  // margined at the last price
        a = ApplyDetail(Detail("rb2410", 1, 2, 2990, Today(), "1"));
        b = ApplyDetail(Detail("rb2410", 1, 1, 2995, Today(), "2"));
        c = ApplyDetail(Detail("rb2410", 2, 3, 3050, Yesterday(), "3"));
        storage.ClearChanged();
    }

    void MoveTo(double price) {
        storage.GetQuote("rb2410")->LastPrice.value = price;
        OnPriceChanged(registry, "rb2410", CVxTypePrice(price));
    }

    CVxStructPositionDetail *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(PriceChange, MovesBelowAThousandthChangeNothing) {
    MoveTo(3000.0005);
    EXPECT_TRUE(storage.ChangedDetails().empty());
    EXPECT_TRUE(storage.ChangedPositions().empty());
    EXPECT_DOUBLE_EQ(3000, a->LastPrice.value);
}

TEST_F(PriceChange, RevaluesEveryDetailAndCarriesTheMarginChange) {
    const CVxStructAccount& account = storage.GetAccount();
    const double marginBefore = account.CurrMargin.value;
    MoveTo(3001);
    for (const CVxStructPositionDetail* detail : {a, b, c}) EXPECT_DOUBLE_EQ(3001, detail->LastPrice.value);
    EXPECT_DOUBLE_EQ(2 * 10 * (3001 - 2990), a->PositionProfit.value);
    EXPECT_DOUBLE_EQ(1 * 10 * (3001 - 2995), b->FloatProfit.value);
    EXPECT_DOUBLE_EQ(3 * 10 * (3000 - 3001), c->PositionProfit.value);  // held at the settlement
    EXPECT_DOUBLE_EQ(3 * 10 * (3050 - 3001), c->FloatProfit.value);
    EXPECT_NEAR(2 * 10 * 3001 * 0.1, a->Margin.value, 1e-9);
    EXPECT_NEAR(3 * 10 * 3000 * 0.1, c->Margin.value, 1e-9);  // older: previous settlement

    CVxStructPosition* longs = FindPosition("rb2410", 1, 1);
    CVxStructPosition* shorts = FindPosition("rb2410", 2, 1);
    EXPECT_DOUBLE_EQ(3001, longs->LastPrice.value);
    EXPECT_NEAR(a->PositionProfit.value + b->PositionProfit.value, longs->PositionProfit.value, 1e-9);
    EXPECT_NEAR(a->FloatProfit.value + b->FloatProfit.value, longs->FloatProfit.value, 1e-9);
    EXPECT_NEAR(a->Margin.value + b->Margin.value, longs->Margin.value, 1e-9);
    EXPECT_NEAR(c->PositionProfit.value, shorts->PositionProfit.value, 1e-9);
    EXPECT_NEAR(marginBefore + 3 * 10 * 1 * 0.1, account.CurrMargin.value, 1e-9);
    EXPECT_NEAR(a->PositionProfit.value + b->PositionProfit.value + c->PositionProfit.value,
                account.PositionProfit.value, 1e-9);
    EXPECT_EQ(3u, storage.ChangedDetails().size());
    EXPECT_EQ(2u, storage.ChangedPositions().size());
    EXPECT_EQ(1u, storage.ChangedAccount().size());
}

TEST_F(PriceChange, EmptyPositionsAreNotRevalued) {
    CVxStructPositionDetail closed = *c;
    closed.Volume.value = 0;
    ApplyDetail(closed, c);
    CVxStructPosition* shorts = FindPosition("rb2410", 2, 1);
    ASSERT_EQ(0.0, shorts->Position.value);
    storage.ClearChanged();
    MoveTo(3010);
    EXPECT_FALSE(storage.ChangedPositions().Contains(shorts));
    EXPECT_FALSE(storage.ChangedDetails().Contains(c));
    EXPECT_DOUBLE_EQ(3010, a->LastPrice.value);

    // Opened again at 3010, the position is revalued when the price returns to 3000.
    CVxStructPositionDetail* reopened = ApplyDetail(Detail("rb2410", 2, 1, 3010, Today(), "4"));
    MoveTo(3000);
    EXPECT_DOUBLE_EQ(3000, reopened->LastPrice.value);
    EXPECT_DOUBLE_EQ(10 * (3010 - 3000), reopened->PositionProfit.value);
    EXPECT_DOUBLE_EQ(reopened->PositionProfit.value, shorts->PositionProfit.value);
}

TEST_F(PriceChange, AnUnusablePriceDropsProfitsFromTheAccount) {
    MoveTo(3001);
    MoveTo(kNoValue);
    EXPECT_EQ(0.0, a->PositionProfit.value);
    EXPECT_EQ(0.0, c->PositionProfit.value);
    EXPECT_NEAR(0.0, storage.GetAccount().PositionProfit.value, 1e-9);
}

// Each held detail of the instrument is revalued once, under the position it belongs to:
// every held detail at the price, every position's margin the sum of its details'.
void ExpectWalkedAt(CCoreStorage& storage, const char* step, double price, const char* instrument = "rb2410") {
    for (const auto& [key, position] : storage.Positions()) {
        if (position.InstrumentID != CVxTypeInstrumentID(instrument)) continue;
        double margin = 0;
        for (const CVxStructPositionDetail* detail : storage.PositionDetails(key)) {
            EXPECT_DOUBLE_EQ(price, detail->LastPrice.value) << step << " " << detail->TradeID.ToString();
            margin += detail->Margin.value;
        }
        EXPECT_NEAR(margin, position.Margin.value, 1e-6) << step << " direction " << position.Direction.code
                                                        << " hedge " << position.HedgeFlag.code;
    }
}

// The pass walks the details as the positions hold them after every change of them since
// the last tick: a new detail, one moved to another position, and the lists emptied and
// filled again (a new trading day, a new login).
TEST_F(PriceChange, TheNextTickWalksTheDetailsAsTheyAreNow) {
    SetMarginRate("rb2410", 0.2, 0, 0.2, 0, CVxEnumHedgeFlag::Hedge);
    MoveTo(3001);
    ExpectWalkedAt(storage, "first tick", 3001);

    CVxStructPositionDetail* d = ApplyDetail(Detail("rb2410", 1, 4, 3001, Today(), "4"));
    MoveTo(3002);
    ExpectWalkedAt(storage, "a new detail", 3002);
    EXPECT_DOUBLE_EQ(4 * 10 * (3002 - 3001), d->PositionProfit.value);

    CVxStructPositionDetail hedged = *b;
    hedged.HedgeFlag = CVxEnumHedgeFlag::Hedge;
    ASSERT_EQ(b, ApplyDetail(hedged, b));
    MoveTo(3003);
    ExpectWalkedAt(storage, "a detail moved to the hedge position", 3003);
    const CVxStructPosition* hedge = FindPosition("rb2410", 1, 1, CVxEnumHedgeFlag::Hedge);
    ASSERT_NE(nullptr, hedge);
    EXPECT_NEAR(1 * 10 * 3003 * 0.2, hedge->Margin.value, 1e-6);

    // Stored over as a detail of another instrument, d leaves this one's walk.
    AddInstrument("rb2501", 1, 10);
    SetQuote("rb2501", 3100, 3100);
    CVxStructPositionDetail moved = *d;
    moved.InstrumentID = "rb2501";
    moved.Instrument = nullptr;
    moved.Quote = nullptr;
    ASSERT_EQ(d, ApplyDetail(moved, d));
    MoveTo(3005);
    ExpectWalkedAt(storage, "a detail moved to another instrument", 3005, "rb2410");
    EXPECT_DOUBLE_EQ(3100, d->LastPrice.value);  // the last price of its new instrument

    // The records of the old lists stay where they were, no longer revalued.
    storage.ClearPositionLists();
    CVxStructPositionDetail* e = ApplyDetail(Detail("rb2410", 2, 2, 3003, Today(), "5"));
    MoveTo(3006);
    ExpectWalkedAt(storage, "the lists filled again", 3006);
    EXPECT_DOUBLE_EQ(3006, e->LastPrice.value);
    for (const CVxStructPositionDetail* old : {a, b, c}) EXPECT_DOUBLE_EQ(3005, old->LastPrice.value);
}

// What a tick found for the positions (their margin rate, the margin algorithm, their
// instrument) may change before the next one: each tick values with what holds then.
TEST_F(PriceChange, EachTickValuesWithTheRatesAndInstrumentsAsTheyAreThen) {
    const struct {
        const char* change;
        std::function<void()> apply;
        double longMargin;   // of a: 2 lots opened today
        double shortMargin;  // of c: 3 lots opened before, at the previous settlement 3000
        double multiple;
    } steps[] = {
        {"the rate changed", [this] { SetMarginRate("rb2410", 0.2, 0, 0.15, 0); },
         2 * 10 * 3002 * 0.2, 3 * 10 * 3000 * 0.15, 10},
        {"the rates cleared", [this] { storage.ClearRateLists(); }, 0, 0, 10},
        {"a rate stored again", [this] { SetMarginRate("rb2410", 0.1, 5, 0.1, 5); },
         2 * 5 + 2 * 10 * 3004 * 0.1, 3 * 5 + 3 * 10 * 3000 * 0.1, 10},
        {"the margin algorithm changed", [this] { storage.SetMarginAlgorithm(CVxEnumMarginAlgorithm::PreSettlement); },
         2 * 5 + 2 * 10 * 3000 * 0.1, 3 * 5 + 3 * 10 * 3000 * 0.1, 10},
        {"the instrument stored again", [this] { AddInstrument("rb2410", 1, 5); },
         2 * 5 + 2 * 5 * 3000 * 0.1, 3 * 5 + 3 * 5 * 3000 * 0.1, 5},
    };
    MoveTo(3001);
    double price = 3001;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        MoveTo(++price);
        EXPECT_NEAR(step.longMargin, a->Margin.value, 1e-9);
        EXPECT_NEAR(step.shortMargin, c->Margin.value, 1e-9);
        EXPECT_NEAR(2 * step.multiple * (price - 2990), a->PositionProfit.value, 1e-9);
        EXPECT_NEAR(a->Margin.value + b->Margin.value, FindPosition("rb2410", 1, 1)->Margin.value, 1e-9);
        EXPECT_NEAR(a->Margin.value + b->Margin.value + c->Margin.value, storage.GetAccount().CurrMargin.value,
                    1e-9);
    }
}

// A missing or invalid margin rate is asked for again after every tick that needed it,
// also when the ticks before found a valid one.
TEST_F(PriceChange, AMissingOrInvalidRateIsAskedForAtEveryTick) {
    const CVxStructMarginRate::Key key("rb2410", CVxEnumHedgeFlag::Speculation);
    CVxStructMarginRate invalid = storage.MarginRates().at(key);
    invalid.IsValid = 0;
    invalid.LongMarginRatioByMoney = 0.3;
    const struct {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"no rate", [this] { storage.ClearRateLists(); }},
        {"an invalid rate", [this, &invalid] { storage.StoreChangedMarginRates({invalid}); }},
    };
    double price = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        SetMarginRate("rb2410", 0.1, 0, 0.1, 0);
        MoveTo(++price);
        ASSERT_TRUE(storage.PendingMarginRates().empty());
        c.apply();
        for (int tick = 0; tick < 2; ++tick) {
            MoveTo(++price);
            EXPECT_EQ(1u, storage.PendingMarginRates().count(key)) << "tick " << tick;
            storage.RemovePendingMarginRate("rb2410", CVxEnumHedgeFlag::Speculation);
        }
    }
}

TEST_F(PriceChange, CZCEDiscountFollowsTheMargins) {
    AddInstrument("SR409", 3, 10);
    SetQuote("SR409", 3000, 3000);
    SetMarginRate("SR409", 0.1, 0, 0.1, 0);
    storage.SetDiscountCZCE(1);
    ApplyDetail(Detail("SR409", 1, 2, 3000, Today(), "11"));
    ApplyDetail(Detail("SR409", 2, 1, 3000, Today(), "12"));
    EXPECT_NEAR(3000, storage.GetAccount().MarginAdjust.value, 1e-9);
    storage.GetQuote("SR409")->LastPrice.value = 3100;
    OnPriceChanged(registry, "SR409", CVxTypePrice(3100));
    EXPECT_NEAR(3100, storage.GetAccount().MarginAdjust.value, 1e-9);
}

}  // namespace
}  // namespace CoreTest
