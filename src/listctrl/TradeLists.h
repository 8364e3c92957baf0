// The trades pane's two lists and the rule that keeps the statistics list: one row per
// instrument, direction, offset and hedge flag with the summed volume and commission
// and the volume-weighted average price (3 decimals); a trade delivered again replaces
// its earlier contribution.
#pragma once

#include "listctrl/TradingLists.h"

// Applies one trade to both lists: the statistics row first (it needs the detail row as
// it was before this delivery), then the detail row.
void ApplyTradeToLists(CVxListCtrlTrade& detail, CVxListCtrlTradeStat& statistics, const VxDataType::CVxStructTrade& trade);

// The statistics row after adding `trade` to `row` (the row of its key so far);
// `earlier` is the same trade's earlier delivery, or null.
VxDataType::CVxStructTrade AddTradeToStatistics(const VxDataType::CVxStructTrade& row,
                                                const VxDataType::CVxStructTrade* earlier,
                                                const VxDataType::CVxStructTrade& trade);
