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

std::vector<Row> BuildSide(const History& history, bool bid, double& largest) {
    std::vector<Row> rows(1);
    if (history.empty()) return rows;
    // Earlier quotes' best prices are gone from the book: only the newest one's levels show.
    const CVxStructQuote& newest = history.front();
    Row& row = rows.front();
    row.price = BestPrice(newest, bid);
    row.volume = bid ? newest.BidVolume1 : newest.AskVolume1;
    const double fromLast = row.price.value - newest.LastPrice.value;
    row.atLast = fromLast > -0.001 && fromLast < 0.001;
    row.record = &newest;
    if (row.volume.IsValid() && row.volume.value > largest) largest = row.volume.value;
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
