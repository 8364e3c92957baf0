// An account's open lots: the list, each position's queues, the running totals, and the
// steps of a change for taking it back.
#include "sim/OpenLots.h"

#include <cmath>
#include <iterator>

#include "sim/Account.h"
#include "tradeapi/TradeApiCodes.h"

namespace Sim {

namespace {

// `yuan` in whole fen into `fen`; false when it is not a whole number of fen.
bool WholeFen(double yuan, std::int64_t& fen) {
    const double x = yuan * 100;
    // Written as a negation so that NaN fails too. Below 9e15 a double still holds every whole
    // number exactly. `fen` is not written when this fails.
    if (!(std::fabs(x) < 9e15)) return false;
    fen = std::llround(x);
    // The margin allows for binary rounding in the multiplication: 12.34 gives 1234 fen, while
    // 12.345 gives about 1234.5 and is refused.
    return std::fabs(x - static_cast<double>(fen)) <= 1e-6;
}

// A figure already in whole fen (as MarginFor and PositionProfit give them), in fen.
std::int64_t InFen(double yuan) { return std::llround(yuan * 100); }

}  // namespace

OpenLots::OpenLots() = default;
OpenLots::~OpenLots() = default;

void OpenLots::Reset(std::vector<Detail> lots) {
    lots_.assign(std::make_move_iterator(lots.begin()), std::make_move_iterator(lots.end()));
    positions_.clear();
    // With no universe set, the Count calls below enter volumes only; the money totals wait for
    // the next Valued.
    valuedWith_ = nullptr;
    instruments_.clear();
    preMargin_ = 0;
    saving_ = false;
    steps_.clear();
    befores_.clear();
    removed_.clear();
    for (auto lot = lots_.begin(); lot != lots_.end(); ++lot) {
        // A lot already closed stays in the list that All shows, but is neither queued nor
        // counted.
        if (Closed(*lot)) continue;
        QueueOf(*lot).push_back(lot);
        Count(*lot, +1);
    }
}

bool OpenLots::Closed(const Detail& lot) { return lot.volume == 0; }

namespace {

// A position's key as looked up: the instrument's id not copied.
std::tuple<std::string_view, char, char> KeyOf(const std::string& instrument, char direction, char hedge) {
    // The tuple holds a view of `instrument`, so it must not outlive that string.
    return {instrument, direction, hedge};
}

}  // namespace

OpenLots::Position& OpenLots::PositionOf(const std::string& instrument, char direction, char hedge) {
    // Entries are only added until the next Reset, and a map's entries do not move, so the Queue
    // pointers kept in the steps stay good.
    auto position = positions_.find(KeyOf(instrument, direction, hedge));
    if (position == positions_.end())
        position = positions_.emplace(std::make_tuple(instrument, direction, hedge), Position{}).first;
    return position->second;
}

OpenLots::Queue* OpenLots::Find(const std::string& instrument, char direction, char hedge, bool today) {
    auto position = positions_.find(KeyOf(instrument, direction, hedge));
    if (position == positions_.end()) return nullptr;
    return today ? &position->second.today : &position->second.earlier;
}

OpenLots::Queue& OpenLots::QueueOf(const Detail& lot) {
    Position& position = PositionOf(lot.instrument, lot.direction, lot.hedge);
    return lot.today ? position.today : position.earlier;
}

void OpenLots::Add(Detail lot) {
    // Counted before the move below empties the lot.
    Count(lot, +1);
    lots_.push_back(std::move(lot));
    const List::iterator added = std::prev(lots_.end());
    Queue& queue = QueueOf(*added);
    // The queues hold list iterators, which stay valid while other lots come and go.
    queue.push_back(added);
    if (saving_) steps_.push_back({Step::Kind::Added, added, {}, &queue});
}

// The copy is needed even when nothing is being saved, since Changed takes the old figures off the
// totals with it.
void OpenLots::WillChange(List::iterator lot) { befores_.push_back(*lot); }

// A lot of 5 closed by 2 leaves the totals with its 5 and enters them with 3. One closed out
// enters with nothing, as Count passes over it.
void OpenLots::Changed(List::iterator lot) {
    Count(befores_.back(), -1);
    Count(*lot, +1);
    if (saving_)
        steps_.push_back({Step::Kind::Changed, lot, {}, nullptr});
    else
        befores_.pop_back();
}

void OpenLots::RemoveFirst(Queue& queue) {
    const List::iterator lot = queue.front();
    queue.pop_front();
    // CloseOldest hands over lots already closed, for which this does nothing.
    Count(*lot, -1);
    if (!saving_) {
        lots_.erase(lot);
        return;
    }
    // `next` is taken before the splice, after which the lot's neighbours are those in removed_.
    // The splice moves the element itself, so iterators to it stay valid.
    steps_.push_back({Step::Kind::Removed, lot, std::next(lot), &queue});
    removed_.splice(removed_.end(), lots_, lot);
}

void OpenLots::Save() {
    // Changes do not nest: an earlier one still open becomes final here.
    Keep();
    saving_ = true;
}

void OpenLots::Undo() {
    // The steps taken back, last first: each finds the lots as they stood right after it.
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        // For a lot closed out, the Removed step is undone first and puts it back still at volume
        // 0; the Changed step before it then restores its volume and totals.
        switch (step->kind) {
        case Step::Kind::Added:
            Count(*step->lot, -1);
            // Everything done later is already undone, so the added lot is again the last in its
            // queue.
            step->queue->pop_back();
            lots_.erase(step->lot);
            break;
        case Step::Kind::Changed:
            Count(*step->lot, -1);
            *step->lot = std::move(befores_.back());
            // The copies stand in the order of the Changed steps, so going backwards the last one
            // always belongs to the step at hand.
            befores_.pop_back();
            Count(*step->lot, +1);
            break;
        case Step::Kind::Removed:
            // If `next` was itself taken out later, it is already back in lots_ by now, so the
            // place is valid.
            lots_.splice(step->next, removed_, step->lot);
            step->queue->push_front(step->lot);
            Count(*step->lot, +1);
            break;
        }
    }
    Keep();
}

void OpenLots::Keep() {
    saving_ = false;
    steps_.clear();
    befores_.clear();
    // The lots taken out during the change are destroyed here, so no iterator to them may be used
    // afterwards.
    removed_.clear();
}

// ---------------------------------------------------------------- totals

void OpenLots::Count(const Detail& lot, int sign) {
    if (Closed(lot)) return;
    Volumes& volumes = PositionOf(lot.instrument, lot.direction, lot.hedge).volumes;
    (lot.today ? volumes.today : volumes.earlier) += sign * lot.volume;
    CountValue(lot, sign);
}

OpenLots::Volumes OpenLots::Held(const std::string& instrument, char direction, char hedge) const {
    auto position = positions_.find(KeyOf(instrument, direction, hedge));
    // A position without an entry gives zeros, and none is made for it.
    return position == positions_.end() ? Volumes{} : position->second.volumes;
}

void OpenLots::Use(const Universe& universe) {
    // Only drops the link; the old totals stay unused until Valued counts everything anew.
    if (valuedWith_ != &universe) valuedWith_ = nullptr;
}

void OpenLots::CountValue(const Detail& lot, int sign) const {
    if (!valuedWith_) return;
    // The universe is searched once per instrument, and a null result is remembered as well.
    auto [it, added] = instruments_.try_emplace(lot.instrument);
    InstrumentTotals& totals = it->second;
    if (added) totals.instrument = valuedWith_->Find(lot.instrument);
    // Lots of an instrument the universe does not list are valued at their own reference
    // price (no profit) and occupy no margin.
    if (!totals.instrument) return;
    // Added before the test for whole fen, so an irregular lot still counts its margin. Each lot
    // is rounded on its own, as the totals must equal the sum of the single figures.
    totals.margin += sign * InFen(Account::MarginFor(*totals.instrument, lot.Reference(), lot.volume));
    std::int64_t reference;
    if (!WholeFen(lot.Reference() * totals.instrument->multiple, reference)) {
        totals.irregular += sign;
        return;
    }
    // Two long lots at 3500 with multiple 10 add 2 to the volume and 2 x 3,500,000 fen to the
    // reference. At a last price of 3510 Profit gives 3,510,000 x 2 - 7,000,000 = 20,000 fen, or
    // 200 yuan.
    const std::int64_t signedVolume = lot.direction == TradeApi::Direction::Buy ? lot.volume : -lot.volume;
    totals.volume += sign * signedVolume;
    totals.reference += sign * signedVolume * reference;
}

OpenLots::Value OpenLots::Valued(const Universe& universe, const Market& market, const std::vector<Detail>& start) const {
    if (valuedWith_ != &universe) {
        // Set before the lots are counted, because CountValue does nothing while it is null.
        valuedWith_ = &universe;
        instruments_.clear();
        preMargin_ = 0;
        for (const Detail& d : start)
            if (const Instrument* in = universe.Find(d.instrument))
                preMargin_ += InFen(Account::MarginFor(*in, d.lastSettlement, d.volume));
        for (const Detail& d : lots_)
            if (!Closed(d)) CountValue(d, +1);
    }
    std::int64_t profit = 0, margin = 0;
    // Costs one step per instrument rather than per lot, unless Profit has to value an
    // instrument's lots singly.
    for (const auto& [id, totals] : instruments_) {
        margin += totals.margin;
        profit += Profit(id, totals, market);
    }
    return {static_cast<double>(preMargin_) / 100, static_cast<double>(profit) / 100, static_cast<double>(margin) / 100};
}

std::int64_t OpenLots::Profit(const std::string& id, const InstrumentTotals& totals, const Market& market) const {
    if (!totals.instrument) return 0;
    // Without a last price each lot is valued at its own reference price.
    const double last = market.Get(totals.instrument->index).last;
    if (last <= 0) return 0;
    std::int64_t atLast;
    if (totals.irregular == 0 && WholeFen(last * totals.instrument->multiple, atLast))
        return atLast * totals.volume - totals.reference;
    // The slow way walks all the account's lots and rounds each profit to fen before adding, so
    // the result keeps to the same rule as the totals.
    std::int64_t profit = 0;
    for (const Detail& d : lots_)
        if (!Closed(d) && d.instrument == id) profit += InFen(Account::PositionProfit(d, last, totals.instrument->multiple));
    return profit;
}

}  // namespace Sim
