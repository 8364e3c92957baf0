// An account's funds and closable volumes come from running totals of its lots: over a long
// random day of opens and closes on every exchange, with lots held from the day before, a
// lot of an instrument the day does not list, prices that walk, opens at prices off the
// tick, and changes taken back, they equal valuing the lots one by one, to the fen; and an
// account whose changes were taken back is the account that never made them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "sim/Account.h"
#include "tradeapi/TradeApiCodes.h"

using namespace Sim;
using namespace TradeApi;

namespace {

constexpr const char* kDay = "20240103";

std::int64_t InFen(double yuan) { return std::llround(yuan * 100); }

// The funds as the lots give them one by one.
Money LotByLot(const Account& a, const Universe& u, const Market& m) {
    Money f;
    for (const Detail& d : a.StartDetails())
        if (const Instrument* in = u.Find(d.instrument)) f.preMargin += Account::MarginFor(*in, d.lastSettlement, d.volume);
    for (const Detail& d : a.Details()) {
        if (d.volume == 0) continue;
        const Instrument* in = u.Find(d.instrument);
        const double last = in && m.Get(in->index).last > 0 ? m.Get(in->index).last : d.Reference();
        f.positionProfit += Account::PositionProfit(d, last, in ? in->multiple : 1);
        if (in) f.currMargin += Account::MarginFor(*in, d.Reference(), d.volume);
    }
    return f;
}

auto Fields(const Detail& d) {
    return std::tie(d.instrument, d.exchange, d.direction, d.hedge, d.openDate, d.tradeId, d.volume, d.openVolume,
                    d.openPrice, d.lastSettlement, d.today, d.closeVolume, d.closeAmount, d.closeProfitByDate,
                    d.closeProfitByTrade);
}

template <class A, class B>
bool SameLots(const A& a, const B& b) {
    if (a.size() != b.size()) return false;
    auto j = b.begin();
    for (const Detail& d : a)
        if (Fields(d) != Fields(*j++)) return false;
    return true;
}

// The state two accounts must share: lots, trades' fees, the money, and the volumes
// each position can close.
void ExpectSame(const Account& a, const Account& b, const Universe& u, const Market& m,
                const std::vector<const Instrument*>& traded) {
    EXPECT_TRUE(SameLots(a.Details(), b.Details()));
    EXPECT_TRUE(SameLots(a.ClosedDetails(), b.ClosedDetails()));
    ASSERT_EQ(a.Trades().size(), b.Trades().size());
    for (std::size_t i = 0; i < a.Trades().size(); ++i) EXPECT_EQ(a.Trades()[i].commission, b.Trades()[i].commission) << i;
    EXPECT_EQ(a.Closes().size(), b.Closes().size());
    const Money fa = a.Funds(u, m), fb = b.Funds(u, m);
    EXPECT_EQ(InFen(fa.balance), InFen(fb.balance));
    EXPECT_EQ(InFen(fa.available), InFen(fb.available));
    EXPECT_EQ(InFen(fa.commission), InFen(fb.commission));
    for (const Instrument* in : traded)
        for (char side : {PosiDirection::Long, PosiDirection::Short}) {
            const Closable ca = a.ClosableVolume(in->id, side, HedgeFlag::Speculation);
            const Closable cb = b.ClosableVolume(in->id, side, HedgeFlag::Speculation);
            EXPECT_EQ(std::tie(ca.today, ca.yesterday), std::tie(cb.today, cb.yesterday)) << in->id;
        }
}

TEST(AccountTotals, EqualTheLotsValuedOneByOneAndAChangeTakenBackLeavesNoTrace) {
    const Universe universe = Universe::Build(kDay);
    Market market(universe, 7, kDay, {}, 0);
    // The first future of each exchange, and lots held from the day before in each (long
    // and short) and in an instrument the day no longer lists.
    std::vector<const Instrument*> traded;
    for (const char* exchange : {"SHFE", "DCE", "CZCE", "CFFEX"})
        for (const Instrument& in : universe.All())
            if (in.IsFuture() && in.exchange == exchange) {
                traded.push_back(&in);
                break;
            }
    ASSERT_EQ(traded.size(), 4u);
    std::vector<Detail> held;
    auto hold = [&](const std::string& instrument, const std::string& exchange, char direction, int volume, double price) {
        Detail d;
        d.instrument = instrument;
        d.exchange = exchange;
        d.direction = direction;
        d.openDate = "20240102";
        d.tradeId = "H" + std::to_string(held.size());
        d.volume = volume;
        d.openPrice = d.lastSettlement = price;
        held.push_back(d);
    };
    for (const Instrument* in : traded) {
        const double settle = market.Get(in->index).preSettlement;
        hold(in->id, in->exchange, Direction::Buy, 3, settle);
        hold(in->id, in->exchange, Direction::Sell, 2, settle);
    }
    hold("rb9901", "SHFE", Direction::Buy, 4, 3000);
    InvestorConfig investor;
    investor.id = "000001";
    // `kept` makes only the changes that stay; `twin` also makes others and takes them back.
    Account kept(investor, "9999"), twin(investor, "9999");
    kept.BeginDay(kDay, 1e9, held);
    twin.BeginDay(kDay, 1e9, held);

    std::mt19937 random(61);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int tradeIds = 0;
    // A trade of one of the instruments near its last price (now and then off the tick).
    auto randomTrade = [&](const char* idPrefix) {
        const Instrument& in = *traded[static_cast<std::size_t>(pick(4))];
        CThostFtdcTradeField t{};
        std::snprintf(t.InstrumentID, sizeof t.InstrumentID, "%s", in.id.c_str());
        std::snprintf(t.ExchangeID, sizeof t.ExchangeID, "%s", in.exchange.c_str());
        std::snprintf(t.TradeID, sizeof t.TradeID, "%s%d", idPrefix, ++tradeIds);
        std::snprintf(t.TradingDay, sizeof t.TradingDay, "%s", kDay);
        t.Direction = pick(2) ? Direction::Buy : Direction::Sell;
        const char offsets[] = {OffsetFlag::Open, OffsetFlag::Open, OffsetFlag::Close, OffsetFlag::CloseToday,
                                OffsetFlag::CloseYesterday};
        t.OffsetFlag = offsets[pick(5)];
        t.HedgeFlag = HedgeFlag::Speculation;
        t.Price = market.Get(in.index).last + (pick(11) - 5) * in.tick + (pick(50) == 0 ? 0.0013 : 0);
        t.Volume = 1 + pick(3);
        return t;
    };

    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (pick(10) == 0) {
            // The prices walk on.
            for (const Instrument* in : traded) market.AdvanceTo(in->index, market.Get(in->index).step + 1 + pick(3), 0);
        }
        if (pick(4) == 0) {
            // A change the twin makes and takes back (a journal that could not be written).
            twin.Save();
            for (int n = 1 + pick(3); n > 0; --n) twin.ApplyTrade(randomTrade("U"), universe, market);
            twin.Undo();
        }
        // A change both keep: inside a change as orders make them, or as a day is read back.
        const bool inChange = pick(2) == 0;
        for (int n = 1 + pick(2); n > 0; --n) {
            const CThostFtdcTradeField t = randomTrade("K");
            for (Account* a : {&kept, &twin}) {
                if (inChange) a->Save();
                a->ApplyTrade(t, universe, market);
                if (inChange) a->Keep();
            }
        }
        ExpectSame(kept, twin, universe, market, traded);
        const Money totals = kept.Funds(universe, market), lots = LotByLot(kept, universe, market);
        EXPECT_EQ(InFen(totals.preMargin), InFen(lots.preMargin));
        EXPECT_EQ(InFen(totals.positionProfit), InFen(lots.positionProfit));
        EXPECT_EQ(InFen(totals.currMargin), InFen(lots.currMargin));
        for (const Instrument* in : traded)
            for (char side : {PosiDirection::Long, PosiDirection::Short}) {
                const char held = side == PosiDirection::Long ? Direction::Buy : Direction::Sell;
                Closable byLots;
                for (const Detail& d : kept.Details())
                    if (d.instrument == in->id && d.direction == held) (d.today ? byLots.today : byLots.yesterday) += d.volume;
                const Closable c = kept.ClosableVolume(in->id, side, HedgeFlag::Speculation);
                EXPECT_EQ(std::tie(c.today, c.yesterday), std::tie(byLots.today, byLots.yesterday)) << in->id;
            }
        if (HasFailure()) break;
    }
    // The day ended with lots held both ways on every exchange, some of them opened off
    // the tick, and closed lots.
    EXPECT_GT(kept.Details().size(), 20u);
    EXPECT_GT(kept.ClosedDetails().size(), 20u);
    int offTick = 0;
    for (const Detail& d : kept.Details()) offTick += !IsOnTick(d.openPrice, universe.Find(d.instrument) ? universe.Find(d.instrument)->tick : 1);
    EXPECT_GT(offTick, 0);
}

}  // namespace
