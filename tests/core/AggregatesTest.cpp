// Storage aggregates and selections: position deltas with their averages, combined
// positions, account deltas, the close order of open details per exchange, and the
// partner of a combination leg.
#include "CoreFixture.h"

namespace CoreTest {
namespace {

// Nothing is added to CoreFixture. googletest builds a new fixture object for each TEST_F, so
// these tests share no stored records and can run in any order.
class Aggregates : public CoreFixture {};

// Sets only the instrument, direction and exchange, so the hedge flag stays at its default. That
// flag is part of a position's key too, so two deltas built with the same arguments reach the same
// position. Callers then fill in just the amounts that change.
CVxStructPosition Delta(const char* id, int direction, int exchange) {
    CVxStructPosition delta;
    delta.InstrumentID = id;
    delta.Direction = direction;
    delta.ExchangeID = exchange;
    return delta;
}

// The averages are the cost sums divided by the volume, with no contract multiplier: 6000 / 2 =
// 3000 for the open price and 5980 / 2 = 2990 for the position price.
TEST_F(Aggregates, PositionChangeCreatesAddsAndAverages) {
    AddInstrument("rb2410", 1);
    SetQuote("rb2410", 3012, 3000);
    CVxStructPosition delta = Delta("rb2410", 1, 1);
    delta.Position.value = 2;
    delta.TodayVolume.value = 2;
    delta.OpenCost.value = 6000;
    delta.PositionCost.value = 5980;
    delta.Margin.value = 600;
    delta.PendingClose.value = 1;
    delta.LastPrice.value = 1;  // not an amount: left alone
    EXPECT_TRUE(storage.ApplyPositionChange(delta));
    CVxStructPosition* position = FindPosition("rb2410", 1, 1);
    ASSERT_NE(nullptr, position);
    EXPECT_DOUBLE_EQ(3012, position->LastPrice.value);  // from the quote
    EXPECT_DOUBLE_EQ(2, position->TodayVolume.value);
    EXPECT_DOUBLE_EQ(600, position->Margin.value);
    EXPECT_DOUBLE_EQ(1, position->PendingClose.value);
    EXPECT_DOUBLE_EQ(3000, position->OpenPrice.value);
    EXPECT_DOUBLE_EQ(2990, position->PositionPrice.value);
    EXPECT_EQ("3000.000", position->OpenPrice.ToString());

    // Takes back exactly the volume and the two costs of the first delta. The volume ends at 0,
    // where cost / volume would be 0 / 0, so the averages must come out as 0.
    CVxStructPosition back = Delta("rb2410", 1, 1);
    back.Position.value = -2;
    back.OpenCost.value = -6000;
    back.PositionCost.value = -5980;
    storage.ApplyPositionChanges({back});
    EXPECT_EQ(0.0, position->Position.value);
    EXPECT_EQ("0.000", position->OpenPrice.ToString());
    EXPECT_EQ("0.000", position->PositionPrice.ToString());
    // The emptied position is still stored at the address found earlier and is still reported as
    // changed.
    EXPECT_TRUE(storage.ChangedPositions().Contains(position));
}

// Storing a second record under the same key adds its volume and weights the price by volume: (1 ×
// 110 + 1 × 100) / 2 = 105.
TEST_F(Aggregates, CombinedPositionsAverageTheirPrice) {
    CVxStructPositionCombine record;
    record.InstrumentID = "SP rb2410&rb2501";
    record.Volume.value = 1;
    record.OpenPrice.value = 110;
    EXPECT_TRUE(storage.StoreCombinePosition(record));
    record.OpenPrice.value = 100;
    EXPECT_TRUE(storage.StoreCombinePosition(record));
    CVxStructPositionCombine* stored = storage.FindCombine("SP rb2410&rb2501", 1, '1');
    ASSERT_NE(nullptr, stored);
    EXPECT_DOUBLE_EQ(2, stored->Volume.value);
    EXPECT_EQ("105.00", stored->OpenPrice.ToString());
    // Direction and hedge flag are both part of the key, so changing either one finds nothing.
    EXPECT_EQ(nullptr, storage.FindCombine("SP rb2410&rb2501", 2, '1'));
    EXPECT_EQ(nullptr, storage.FindCombine("SP rb2410&rb2501", 1, '3'));

    // A record without volume is refused. The stored volume then goes from 2 to 1 below, which
    // also shows that the refused record added nothing.
    record.Volume.value = 0;
    EXPECT_FALSE(storage.StoreCombinePosition(record));
    storage.AddCombineVolume(stored, -1);
    EXPECT_DOUBLE_EQ(1, stored->Volume.value);
    EXPECT_TRUE(storage.ChangedCombines().Contains(stored));
}

// The delta is applied twice to tell adding from overwriting: a frozen margin of 1 must end at 2.
// Deposit and MarginAdjust carry 100 each and must stay at 0, because a delta does not move them.
TEST_F(Aggregates, AccountDeltaAddsTheCoreAmountsOnly) {
    CVxStructAccount delta;
    delta.FrozenMargin.value = 1;
    delta.FrozenCommission.value = 2;
    delta.CurrMargin.value = 3;
    delta.Commission.value = 4;
    delta.CloseProfit.value = 5;
    delta.PositionProfit.value = 6;
    delta.Deposit.value = 100;
    delta.MarginAdjust.value = 100;
    storage.ApplyAccountDelta(delta);
    storage.ApplyAccountDelta(delta);
    const CVxStructAccount& account = storage.GetAccount();
    EXPECT_DOUBLE_EQ(2, account.FrozenMargin.value);
    EXPECT_DOUBLE_EQ(4, account.FrozenCommission.value);
    EXPECT_DOUBLE_EQ(6, account.CurrMargin.value);
    EXPECT_DOUBLE_EQ(8, account.Commission.value);
    EXPECT_DOUBLE_EQ(10, account.CloseProfit.value);
    EXPECT_DOUBLE_EQ(12, account.PositionProfit.value);
    EXPECT_EQ(0.0, account.Deposit.value);
    EXPECT_EQ(0.0, account.MarginAdjust.value);
    // Two changes to the one account leave a single entry in the changed set.
    EXPECT_EQ(1u, storage.ChangedAccount().size());
}

// Open details in close order: on SHFE, CZCE and CFFEX plain details before combination
// legs, then by open time and trade id; on DCE by open time and trade id only.
TEST_F(Aggregates, OpenDetailsInCloseOrderPerExchange) {
    struct Case {
        int exchange;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1, {"P-early-2", "P-early-10", "P-late", "L-earliest", "L-mid"}},
        {3, {"P-early-2", "P-early-10", "P-late", "L-earliest", "L-mid"}},
        {4, {"P-early-2", "P-early-10", "P-late", "L-earliest", "L-mid"}},
        {2, {"L-earliest", "L-mid", "P-early-2", "P-early-10", "P-late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exchange);
        // Each case has its own instrument ("x1", "x3" and so on), since all cases share one
        // storage and would otherwise see each other's details.
        const std::string id = "x" + std::to_string(c.exchange);
        AddInstrument(id, c.exchange);
        // The rows are stored in mixed order, so the expected order cannot come from insertion.
        // P-late has the lowest trade id, "1", but the latest open time, which shows that time is
        // compared before the id.
        struct Row {
            const char* name;
            CVxTypeDateTime opened;
            const char* tradeID;
            bool leg;
        };
        // The trade ids order by length first: "2" comes before "10".
        const Row rows[] = {
            {"P-early-10", Yesterday("10:00:00"), "10", false},
            {"L-mid", Yesterday("09:30:00"), "7", true},
            {"P-late", Today("09:05:00"), "1", false},
            {"L-earliest", Yesterday("09:00:00"), "8", true},
            {"P-early-2", Yesterday("10:00:00"), "2", false},
        };
        // Maps the address of a stored record to its label. This works because ApplyDetail and
        // SelectOpenDetails both return pointers to the stored records, not to copies.
        std::map<const CVxStructPositionDetail*, std::string> names;
        for (const Row& row : rows) {
            CVxStructPositionDetail detail = Detail(id, 2, 1, 3000, row.opened, row.tradeID);
            if (row.leg) {
                detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
                detail.CombTradeID = "10000";
            }
            names[ApplyDetail(detail)] = row.name;
        }
        std::vector<std::string> order;
        // A date argument of -1 means no filter by date, so details of both days are listed.
        for (const CVxStructPositionDetail* detail : storage.SelectOpenDetails(id, 2, '1', -1)) {
            order.push_back(names[detail]);
        }
        EXPECT_EQ(c.expected, order);
        EXPECT_TRUE(storage.SelectOpenDetails(id, 1, '1', -1).empty());
    }
}

TEST_F(Aggregates, OpenDetailsFilteredByHedgeAndDate) {
    AddInstrument("rb2410", 1);
    CVxStructPositionDetail* today = ApplyDetail(Detail("rb2410", 1, 1, 3000, Today(), "1"));
    CVxStructPositionDetail* older = ApplyDetail(Detail("rb2410", 1, 1, 3000, Yesterday(), "2"));
    CVxStructPositionDetail* hedged = ApplyDetail(Detail("rb2410", 1, 1, 3000, Yesterday(), "3", '3'));
    // Differs in the instrument only, so it would show up in the lists below if the instrument
    // were not compared.
    ApplyDetail(Detail("rb2411", 1, 1, 3000, Yesterday(), "4"));
    using List = std::vector<CVxStructPositionDetail*>;
    // The older detail comes first although it was stored second.
    EXPECT_EQ((List{older, today}), storage.SelectOpenDetails("rb2410", 1, '1', -1));
    EXPECT_EQ((List{today}), storage.SelectOpenDetails("rb2410", 1, '1', CVxEnumPositionDate::Today));
    EXPECT_EQ((List{older}), storage.SelectOpenDetails("rb2410", 1, '1', CVxEnumPositionDate::History));
    EXPECT_EQ((List{hedged}), storage.SelectOpenDetails("rb2410", 1, '3', -1));
}

TEST_F(Aggregates, EmptyDetailsLeaveTheCloseOrder) {
    AddInstrument("rb2410", 1);
    CVxStructPositionDetail* closed = ApplyDetail(Detail("rb2410", 1, 1, 3000, Yesterday(), "1"));
    CVxStructPositionDetail* open = ApplyDetail(Detail("rb2410", 1, 2, 3000, Yesterday(), "2"));
    // The change is made on a copy, so the stored record still holds its old amounts when
    // ApplyDetail replaces it. The second argument names the record to replace.
    CVxStructPositionDetail emptied = *closed;
    emptied.Volume.value = 0;
    ApplyDetail(emptied, closed);
    using List = std::vector<CVxStructPositionDetail*>;
    EXPECT_EQ((List{open}), storage.SelectOpenDetails("rb2410", 1, '1', -1));
    // The record stays stored, but the close order no longer lists it even if its
    // volume came back without a store.
    EXPECT_EQ(closed, storage.FindPositionDetail(closed->GetKey()));
    closed->Volume.value = 1;
    EXPECT_EQ((List{open}), storage.SelectOpenDetails("rb2410", 1, '1', -1));
    // Storing it again puts it back.
    ApplyDetail(*closed, closed);
    EXPECT_EQ((List{closed, open}), storage.SelectOpenDetails("rb2410", 1, '1', -1));
}

// A partner must be a combination leg with the same pair id that was opened on the same day. The
// other records each miss one of these conditions.
TEST_F(Aggregates, PairedLegOfTheSameDay) {
    AddInstrument("a2409", 2);
    AddInstrument("a2501", 2);
    auto leg = [&](const char* id, const char* tradeID, const CVxTypeDateTime& opened, const char* pair) {
        CVxStructPositionDetail detail = Detail(id, 1, 1, 4000, opened, tradeID);
        detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
        detail.CombTradeID = pair;
        detail.ExchangeID = 2;
        return ApplyDetail(detail);
    };
    CVxStructPositionDetail* first = leg("a2409", "11", Today("09:01:00"), "10000");
    CVxStructPositionDetail* second = leg("a2501", "12", Today("09:01:00"), "10000");
    CVxStructPositionDetail* oldFirst = leg("a2409", "21", Yesterday(), "10001");
    leg("a2501", "22", CVxTypeDateTime("20240530", "09:00:00", 6), "10001");
    // Opened on the same day and in the same instrument as the partner of "first", but under
    // another pair id, so day and instrument alone would not be enough to pick the partner.
    leg("a2501", "31", Today(), "10002");
    EXPECT_EQ(second, storage.FindPairedLegDetail(*first));
    EXPECT_EQ(first, storage.FindPairedLegDetail(*second));
    EXPECT_EQ(nullptr, storage.FindPairedLegDetail(*oldFirst));  // partner opened another day
    // Keeps pair id 10000, the instrument and the open time of "first" but is no leg, so the
    // combine type has to count in the lookup as well.
    CVxStructPositionDetail plain = *first;
    plain.CombineType = CVxEnumPositionDetailCombineType::Plain;
    plain.TradeID = "99";
    CVxStructPositionDetail* plainStored = ApplyDetail(plain);
    EXPECT_NE(plainStored, storage.FindPairedLegDetail(*second));
}

}  // namespace
}  // namespace CoreTest
