// The day's market written as text and read back, so that a restarted broker goes on
// with the day's quotes (last price, high and low, volume, open interest) instead of
// starting them again from the previous settlement. One line per instrument that moved;
// combinations are derived from their legs again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "sim/Market.h"
#include "sim/NumberText.h"

namespace Sim {

namespace {

// RestoreState compares this word exactly, so a change to it makes every state saved before
// unreadable.
constexpr const char* kHeader = "vxsim-market";

// An empty cell between two tabs is kept, but nothing after a last tab counts: "a\tb\t" gives two
// cells, and an empty line gives none.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    return cells;
}

bool ToNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12x" leaves `end` on the x and fails.
    // Empty text would pass that test and needs its own; isfinite turns away "inf", "nan" and
    // overflow. `out` is written even when the answer is false.
    return !text.empty() && *end == 0 && std::isfinite(out);
}

bool ToInteger(const std::string& text, std::int64_t& out) {
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == 0;
}

bool ToUnsigned(const std::string& text, std::uint64_t& out) {
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return !text.empty() && *end == 0;
}

// "SHFE=12,DCE=3", or "-" for none.
std::optional<TradeIds> ParseTradeIds(const std::string& text) {
    TradeIds ids;
    if (text == "-") return ids;
    std::istringstream in(text);
    std::string cell;
    while (std::getline(in, cell, ',')) {
        // For "SHFE=12" eq is 4, the exchange is "SHFE" and the id 12.
        const std::size_t eq = cell.find('=');
        std::int64_t id = 0;
        // The tests on `eq` come first, since npos + 1 would wrap to 0 and read the whole cell as
        // the number. A number too long for 64 bits comes back from strtoll as the largest one and
        // fails the INT32_MAX test.
        if (eq == 0 || eq == std::string::npos || !ToInteger(cell.substr(eq + 1), id) || id < 0 || id > INT32_MAX)
            return std::nullopt;
        // An exchange named twice keeps its later id.
        ids[cell.substr(0, eq)] = static_cast<int>(id);
    }
    return ids;
}

}  // namespace

std::string Market::SaveState(std::int64_t step, const TradeIds& counted) const {
    // The trade ids counted after the step: "SHFE=12,DCE=3" ("-" for none).
    std::string ids;
    for (const auto& [exchange, id] : counted) ids += (ids.empty() ? "" : ",") + exchange + "=" + std::to_string(id);
    // The "-" keeps the fourth cell in being: Cells would drop an empty one at the end of the
    // line, and RestoreState would take the header for one of three cells, without trade ids.
    std::string out = std::string(kHeader) + "\t" + tradingDay_ + "\t" + std::to_string(step) + "\t" +
                      (ids.empty() ? "-" : ids) + "\n";
    // Each price exactly (17 digits), as "%.17g" writes it.
    const auto exactly = [&out](double value) {
        // Each value brings its own leading tab, so the instrument's id starts the line and no tab
        // ends it.
        out += '\t';
        AppendNumber(out, value, 17);
    };
    const auto whole = [&out](auto value) {
        out += '\t';
        out += std::to_string(value);
    };
    for (const Instrument& in : universe_.All()) {
        const Quote& q = quotes_[static_cast<std::size_t>(in.index)];
        // An instrument left out here keeps, on restoring, whatever quote the market has at that
        // time.
        if (in.IsCombination() || (q.step == 0 && q.open == 0 && q.volume == 0)) continue;
        out += in.id;
        whole(static_cast<long long>(q.step));
        whole(static_cast<unsigned long long>(rngs_[static_cast<std::size_t>(in.index)].state));
        // The order of the cells is the format: RestoreState reads these six prices as c[3] to
        // c[8], and the whole line must come to 15 cells. A field added here has to be added there
        // too.
        for (double price : {q.last, q.open, q.high, q.low, q.bid, q.ask}) exactly(price);
        whole(q.bidVolume);
        whole(q.askVolume);
        whole(static_cast<long long>(q.volume));
        exactly(q.turnover);
        exactly(q.openInterest);
        whole(static_cast<long long>(q.time));
        out += '\n';
    }
    return out;
}

// False leaves `step`, `counted` and the market untouched. On true, `counted` receives no value
// when the header had only three cells, which differs from an empty set of ids, written "-".
bool Market::RestoreState(const std::string& text, std::int64_t& step, std::optional<TradeIds>* counted) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line)) return false;
    std::vector<std::string> head = Cells(line);
    std::int64_t savedStep = 0;
    // The size is tested first, so the cells read after it exist. A state of another trading day
    // is refused as a whole.
    if ((head.size() != 3 && head.size() != 4) || head[0] != kHeader || head[1] != tradingDay_ ||
        !ToInteger(head[2], savedStep) || savedStep < 0)
        return false;
    std::optional<TradeIds> ids;
    if (head.size() == 4 && !(ids = ParseTradeIds(head[3]))) return false;
    // Read whole before anything changes: a damaged line leaves the market as it was.
    std::vector<std::pair<int, Quote>> quotes;
    std::vector<std::uint64_t> states;
    while (std::getline(lines, line)) {
        std::vector<std::string> c = Cells(line);
        // An empty line has no cells, so it too refuses the text.
        if (c.size() != 15) return false;
        const Instrument* in = universe_.Find(c[0]);
        if (!in || in->IsCombination()) continue;  // no longer listed: nothing to go on with
        // Starting from the present quote keeps the fields that the line does not carry.
        Quote q = quotes_[static_cast<std::size_t>(in->index)];
        std::uint64_t state = 0;
        std::int64_t volume = 0, time = 0;
        double bidVolume = 0, askVolume = 0;
        if (!ToInteger(c[1], q.step) || !ToUnsigned(c[2], state) || state == 0 || !ToNumber(c[3], q.last) ||
            !ToNumber(c[4], q.open) || !ToNumber(c[5], q.high) || !ToNumber(c[6], q.low) || !ToNumber(c[7], q.bid) ||
            !ToNumber(c[8], q.ask) || !ToNumber(c[9], bidVolume) || !ToNumber(c[10], askVolume) ||
            !ToInteger(c[11], volume) || !ToNumber(c[12], q.turnover) || !ToNumber(c[13], q.openInterest) ||
            !ToInteger(c[14], time))
            return false;
        q.bidVolume = static_cast<int>(bidVolume);
        q.askVolume = static_cast<int>(askVolume);
        q.volume = volume;
        q.time = time;
        quotes.emplace_back(in->index, q);
        states.push_back(state);
    }
    // quotes[i] and states[i] come from the same line, as both lists grow together above.
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        quotes_[static_cast<std::size_t>(quotes[i].first)] = quotes[i].second;
        rngs_[static_cast<std::size_t>(quotes[i].first)].state = states[i];
    }
    // Only now do the legs hold their restored quotes, so the combinations must come after the
    // loop above. With legs at times 100 and 250 a combination is derived at 250.
    for (const Instrument& in : universe_.All()) {
        if (!in.IsCombination()) continue;
        Quote& q = quotes_[static_cast<std::size_t>(in.index)];
        q.step = 0;
        DeriveCombination(in.index, std::max(quotes_[static_cast<std::size_t>(in.leg1)].time,
                                             quotes_[static_cast<std::size_t>(in.leg2)].time));
    }
    step = savedStep;
    if (counted) *counted = std::move(ids);
    changed_ = false;
    return true;
}

}  // namespace Sim
