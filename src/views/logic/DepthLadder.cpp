// The depth view's ladder.
#include "views/logic/DepthLadder.h"

#include <cstdint>

using namespace VxDataType;

namespace DepthLadder {

namespace {

std::int64_t Milliseconds(const CVxTypeDateTime& t) { return t.time * 1000 + t.milliseconds; }

const CVxTypePrice& BestPrice(const CVxStructQuote& q, bool bid) { return bid ? q.BidPrice1 : q.AskPrice1; }

}  // namespace

void AddQuote(History& history, const CVxStructQuote& quote) {
    history.push_front(quote);
    if (history.size() > kMaxRecords) history.pop_back();
    while (history.size() > 1 &&
           Milliseconds(history.front().UpdateTime) - Milliseconds(history.back().UpdateTime) > 20000) {
        history.pop_back();
    }
}

std::vector<Row> BuildSide(const History& history, bool bid, bool multiLevel, double& largest) {
    std::vector<Row> rows;
    if (history.empty()) {
        rows.emplace_back();
        return rows;
    }
    const int n = static_cast<int>(history.size());
    const CVxTypePrice& last = history.front().LastPrice;
    for (int k = 0; k < n; ++k) {
        const CVxStructQuote& record = history[static_cast<std::size_t>(k)];
        const CVxTypePrice& price = BestPrice(record, bid);
        if (k > 0) {
            if (!price.IsValid()) break;
            const double previous = rows.back().price.value;
            if (bid ? !(price.value < previous) : !(price.value > previous)) continue;
        }
        Row row;
        row.price = price;
        row.volume = bid ? record.BidVolume1 : record.AskVolume1;
        row.atLast = price.value - last.value > -0.001 && price.value - last.value < 0.001;
        row.intensity = k == 0 ? kFullIntensity : 128 - (128 * k) / n;
        row.record = &record;
        if (row.volume.IsValid() && row.volume.value > largest) largest = row.volume.value;
        rows.push_back(row);
        if (static_cast<int>(rows.size()) >= kMaxRows || !multiLevel) break;
        if (k == 0 && !price.IsValid()) break;
    }
    return rows;
}

int BestPriceDirection(const History& history, bool bid) {
    if (history.size() < 2) return 0;
    const CVxTypePrice& now = BestPrice(history[0], bid);
    const CVxTypePrice& before = BestPrice(history[1], bid);
    if (!now.IsValid() || !before.IsValid()) return 0;
    if (before.value < now.value) return 1;
    if (before.value > now.value) return -1;
    return 0;
}

}  // namespace DepthLadder
