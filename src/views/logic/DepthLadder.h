// The depth view's ladder: the instrument's newest quote and the one before it, and the
// rows each side shows. A row is a level of the current book only: the quote records
// carry the best bid and ask, so each side shows the newest quote's best price. The
// quote before it tells which way the best prices moved.
#pragma once

#include <deque>
#include <vector>

#include "datatype/VxMarket.h"

namespace DepthLadder {

// The newest quote and the previous one.
constexpr std::size_t kMaxRecords = 2;

using History = std::deque<VxDataType::CVxStructQuote>;

struct Row {
    VxDataType::CVxTypePrice price;
    VxDataType::CVxTypeVolume volume;
    bool atLast = false;  // within 0.001 of the newest quote's last price
    const VxDataType::CVxStructQuote* record = nullptr;  // null for the placeholder of an empty history
};

// Puts a copy of the quote at the front; keeps the previous quote only when it is at most
// 20 seconds older than the new one.
void AddQuote(History& history, const VxDataType::CVxStructQuote& quote);

// The rows of one side (bid: best bid, ask: best ask) from the newest quote alone; one
// placeholder row without a record while there is no quote. `largest` grows to the
// largest valid row volume.
std::vector<Row> BuildSide(const History& history, bool bid, double& largest);

// +1 when the newest quote's best price of the side rose against the previous quote's,
// -1 when it fell, 0 otherwise (fewer than two quotes, or a price that is no number).
int BestPriceDirection(const History& history, bool bid);

}  // namespace DepthLadder
