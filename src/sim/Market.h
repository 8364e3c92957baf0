// The simulated market of one trading day: each instrument's quote walks at random, one
// step per half second of market time, from the previous settlement price. Every
// instrument has its own generator seeded from the broker's seed, the trading day and
// the instrument, so a quote depends only on how many steps it took, not on which other
// instruments were watched. At a step its product does not trade a quote stands still
// (price, volume and all). Combination quotes follow their legs.
//
// The book: each side has its touch (bid 1 or ask 1 and its lots, as the quote shows
// them) and behind it a level at every tick out to the day's limit price, each holding
// 1 to 200 lots drawn from the seed, the trading day, the instrument, the step, the side
// and the price (not from the walk, which goes on as it would without them). What orders
// take from a side is gone until the next step: the touch moves outward to the next
// level once its lots are taken. A side whose touch holds nothing holds nothing behind
// it either (a side taken out to the day's limit).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/ChinaTime.h"
#include "sim/Universe.h"
#include "tradeapi/TradeApiStruct.h"

namespace Sim {

// The last trade id of each exchange (by exchange id).
using TradeIds = std::map<std::string, int, std::less<>>;

// How a trade changes the open interest, by how many of its sides (of clients' orders)
// open a position and how many close one: it grows by a trade whose sides both open and
// shrinks by one whose sides both close; the market's own side of a trade with a client
// does as the client does. In lots per lot traded.
inline int OpenInterestChange(int opens, int closes) {
    return opens + closes == 1 ? opens - closes : (opens == 2) - (closes == 2);
}

struct Quote {
    double preSettlement = 0, preClose = 0, preOpenInterest = 0;
    double last = 0, open = 0, high = 0, low = 0;  // open, high, low stay 0 until a step
    double bid = 0, ask = 0;
    int bidVolume = 0, askVolume = 0;
    std::int64_t volume = 0;
    double turnover = 0, openInterest = 0;
    double upper = 0, lower = 0;
    TimeMs time = 0;
    std::int64_t step = 0;  // steps taken
};

class Market {
public:
    // `settlements`: the previous day's settlement prices by instrument id; an instrument
    // without one starts from its reference price.
    Market(const Universe& universe, std::uint64_t seed, const std::string& tradingDay,
           const std::unordered_map<std::string, double>& settlements, TimeMs dayStart);

    // Whether an instrument's quote moves at a step (its product trades then); unset:
    // every step moves every quote.
    void SetMoves(std::function<bool(int index, std::int64_t step)> moves) { moves_ = std::move(moves); }
    // Takes the steps that the instrument has not taken up to `step` (a combination's
    // legs first); `time` is the moment of that step. True when its quote moved.
    bool AdvanceTo(int index, std::int64_t step, TimeMs time);
    // The same for every instrument, watched or not.
    void AdvanceAllTo(std::int64_t step, TimeMs time);
    const Quote& Get(int index) const { return quotes_[static_cast<std::size_t>(index)]; }
    // Puts the instrument's book where a test wants it (prices clamped into the limits).
    // Defined in the test-support library (tests/support/SimControl.cpp): no shipped
    // program carries it.
    void Set(int index, double last, double bid, int bidVolume, double ask, int askVolume, TimeMs time);
    // The lots a buyer (the ask side) or a seller (the bid side) finds from the touch out
    // to `limit`, counted up to `enough`.
    int Depth(int index, bool buyer, double limit, int enough) const;
    // An order took `volume` lots from the book, from the touch outward: from the ask side
    // when it bought.
    void Consume(int index, bool buyer, int volume);
    // Counts a trade of the broker's own matching (the clients' orders): the last price,
    // open, high and low, volume, turnover, and the open interest by `openInterestChange`.
    void AddTrade(int index, int volume, double price, int openInterestChange);
    void Fill(int index, TradeApi::CThostFtdcDepthMarketDataField& out) const;

    // The last price of every instrument as it stands: the settlement prices of the
    // moment every instrument was last advanced to (AdvanceAllTo).
    std::unordered_map<std::string, double> SettlementPrices() const;
    const std::string& TradingDay() const { return tradingDay_; }

    // The day's market as text (MarketState.cpp): every instrument that moved, with its
    // book, volume, open interest and the state of its walk, the broker's market step and
    // the last trade id of each exchange whose trades it counts. Restoring it into a
    // market of the same day goes on from there; false, changing nothing, for text that
    // is not the state of this day's market. `counted` is left empty for the text of an
    // earlier version, which does not say which trades it counts.
    std::string SaveState(std::int64_t step, const TradeIds& counted) const;
    bool RestoreState(const std::string& text, std::int64_t& step, std::optional<TradeIds>* counted = nullptr);
    // A quote moved since MarkSaved.
    bool Changed() const { return changed_; }
    void MarkSaved() { changed_ = false; }

private:
    struct Rng {
        std::uint64_t state;
        std::uint64_t Next();
        int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    };

    void Step(int index, TimeMs time);
    void DeriveCombination(int index, TimeMs time);
    // The lots at `price` behind the touch of a side, at the quote's step.
    int LevelVolume(int index, bool asks, double price) const;

    const Universe& universe_;
    std::string tradingDay_;
    std::vector<Quote> quotes_;
    std::vector<Rng> rngs_;
    std::vector<std::uint64_t> depthSeeds_;  // of the levels behind the touch
    std::function<bool(int, std::int64_t)> moves_;
    bool changed_ = false;
};

}  // namespace Sim
