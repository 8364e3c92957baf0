// The day's numbers and the ceilings kept of them.
#include "sim/DayNumbers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "sim/DayReader.h"

namespace Sim {

namespace {

// Gives out rising numbers by kind and exchange, and turns their ceilings into text and back. Each
// counter pairs the last number given with the ceiling kept; a number given past that ceiling sets
// ahead_, which holds until Kept or Clear. The caller stores what AppendCeilings yields and then
// calls Kept with the same margin, giving no number in between, because Kept works from the last
// numbers as they then stand. At a start, Note and Take raise the counters, in either order, so
// that Next goes on past both.
const char* const kKindNames[DayNumbers::kKinds] = {"sys", "conditional", "trade", "local"};
constexpr std::string_view kSequence = "sequence";

// The higher of two numbers, kept within an int.
int Higher(int mine, long long kept) { return static_cast<int>(std::min<long long>(std::max<long long>(mine, kept), INT_MAX)); }

}  // namespace

// Nothing is escaped: a tab or line break inside a kind or key would give text that ParseCeilings
// refuses or splits wrongly.
std::string CeilingsText(const std::vector<NumberCeiling>& ceilings) {
    std::string text;
    for (const NumberCeiling& c : ceilings) text += c.kind + "\t" + c.key + "\t" + std::to_string(c.number) + "\n";
    return text;
}

// Text cut off in its last line is refused, since each line must end in a line break. Empty text
// is true with no ceilings; after false, `ceilings` still holds the lines read before the bad one.
bool ParseCeilings(std::string_view text, std::vector<NumberCeiling>& ceilings) {
    ceilings.clear();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // Without a tab, first + 1 wraps round to 0 and the second search finds none either; the
        // check below refuses the line.
        const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first == 0 || first == std::string_view::npos || second == std::string_view::npos || second == first + 1)
            return false;
        NumberCeiling c{std::string(line.substr(0, first)), std::string(line.substr(first + 1, second - first - 1)), 0};
        const std::string number(line.substr(second + 1));
        char* stop = nullptr;
        c.number = std::strtoll(number.c_str(), &stop, 10);
        if (number.empty() || *stop != '\0' || c.number < 0) return false;
        ceilings.push_back(std::move(c));
    }
    return true;
}

std::string NumberPastCeilings(const DayCounters& shown, const std::string& investor, long long flow,
                               const std::vector<NumberCeiling>& ceilings) {
    std::map<std::pair<std::string_view, std::string_view>, long long> kept;
    // The map's keys are views into `ceilings`, so no text is copied. A kind and key listed twice
    // keep the later number.
    for (const NumberCeiling& c : ceilings) kept[{c.kind, c.key}] = c.number;
    auto ceiling = [&](std::string_view kind, std::string_view key) {
        auto it = kept.find({kind, key});
        // No ceiling counts as 0, so any number above 0 is past it. A number equal to its ceiling
        // is not past: 12 passes under 12, 13 does not.
        return it == kept.end() ? 0LL : it->second;
    };
    // This array, the names below and kKindNames are all indexed by Kind and must keep its order,
    // or one kind's numbers would be held against another's ceilings.
    const std::map<std::string, int, std::less<>>* numbers[DayNumbers::kKinds] = {
        &shown.sysIds, &shown.conditionalIds, &shown.tradeIds, &shown.localIds};
    const char* const names[DayNumbers::kKinds] = {"order system id", "conditional order id", "trade id",
                                                   "local order id"};
    for (int kind = 0; kind < DayNumbers::kKinds; ++kind)
        for (const auto& [exchange, n] : *numbers[kind])
            if (n > ceiling(kKindNames[kind], exchange))
                return std::string(names[kind]) + " " + std::to_string(n) + " of " + exchange;
    if (shown.brokerOrderSeq > ceiling(kSequence, "-"))
        return "the broker's order sequence number " + std::to_string(shown.brokerOrderSeq);
    if (flow > ceiling(kFlowCeiling, investor))
        return "private-flow number " + std::to_string(flow) + " of investor " + investor;
    return "";
}

DayNumbers::Counter& DayNumbers::Of(Kind kind, std::string_view exchange) {
    Last& last = last_[kind];
    // The null test matters for an empty exchange, which equals the empty view of a Last not yet
    // set.
    if (last.counter && last.exchange == exchange) return *last.counter;
    ByExchange& numbers = numbers_[kind];
    auto it = numbers.find(exchange);
    if (it == numbers.end()) it = numbers.emplace(std::string(exchange), Counter{}).first;
    // The view is taken from the map's key, not from the argument, whose text may be gone by the
    // next call. Map nodes stay put as others are added, so both pointers hold until Clear.
    last = {it->first, &it->second};
    return it->second;
}

int DayNumbers::Next(Kind kind, std::string_view exchange) {
    Counter& c = Of(kind, exchange);
    // After Kept(65536) with 12 given, the ceiling is 65548: 13 to 65548 pass quietly and 65549
    // sets ahead_.
    if (++c.given > c.kept) ahead_ = true;
    return c.given;
}

std::map<std::string, int, std::less<>> DayNumbers::Given(Kind kind) const {
    std::map<std::string, int, std::less<>> given;
    for (const auto& [exchange, c] : numbers_[kind]) given.emplace(exchange, c.given);
    return given;
}

int DayNumbers::NextBrokerOrderSeq() {
    if (++brokerOrderSeq_.given > brokerOrderSeq_.kept) ahead_ = true;
    return brokerOrderSeq_.given;
}

void DayNumbers::Note(const DayCounters& counters) {
    const std::map<std::string, int, std::less<>>* kept[kKinds] = {&counters.sysIds, &counters.conditionalIds,
                                                                   &counters.tradeIds, &counters.localIds};
    for (int kind = 0; kind < kKinds; ++kind)
        for (const auto& [exchange, n] : *kept[kind]) {
            Counter& c = Of(static_cast<Kind>(kind), exchange);
            c.given = Higher(c.given, n);
        }
    brokerOrderSeq_.given = Higher(brokerOrderSeq_.given, counters.brokerOrderSeq);
}

void DayNumbers::Take(const std::vector<NumberCeiling>& ceilings) {
    for (const NumberCeiling& ceiling : ceilings) {
        Counter* c = nullptr;
        if (ceiling.kind == kSequence) c = &brokerOrderSeq_;
        for (int kind = 0; kind < kKinds && !c; ++kind)
            if (ceiling.kind == kKindNames[kind]) c = &Of(static_cast<Kind>(kind), ceiling.key);
        if (!c) continue;  // another kind's (a flow's)
        // Any number up to the ceiling may already have been given, so counting resumes from it:
        // after a ceiling of 65548 the next number is 65549.
        c->given = Higher(c->given, ceiling.number);
        c->kept = Higher(c->kept, ceiling.number);
    }
}

void DayNumbers::Clear() {
    for (ByExchange& numbers : numbers_) numbers.clear();
    // Must go with the maps, as it points into the nodes just freed.
    last_ = {};
    brokerOrderSeq_ = {};
    ahead_ = false;
}

void DayNumbers::AppendCeilings(int margin, std::vector<NumberCeiling>& out) const {
    for (int kind = 0; kind < kKinds; ++kind)
        for (const auto& [exchange, c] : numbers_[kind])
            out.push_back({kKindNames[kind], exchange, static_cast<long long>(c.given) + margin});
    out.push_back({std::string(kSequence), "-", static_cast<long long>(brokerOrderSeq_.given) + margin});
}

// Sets each ceiling instead of raising it: a margin of 0 brings it down to the last number given.
void DayNumbers::Kept(int margin) {
    for (ByExchange& numbers : numbers_)
        for (auto& [exchange, c] : numbers) c.kept = Higher(c.given, static_cast<long long>(c.given) + margin);
    brokerOrderSeq_.kept = Higher(brokerOrderSeq_.given, static_cast<long long>(brokerOrderSeq_.given) + margin);
    ahead_ = false;
}

}  // namespace Sim
