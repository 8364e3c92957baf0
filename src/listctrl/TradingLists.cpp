// The quote lists' colour reference and the trade statistics rule.
#include "listctrl/TradeLists.h"

using VxDataType::CVxStructTrade;

VxDataType::CVxStructQuote VxListDetail::ColourReference<VxDataType::CVxStructQuote>::Make() {
    VxDataType::CVxStructQuote quote;
    quote.LastPrice = VxDataType::CVxTypePrice(1e19);
    quote.PreSettlementPrice = VxDataType::CVxTypePrice(1e19);
    return quote;
}

// Takes the earlier delivery out of the average, then adds the new one. Row 102 x 3, earlier 100 x
// 1, trade 106 x 1: (306 - 100) / 2 = 103, then (106 + 103 * 2) / 3 = 104.
CVxStructTrade AddTradeToStatistics(const CVxStructTrade& row, const CVxStructTrade* earlier, const CVxStructTrade& trade) {
    CVxStructTrade s = row;
    if (earlier) {
        const double rest = s.Volume.value - earlier->Volume.value;
        // The earlier delivery was the row's whole volume: dividing by the near-zero rest would
        // blow up, and the price 0 carries no weight in the next average.
        if (rest > -0.001 && rest < 0.001) s.Price.value = 0;
        else s.Price.value = (s.Price.value * s.Volume.value - earlier->Price.value * earlier->Volume.value) / rest;
        s.Volume.value -= earlier->Volume.value;
        s.Commission.value -= earlier->Commission.value;
    }
    const double volume = s.Volume.value + trade.Volume.value;
    // No volume in all (trades of volume 0): the row keeps the price it showed.
    if (VxDataType::IsZeroNumber(volume)) s.Price.value = row.Price.value;
    else s.Price.value = (trade.Price.value * trade.Volume.value + s.Price.value * s.Volume.value) / volume;
    s.Volume.value = volume;
    s.Commission.value += trade.Commission.value;
    return s;
}

void ApplyTradeToLists(CVxListCtrlTrade& detail, CVxListCtrlTradeStat& statistics, const CVxStructTrade& trade) {
    CVxStructTrade s = trade;
    int position = 0;
    if (statistics.LookupRow(s)) {
        // The detail list must still hold the earlier delivery here, so its own update comes last;
        // updated first, it would hand back the new trade as the earlier one.
        const int shown = detail.IndexOfRow(trade);
        s = AddTradeToStatistics(s, shown >= 0 ? detail.GetRowAt(shown) : nullptr, trade);
        position = -1;
    }
    s.Price.decimals = 3;
    s.Price.grouping = false;
    statistics.UpdateItem(s, position);
    detail.UpdateItem(trade);
}
