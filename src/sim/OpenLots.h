// An account's open lots, oldest first, kept so that an order costs the same however many
// lots the account holds: each position's lots (today's and earlier ones) are queued
// oldest first, so a close finds the lots it takes at once; the volume each position holds,
// and per instrument the margin its lots occupy and what their position profit at any last
// price needs, are running totals; and a change of the lots can be taken back step by step
// instead of from a copy of them all. The money totals are whole fen, so they add up to
// exactly what valuing each lot on its own and summing gives.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Sim {

struct Detail;
struct Instrument;
class Market;
class Universe;

class OpenLots {
public:
    using List = std::list<Detail>;
    struct Volumes {
        int today = 0;    // today's lots
        int earlier = 0;  // lots held at the start of the day
    };
    // In yuan, each the sum of the lots' own figures in whole fen.
    struct Value {
        double preMargin = 0;       // the start-of-day lots at the previous settlement price
        double positionProfit = 0;  // the open lots at the last prices
        double currMargin = 0;      // the open lots
    };

    OpenLots();
    ~OpenLots();
    OpenLots(const OpenLots&) = delete;
    OpenLots& operator=(const OpenLots&) = delete;

    // The day's lots start as `lots`; nothing can be taken back.
    void Reset(std::vector<Detail> lots);
    const List& All() const { return lots_; }

    // A lot opened (the newest).
    void Add(Detail lot);
    // Hands the open lots of a position (instrument, lot direction, hedge) of today or of
    // earlier days to `take`, oldest first, while it returns true: it closes some or all
    // of the lot's volume. A lot closed out is handed to `closedOut` and leaves.
    template <class Take, class ClosedOut>
    void CloseOldest(const std::string& instrument, char direction, char hedge, bool today, Take&& take,
                     ClosedOut&& closedOut) {
        Queue* queue = Find(instrument, direction, hedge, today);
        while (queue && !queue->empty()) {
            const List::iterator lot = queue->front();
            WillChange(lot);
            const bool goOn = take(*lot);
            Changed(lot);
            if (Closed(*lot)) {
                closedOut(*lot);
                RemoveFirst(*queue);
            }
            if (!goOn) return;
        }
    }

    // A change begins: what Add and CloseOldest do until Keep can be taken back by Undo.
    void Save();
    void Undo();
    void Keep();

    Volumes Held(const std::string& instrument, char direction, char hedge) const;
    // Calls f(instrument) for each instrument of which lots are open (once per side).
    template <class F>
    void ForEachInstrument(F&& f) const {
        for (const auto& [key, position] : positions_)
            if (position.volumes.today != 0 || position.volumes.earlier != 0) f(std::get<0>(key));
    }
    // The money totals count lots by the instruments of `universe` from here on: when they
    // were counted with another, they are counted again at the next Valued.
    void Use(const Universe& universe);
    // The money totals at the market's last prices; `start` (the start-of-day lots) is
    // read only when they are counted again.
    Value Valued(const Universe& universe, const Market& market, const std::vector<Detail>& start) const;

private:
    using Queue = std::deque<List::iterator>;  // open lots, oldest first
    struct Position {
        Queue earlier, today;
        Volumes volumes;
    };
    // The open lots of one instrument. A lot's profit at a last price is
    // (last - reference) x volume x multiple, signed by its side, in whole fen; where both
    // prices times the multiple are whole fen that is exactly
    // last x multiple x (signed volume) - reference x multiple x (signed volume), summed
    // over lots as two totals. A lot whose reference price is not (none of the exchanges'
    // ticks make one) is counted `irregular`: with one of them, or at a last price that is
    // not, the instrument's lots are valued one by one.
    struct InstrumentTotals {
        const Instrument* instrument = nullptr;  // null when the universe does not list it
        std::int64_t volume = 0;      // signed: long lots count up, short ones down
        std::int64_t reference = 0;   // signed volume x reference price x multiple, in fen
        std::int64_t margin = 0;      // fen
        int irregular = 0;            // lots valued one by one
    };
    // A step of a change, for Undo.
    struct Step {
        enum class Kind { Added, Changed, Removed } kind;
        List::iterator lot;
        List::iterator next;  // Removed: the lot it stood before
        Queue* queue;         // Added, Removed
    };

    static bool Closed(const Detail& lot);
    // The position's entry, made when it has none; found without copying the instrument's id.
    Position& PositionOf(const std::string& instrument, char direction, char hedge);
    Queue* Find(const std::string& instrument, char direction, char hedge, bool today);
    Queue& QueueOf(const Detail& lot);
    // Around a change of a lot in place: it leaves the totals as it was, and enters them
    // again as it is now.
    void WillChange(List::iterator lot);
    void Changed(List::iterator lot);
    void RemoveFirst(Queue& queue);
    // Adds a lot as it stands to the totals (sign +1) or takes it away (-1).
    void Count(const Detail& lot, int sign);
    void CountValue(const Detail& lot, int sign) const;
    std::int64_t Profit(const std::string& id, const InstrumentTotals& totals, const Market& market) const;

    List lots_;
    // By instrument, lot direction and hedge flag; looked up by a view of the instrument's id.
    std::map<std::tuple<std::string, char, char>, Position, std::less<>> positions_;
    // Counted with `valuedWith_`; none while it is null.
    mutable const Universe* valuedWith_ = nullptr;
    mutable std::unordered_map<std::string, InstrumentTotals> instruments_;
    mutable std::int64_t preMargin_ = 0;
    // The change under way: its steps, the lots as they were before each change in place
    // (in the order of the Changed steps), and the lots it took out (kept whole, so that
    // Undo puts back the very same elements).
    bool saving_ = false;
    std::vector<Step> steps_;
    List befores_;
    List removed_;
};

}  // namespace Sim
