// Positions and account totals are kept by contributions, never recomputed. Random but
// seeded sequences of the operations that change them (new, replaced, emptied, re-keyed
// and re-added details; new and updated orders; price moves; the CZCE discount switch;
// erasing the position lists and adding details back) must leave every position and the
// account equal to a recomputation from the stored records, and the indexes consistent
// with the lists.
#include "CoreFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "core/RecalcPasses.h"

namespace CoreTest {
namespace {

// Totals for one position, summed from the details and orders. All fields start at 0, so a default
// Expected is also the right answer for a position that no record contributes to. Check uses three
// of the fields again for the account.
struct Expected {
    double position = 0, today = 0, older = 0, closableToday = 0, closableOlder = 0;
    double pendingToday = 0, pending = 0, combineFrozen = 0;
    double openCost = 0, positionCost = 0, positionProfit = 0, floatProfit = 0, margin = 0, closeProfit = 0;
    double todayOpen = 0, todayClose = 0;
};

// The order matters: SetUp pairs each id with an exchange by index, and index 4 has its own
// multiplier and base price. Details are made for these five only, which the index count in Check
// relies on.
const char* const kFutures[] = {"rb2410", "rb2501", "m2409", "SR409", "IF2406"};
const char* const kSpread = "SP rb2410&rb2501";

// Step makes one random change through storage and the algorithms, which adjust the totals by
// differences. Recompute then sums the stored details and orders from nothing, and Check compares
// the two. The test parameter is the seed, so a failing sequence can be run again.
class ContributionProperty : public CoreFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        rng_.seed(GetParam());
        const int exchanges[] = {1, 1, 2, 3, 4};
        for (int i = 0; i < 5; ++i) {
            AddInstrument(kFutures[i], exchanges[i], i == 4 ? 300 : 10);
            SetQuote(kFutures[i], Base(i), Base(i));
            // The short side mixes a rate by money with an amount per lot, so both parts of the
            // margin take part in the sums.
            SetMarginRate(kFutures[i], 0.1, 0, 0.12, 1);
            SetCommissionRate(kFutures[i], 0.0001, 0, 0.0001, 1, 0.0002, 0);
        }
        // Hedge-flag rates only for some: a missing rate margins at 0.
        SetMarginRate("rb2410", 0.08, 0, 0.08, 0, CVxEnumHedgeFlag::Hedge);
        SetMarginRate("SR409", 0.05, 2, 0.05, 2, CVxEnumHedgeFlag::Hedge);
        // Its legs are the first two futures, so spread orders put holds on positions that
        // ordinary orders and details change as well.
        AddInstrument(kSpread, 1, 10, CVxEnumProductClass::Combination);
    }

    static double Base(int instrument) { return instrument == 4 ? 3500 : 3000; }
    // Gives 0 to n − 1. n must not be 0, because of the modulo. Callers that want the upper bound
    // included pass n + 1.
    unsigned Pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    bool Chance(unsigned percent) { return Pick(100) < percent; }

    template <class List>
    auto* PickRecord(const List& list) {
        // The list must not be empty, so callers check that first. Records can only be reached by
        // walking, hence the advance.
        auto it = list.begin();
        std::advance(it, Pick(static_cast<unsigned>(list.size())));
        // The lists are handed out as const, but ApplyDetail wants a mutable pointer to the record
        // it replaces.
        return const_cast<typename List::mapped_type*>(&it->second);
    }

    // Direction is 1 or 2, volume 1 to 5, and the price lies within 20 of the base. The counter
    // gives each detail a new trade id, so it does not fall on the key of an earlier one.
    CVxStructPositionDetail RandomDetail() {
        const int i = static_cast<int>(Pick(5));
        CVxStructPositionDetail detail =
            Detail(kFutures[i], 1 + Pick(2), 1 + Pick(5), Base(i) - 20 + Pick(41),
                   Chance(50) ? Today() : Yesterday(), std::to_string(++trades_),
                   Chance(80) ? CVxEnumHedgeFlag::Speculation : CVxEnumHedgeFlag::Hedge);
        detail.OpenDateTime.time += Pick(3600);
        // The exchange is part of the position key, so it must match the instrument's.
        detail.ExchangeID = storage.FindInstrument(kFutures[i])->ExchangeID;
        if (Chance(20)) MakeLeg(detail);
        return detail;
    }

    // Re-keys the detail. The pair id comes from the trade counter as it stands, and the leg
    // number is random. No partner is made, since the totals count each leg by itself.
    void MakeLeg(CVxStructPositionDetail& detail) {
        detail.CombineType = CVxEnumPositionDetailCombineType::CombinationLeg;
        detail.CombTradeID = std::to_string(0x10000 + trades_);
        detail.CombInstrumentID = kSpread;
        detail.LegID = static_cast<int>(Pick(2));
    }

    void NewDetail() { ApplyDetail(RandomDetail()); }

    // Closes part of a detail, sometimes re-keys it (into or out of a combination) or
    // moves it to the other hedge flag.
    void ReplaceDetail() {
        if (storage.Details().empty()) return;
        CVxStructPositionDetail* stored = PickRecord(storage.Details());
        // A copy, so that the stored record still shows its old contribution when ApplyDetail
        // takes that out and puts the new one in.
        CVxStructPositionDetail changed = *stored;
        // From 0 up to the whole volume. Of 3 lots, 0, 1, 2 or 3 are closed, so some changes leave
        // the volume alone and some empty the detail.
        const double closed = Pick(static_cast<unsigned>(stored->Volume.value) + 1);
        changed.Volume.value -= closed;
        changed.CloseVolume.value += closed;
        // Each closed lot brings between −100 and +100, so close profits of both signs occur.
        changed.CloseProfit.value += closed * (static_cast<double>(Pick(201)) - 100);
        if (Chance(25)) {
            if (changed.CombineType == CVxEnumPositionDetailCombineType::CombinationLeg) {
                changed.CombineType = CVxEnumPositionDetailCombineType::Plain;
                changed.CombTradeID = "";
            } else {
                MakeLeg(changed);
            }
        }
        if (Chance(10)) {
            // The hedge flag is part of the position key, so the detail leaves one position and
            // its whole contribution has to move to another.
            changed.HedgeFlag = changed.HedgeFlag == CVxEnumHedgeFlag::Hedge ? CVxEnumHedgeFlag::Speculation
                                                                             : CVxEnumHedgeFlag::Hedge;
        }
        // The old record is named because the key may have changed, and a lookup by the new key
        // would then miss it.
        ApplyDetail(changed, stored);
    }

    // A detail emptied earlier comes back under the same key, stored without naming it.
    void ReAddDetail() {
        for (const auto& [key, detail] : storage.Details()) {
            // Only emptied details qualify. The first one found is brought back with a new volume
            // and a price 1 higher, and the search stops there.
            if (!detail.Volume.IsZero()) continue;
            CVxStructPositionDetail again = Detail(detail.InstrumentID.ToString(), detail.Direction.code,
                                                   1 + Pick(5), detail.OpenPrice.value + 1, detail.OpenDateTime,
                                                   detail.TradeID.ToString(), detail.HedgeFlag.code);
            again.ExchangeID = detail.ExchangeID;
            // The combine type and pair id are copied too, as a detail that goes into or out of a
            // combination changes its key. Without them this could become a new record.
            again.CombineType = detail.CombineType;
            again.CombTradeID = detail.CombTradeID;
            ApplyDetail(again);
            return;
        }
    }

    // Spread orders are always closing ones here, so they hold volume on both legs. For futures
    // the opening offset is listed twice and comes up in two of five draws.
    void NewOrder() {
        const bool spread = Chance(10);
        const int i = static_cast<int>(Pick(5));
        const int offsets[] = {0, 0, 1, 3, 4};
        CVxStructOrder order = Order(++orders_, spread ? kSpread : kFutures[i], 1 + Pick(2),
                                     spread ? 1 : offsets[Pick(5)], CVxEnumOrderStatus::NoTrade, 1 + Pick(5),
                                     spread ? 20 : Base(i) - 10 + Pick(21));
        if (spread) order.OrderType = CVxEnumOrderType::Combination;
        // A default price stands for a market order, so the amounts frozen by an order without a
        // limit price are covered as well.
        if (Chance(20)) order.Price = CVxDescriptorPrice();  // market
        if (Chance(10)) order.HedgeFlag = CVxEnumHedgeFlag::Hedge;
        ApplyOrder(order);
    }

    void UpdateOrder() {
        if (storage.Orders().empty()) return;
        CVxStructOrder order = *PickRecord(storage.Orders());
        // Drawn without regard to the present status, so an order can stop working and later work
        // again. What it had frozen must go and come back with it.
        const int statuses[] = {0, 1, 2, 2, 3, 3, 4};
        order.OrderStatus = statuses[Pick(7)];
        // The remaining volume stays the same or shrinks, down to 0, and never grows.
        order.VolumeTotal.value = Pick(static_cast<unsigned>(order.VolumeTotal.value) + 1);
        order.Instrument = nullptr;  // taken in as a fresh return
        order.Quote = nullptr;
        ApplyOrder(order);
    }

    void MovePrice() {
        const int i = static_cast<int>(Pick(5));
        CVxStructQuote quote = *storage.GetQuote(kFutures[i]);
        // Now and then the price is missing: the values it gave drop out again.
        quote.LastPrice.value = Chance(5) ? kNoValue : Base(i) - 30 + Pick(61);
        // The quote is stored before the price pass runs, so the storage and the pass agree on the
        // price.
        storage.StoreQuote(quote);
        OnPriceChanged(registry, kFutures[i], quote.LastPrice);
    }

    // What the login snapshot does: empty the position lists, keep the working close
    // orders' holds, and store details again.
    void EraseAndReAdd() {
        // Copies, because clearing the lists destroys the records.
        std::vector<CVxStructPositionDetail> saved;
        for (const auto& [key, detail] : storage.Details()) saved.push_back(detail);
        storage.ClearPositionLists();
        // Margin and profits came from the positions just cleared, so they restart at 0. The
        // frozen amounts stay, as they belong to orders that are still stored.
        CVxStructAccount account = storage.GetAccount();
        account.CurrMargin.value = 0;
        account.PositionProfit.value = 0;
        account.CloseProfit.value = 0;
        storage.SetAccount(account);
        for (const auto& [id, order] : storage.Orders()) {
            // Only working orders that close hold position volume. Opening orders freeze money in
            // the account instead.
            if (!order.IsWorking() || order.Offset == CVxEnumOffsetFlag::Open) continue;
            std::vector<CVxStructPosition> holds;
            // Collects the order's holds as position deltas, with +1 to add them. They were lost
            // with the positions, while the orders that cause them remain.
            registry.Find(OrderAlgorithmKey(order))->AccumPendingClose(+1, order, holds);
            storage.ApplyPositionChanges(holds);
        }
        for (const CVxStructPositionDetail& detail : saved) {
            // About 30 percent of the details stay away, so some positions end with holds but no
            // volume, or do not come back.
            if (Chance(70)) ApplyDetail(detail);
        }
        // The discount depends on both sides of a position, so it is worked out again once the
        // details are back.
        UpdateCZCEMarginDiscount(storage);
    }

    // The thresholds are cumulative percentages: below 25 is a new detail, 25 to 44 a replacement,
    // and so on. The last three operations get 1 percent each.
    void Step() {
        const unsigned op = Pick(100);
        if (op < 25) NewDetail();
        else if (op < 45) ReplaceDetail();
        else if (op < 50) ReAddDetail();
        else if (op < 62) NewOrder();
        else if (op < 77) UpdateOrder();
        else if (op < 92) MovePrice();
        else if (op < 95) SelectSome();
        else if (op < 97) {
            storage.SetDiscountCZCE(!storage.GetDiscountCZCE());
            UpdateCZCEMarginDiscount(storage);
        } else if (op < 98) {
            const int algorithms[] = {'1', '2', '3', '4', CVxEnumMarginAlgorithm::LastThenSettlement};
            // Changes the rule for margins worked out from now on. Check sums the margins that are
            // stored, so it holds even while records made under different rules exist side by
            // side.
            storage.SetMarginAlgorithm(algorithms[Pick(5)]);
        } else if (op < 99) {
            // A login on another day: details stored before keep the date they had.
            const bool onToday = storage.GetTradingDay().IsSameDay(Today());
            // Switches between two days, so that today's and older volumes mix without the stored
            // details being touched.
            storage.SetTradingDay(CVxTypeDateTime(onToday ? "20240604" : "20240603", "00:00:00", 3));
        } else {
            EraseAndReAdd();
        }
    }

    // The close-order selection lists exactly the open details of its key, and drops
    // the empty ones from the index.
    void SelectSome() {
        const char* id = kFutures[Pick(5)];
        const int direction = 1 + static_cast<int>(Pick(2));
        const int hedge = Chance(50) ? CVxEnumHedgeFlag::Speculation : CVxEnumHedgeFlag::Hedge;
        std::vector<CVxStructPositionDetail*> selected = storage.SelectOpenDetails(id, direction, hedge, -1);
        std::set<const CVxStructPositionDetail*> expected;
        for (const auto& [key, detail] : storage.Details()) {
            if (detail.InstrumentID == CVxTypeInstrumentID(id) && detail.Direction.code == direction &&
                detail.HedgeFlag.code == hedge && !detail.Volume.IsZero()) {
                expected.insert(&detail);
            }
        }
        // Compares the content only, by address. The order is checked separately below, where the
        // keys must ascend.
        EXPECT_EQ(expected, std::set<const CVxStructPositionDetail*>(selected.begin(), selected.end()));
        EXPECT_TRUE(std::is_sorted(selected.begin(), selected.end(),
                                   [](const auto* a, const auto* b) { return a->GetKey() < b->GetKey(); }));
    }

    std::map<CVxStructPosition::Key, Expected> Recompute() {
        std::map<CVxStructPosition::Key, Expected> totals;
        for (const auto& [key, d] : storage.Details()) {
            // The index operator creates the entry even for an emptied detail, so Check expects a
            // position to exist for that one too.
            Expected& e = totals[CVxStructPosition::Key(d.InstrumentID, d.Direction, d.HedgeFlag, d.ExchangeID)];
            // Uses the date kept in the record and not the current trading day, which Step may
            // have changed since.
            const bool today = d.PositionDate == CVxEnumPositionDate::Today;
            const double v = d.Volume.value;
            // Only on SHFE is today's volume closable apart from the rest. Elsewhere it counts as
            // closableOlder: 2 lots of m2409 opened today add 2 to today and 2 to closableOlder.
            e.position += v;
            (today ? e.today : e.older) += v;
            (today && d.ExchangeID == CVxEnumExchangeType::SHFE ? e.closableToday : e.closableOlder) += v;
            e.openCost += d.OpenPrice.value * v;
            e.positionCost += d.PositionPrice.value * v;
            e.positionProfit += d.PositionProfit.value;
            e.floatProfit += d.FloatProfit.value;
            e.margin += d.Margin.value;
            e.closeProfit += d.CloseProfit.value;
            e.todayOpen += d.OpenVolume.value;
            e.todayClose += d.CloseVolume.value;
        }
        for (const auto& [id, o] : storage.Orders()) {
            if (!o.IsWorking() || o.Offset == CVxEnumOffsetFlag::Open) continue;
            const double v = o.VolumeTotal.value;
            if (o.OrderType == CVxEnumOrderType::Combination) {
                const CVxStructInstrument* spread = storage.FindInstrument(o.InstrumentID);
                // To buy a spread is to buy leg 1 and sell leg 2. As a closing order it therefore
                // holds the short position of leg 1, the opposite direction, and the long position
                // of leg 2, the order's own direction.
                for (auto [leg, direction] : {std::pair(spread->Leg1InstrumentID, o.Direction.Opposite()),
                                              std::pair(spread->Leg2InstrumentID, o.Direction)}) {
                    Expected& e = totals[CVxStructPosition::Key(leg, direction, o.HedgeFlag, o.ExchangeID)];
                    // A spread's hold counts twice on purpose: in the pending close volume and in
                    // the part frozen by combinations.
                    e.pending += v;
                    e.combineFrozen += v;
                }
                continue;
            }
            // A closing order holds the position on the other side: a closing sell holds the long
            // one.
            Expected& e = totals[CVxStructPosition::Key(o.InstrumentID, o.Direction.Opposite(), o.HedgeFlag,
                                                        o.ExchangeID)];
            // Only SHFE with the close-today offset holds today's volume. With another offset or
            // on another exchange the hold goes to the general one.
            const bool today = o.ExchangeID == CVxEnumExchangeType::SHFE && o.Offset == CVxEnumOffsetFlag::CloseToday;
            (today ? e.pendingToday : e.pending) += v;
        }
        return totals;
    }

    // Adding and removing contributions many times leaves rounding errors, so the tolerance grows
    // with the amount: 1e-6 up to 1, and 3 for an expected 3000000.
    static void ExpectNear(double expected, double actual, const char* what) {
        EXPECT_NEAR(expected, actual, 1e-6 * std::max(1.0, std::fabs(expected))) << what;
    }

    void Check() {
        const auto totals = Recompute();
        // Each total needs a position. The loop below looks the other way: a position without a
        // total must have zeros everywhere.
        for (const auto& [key, e] : totals) EXPECT_NE(nullptr, storage.FindPosition(key));
        for (const auto& [key, p] : storage.Positions()) {
            auto found = totals.find(key);
            const Expected e = found == totals.end() ? Expected() : found->second;
            ExpectNear(e.position, p.Position.value, "total");
            ExpectNear(e.today, p.TodayVolume.value, "today");
            ExpectNear(e.older, p.YdVolume.value, "yesterday");
            ExpectNear(e.closableToday, p.ClosableToday.value, "closable today");
            ExpectNear(e.closableOlder, p.ClosableOlder.value, "closable");
            ExpectNear(e.pendingToday, p.PendingCloseToday.value, "pending close today");
            ExpectNear(e.pending, p.PendingClose.value, "pending close");
            ExpectNear(e.combineFrozen, p.CombineFrozen.value, "combination frozen");
            ExpectNear(e.openCost, p.OpenCost.value, "open cost");
            ExpectNear(e.positionCost, p.PositionCost.value, "position cost");
            ExpectNear(e.positionProfit, p.PositionProfit.value, "position profit");
            ExpectNear(e.floatProfit, p.FloatProfit.value, "float profit");
            ExpectNear(e.margin, p.Margin.value, "margin");
            ExpectNear(e.closeProfit, p.CloseProfit.value, "close profit");
            ExpectNear(e.todayOpen, p.TodayOpenVolume.value, "today open");
            ExpectNear(e.todayClose, p.TodayCloseVolume.value, "today close");
            // Guards the division. An empty position has averages of 0, even if its cost sums keep
            // a small rounding rest.
            const bool empty = std::fabs(e.position) < 1e-10;
            ExpectNear(empty ? 0 : e.openCost / e.position, p.OpenPrice.value, "average open price");
            ExpectNear(empty ? 0 : e.positionCost / e.position, p.PositionPrice.value, "average position price");
        }

        // Summed from the positions, which have just been compared with the details, so a
        // difference here points at the account itself.
        Expected account;
        for (const auto& [key, p] : storage.Positions()) {
            account.margin += p.Margin.value;
            account.positionProfit += p.PositionProfit.value;
            account.closeProfit += p.CloseProfit.value;
        }
        double frozenMargin = 0, frozenCommission = 0;
        for (const auto& [id, o] : storage.Orders()) {
            if (!o.IsWorking()) continue;
            // Every working order freezes commission, but margin is counted for opening orders
            // only.
            frozenCommission += o.FrozenCommission.value;
            if (o.Offset == CVxEnumOffsetFlag::Open) frozenMargin += o.FrozenMargin.value;
        }
        const CVxStructAccount& stored = storage.GetAccount();
        ExpectNear(account.margin, stored.CurrMargin.value, "account margin");
        ExpectNear(account.positionProfit, stored.PositionProfit.value, "account position profit");
        ExpectNear(account.closeProfit, stored.CloseProfit.value, "account close profit");
        ExpectNear(frozenMargin, stored.FrozenMargin.value, "account frozen margin");
        ExpectNear(frozenCommission, stored.FrozenCommission.value, "account frozen commission");
        ExpectNear(CZCEDiscount(), stored.MarginAdjust.value, "CZCE discount");

        // Every detail under its own key and in the indexes of its instrument and position.
        for (const auto& [key, d] : storage.Details()) {
            EXPECT_EQ(key, d.GetKey());
            // The index stores mutable pointers, so the const has to go for the lookup. Nothing is
            // changed through it.
            auto* detail = const_cast<CVxStructPositionDetail*>(&d);
            EXPECT_EQ(1u, storage.InstrumentPositionDetails(d.InstrumentID).count(detail));
            const CVxStructPosition::Key position(d.InstrumentID, d.Direction, d.HedgeFlag, d.ExchangeID);
            EXPECT_EQ(1u, storage.PositionDetails(position).count(detail));
        }
        std::size_t indexed = 0;
        for (const char* id : kFutures) indexed += storage.InstrumentPositionDetails(id).size();
        // Each detail was found in its index above, so equal counts mean that no index holds a
        // pointer to a detail that is gone.
        EXPECT_EQ(storage.Details().size(), indexed);

        // Every position in its instrument's index, with the index of its own details.
        for (const auto& [key, p] : storage.Positions()) {
            // The instrument's index has one entry for each position, with a list of details. That
            // list must equal the one found through the position key, element by element and in
            // the same order.
            const CInstrumentPositions& held = storage.InstrumentPositions(p.InstrumentID);
            auto entry = std::find_if(held.begin(), held.end(),
                                      [&p = p](const CInstrumentPositions::Entry& e) { return e.position == &p; });
            ASSERT_NE(held.end(), entry);
            const CPointerSet<CVxStructPositionDetail>& details = storage.PositionDetails(key);
            EXPECT_TRUE(std::equal(details.begin(), details.end(), entry->details.begin(), entry->details.end()));
        }
    }

    // Works the discount out anew from the stored positions. Only the larger side of an opposite
    // pair is to pay, so the smaller margin is given back: 1200 long and 900 short give 900.
    double CZCEDiscount() {
        if (!storage.GetDiscountCZCE()) return 0;
        double discount = 0;
        for (const auto& [key, p] : storage.Positions()) {
            // Starting from the buy side alone counts each pair once.
            if (p.ExchangeID != CVxEnumExchangeType::CZCE || p.Direction != CVxEnumDirection::Buy) continue;
            const CVxStructPosition* other =
                storage.FindPosition(CVxStructPosition::Key(p.InstrumentID, 2, p.HedgeFlag, p.ExchangeID));
            // A position with no opposite side gets no discount.
            if (other) discount += std::min(p.Margin.value, other->Margin.value);
        }
        return discount;
    }

    // The one source of randomness. An extra draw anywhere shifts all later steps, so a seed then
    // stands for another sequence.
    std::mt19937 rng_;
    // Only ever counts up, also across EraseAndReAdd, so trade ids are not used again for new
    // details.
    unsigned trades_ = 0;
    unsigned orders_ = 0;
};

// Checking after each step names the step that broke the totals. The early return keeps one error
// from being reported again in all later steps.
TEST_P(ContributionProperty, TotalsEqualARecomputationAfterEveryStep) {
    for (int step = 0; step < 400; ++step) {
        Step();
        SCOPED_TRACE(step);
        Check();
        if (HasFailure()) return;
    }
    // Without stored records the comparisons would hold trivially, so a run must end with some.
    EXPECT_FALSE(storage.Details().empty());
    EXPECT_FALSE(storage.Orders().empty());
}

// The end of the range is excluded, so the seeds are 1 to 16, each with up to 400 steps.
INSTANTIATE_TEST_SUITE_P(Seeds, ContributionProperty, ::testing::Range(1u, 17u));

}  // namespace
}  // namespace CoreTest
