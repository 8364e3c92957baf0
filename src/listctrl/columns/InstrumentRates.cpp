// Rate cells of the instrument list, read through the instrument's rate lookups.
#include "listctrl/columns/InstrumentRates.h"

#include "datatype/VxMarket.h"

namespace VxDataType {

namespace {

// The record starts with its ratios unset and is returned whether or not the lookup filled it. A
// lookup that writes nothing therefore gives a cell without a value instead of a rate of zero, and
// callers need no separate check.
CVxStructMarginRate MarginRate(const CVxStructInstrument& instrument) {
    CVxStructMarginRate rate;  // every ratio unset
    instrument.GetMarginRate(rate);
    return rate;
}

// Works like MarginRate, for the commission side: the six commission getters below go through it,
// each taking one field of the copy.
CVxStructCommissionRate CommissionRate(const CVxStructInstrument& instrument) {
    CVxStructCommissionRate rate;
    instrument.GetCommissionRate(rate);
    return rate;
}

}  // namespace

// Nothing is cached: each call runs a full lookup and keeps one ratio, so ordering two rows by
// such a column costs two lookups.
CVxTypeSRatioByMoney GetLongMarginRatioByMoney(const CVxStructInstrument& i) { return MarginRate(i).LongMarginRatioByMoney; }
CVxTypeSRatioByMoney GetShortMarginRatioByMoney(const CVxStructInstrument& i) { return MarginRate(i).ShortMarginRatioByMoney; }
CVxTypeSRatioByVolume GetLongMarginRatioByVolume(const CVxStructInstrument& i) { return MarginRate(i).LongMarginRatioByVolume; }
CVxTypeSRatioByVolume GetShortMarginRatioByVolume(const CVxStructInstrument& i) { return MarginRate(i).ShortMarginRatioByVolume; }
CVxTypeSRatioByMoney GetOpenCommissionRatioByMoney(const CVxStructInstrument& i) { return CommissionRate(i).OpenRatioByMoney; }
CVxTypeSRatioByMoney GetCloseCommissionRatioByMoney(const CVxStructInstrument& i) { return CommissionRate(i).CloseRatioByMoney; }
// Close-today has its own field in the record and is not derived from the close ratio.
CVxTypeSRatioByMoney GetCloseTodayCommissionRatioByMoney(const CVxStructInstrument& i) {
    return CommissionRate(i).CloseTodayRatioByMoney;
}
CVxTypeSRatioByVolume GetOpenCommissionByVolume(const CVxStructInstrument& i) { return CommissionRate(i).OpenRatioByVolume; }
CVxTypeSRatioByVolume GetCloseCommissionByVolume(const CVxStructInstrument& i) { return CommissionRate(i).CloseRatioByVolume; }
CVxTypeSRatioByVolume GetCloseTodayCommissionByVolume(const CVxStructInstrument& i) {
    return CommissionRate(i).CloseTodayRatioByVolume;
}

}  // namespace VxDataType
