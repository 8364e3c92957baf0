// The shape the trading core expects of the start-up snapshot's position details: the
// details behind combined positions paired leg against leg, each pair under a
// combination id of its own (details split where the two legs were opened in different
// lots), and the details opened on the trading day dated by their opening trade.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "datatype/VxPosition.h"

namespace SnapshotLegs {

using Detail = VxDataType::CVxStructPositionDetail;
// A fresh combination id made from the combination trade's id.
using NewCombinationID = std::function<VxDataType::CVxTypeTradeID(const VxDataType::CVxTypeTradeID&)>;

// Links every combination detail (one leg of one combination trade) to the first
// position detail it describes, then pairs the legs of each combination trade in the
// order of their trade ids. Split-off records are appended to `details`; records stay
// where they are, so the links held while pairing stay valid.
void PairCombinationLegs(std::deque<Detail>& details, const std::vector<Detail>& combinations,
                         const NewCombinationID& newId);

// Details opened on the trading day take the time of their opening trade when the
// trades hold it (a later trade of the same key wins).
void DateTodaysDetails(std::deque<Detail>& details, const std::vector<VxDataType::CVxStructTrade>& trades,
                       const VxDataType::CVxTypeDateTime& tradingDay);

}  // namespace SnapshotLegs
