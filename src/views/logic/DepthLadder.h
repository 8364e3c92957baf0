// The depth view's ladder: recent quotes of an instrument, newest first, and the rows
// built from them for each side. Quote records carry only the best bid and ask, so the
// first row of a side is the newest quote's best price and each further row an older
// quote's best price strictly beyond the row above it, faded by age.
#pragma once

#include <deque>
#include <vector>

#include "datatype/VxMarket.h"

namespace DepthLadder {

constexpr std::size_t kMaxRecords = 20;
constexpr int kMaxRows = 10;
constexpr int kFullIntensity = 256;

using History = std::deque<VxDataType::CVxStructQuote>;

struct Row {
    VxDataType::CVxTypePrice price;
    VxDataType::CVxTypeVolume volume;
    bool atLast = false;  // within 0.001 of the newest quote's last price
    int intensity = kFullIntensity;
    const VxDataType::CVxStructQuote* record = nullptr;  // null for the placeholder of an empty history
};

// Puts a copy of the quote at the front; keeps at most 20 records, and none more than
// 20 seconds older than the newest (the newest always stays).
void AddQuote(History& history, const VxDataType::CVxStructQuote& quote);

// The rows of one side (bid: best bid, each further row lower; ask: best ask, each
// further row higher), at most 10, one without multiLevel. `largest` grows to the
// largest valid row volume.
std::vector<Row> BuildSide(const History& history, bool bid, bool multiLevel, double& largest);

// +1 when the newest quote's best price of the side rose against the previous quote's,
// -1 when it fell, 0 otherwise (fewer than two quotes, or a price that is no number).
int BestPriceDirection(const History& history, bool bid);

}  // namespace DepthLadder
