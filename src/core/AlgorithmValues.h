// The value formulas of the algorithms (margins, profits and the money they store),
// inline: the price pass runs them for every detail on every tick, the calculations of
// single records share them.
#pragma once

#include "core/Amount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxPosition.h"

namespace AlgorithmValues {

// Both conditions, each worked out whatever the other is: the price pass tests several
// per detail, and a test that always runs is cheaper than a jump to guess.
inline bool Both(bool a, bool b) { return a & b; }

// The multiple of the instrument, 0 without one (a profit or margin is then not computed).
inline double MultipleOf(const VxDataType::CVxStructInstrument* instrument) {
    return instrument ? instrument->VolumeMultiple.value : 0.0;
}

// A usable, non-zero price.
inline bool IsPriced(const VxDataType::CVxTypePrice& price) { return Both(price.IsValid(), !price.IsZero()); }

// ratio by volume × volume + volume × multiple × price × ratio by money; the price is
// needed only when the ratio by money is not zero.
inline bool RatioValue(double byMoney, double byVolume, const VxDataType::CVxTypePrice& price, double volume,
                       double multiple, double& value) {
    value = byVolume * volume;
    if (!VxDataType::IsZeroNumber(byMoney)) {
        if (!price.IsValid()) return false;
        value += volume * multiple * price.value * byMoney;
    }
    return VxDataType::IsValidNumber(value);
}

// The margin formula with the long (direction 1) or short (2) ratios.
inline bool MarginValue(VxDataType::CVxEnumDirection direction, const VxDataType::CVxTypePrice& price, double volume,
                        double multiple, const VxDataType::CVxStructMarginRate& rate, double& value) {
    if (direction == VxDataType::CVxEnumDirection::Buy) {
        return RatioValue(rate.LongMarginRatioByMoney, rate.LongMarginRatioByVolume, price, volume, multiple, value);
    }
    if (direction == VxDataType::CVxEnumDirection::Sell) {
        return RatioValue(rate.ShortMarginRatioByMoney, rate.ShortMarginRatioByVolume, price, volume, multiple, value);
    }
    return false;
}

// The money of a computation: 0 when it failed.
inline bool Result(VxDataType::CVxTypeMoney& out, bool computed, double value) {
    out = VxDataType::CVxTypeMoney(computed ? value : 0.0);
    return computed;
}

// A profit of a position or a detail, volume × multiple (`volumeMultiple`) × (last −
// reference), the other way round for a short, into `out`; 0 unless `priced` tells that
// the instrument and the last price are usable, the reference is usable and the result
// valid. Worked out first and then kept or not: the price pass makes it twice for every
// detail without a jump to guess.
inline bool ProfitInto(bool priced, bool buy, double volumeMultiple, double last,
                       const VxDataType::CVxTypePrice& reference, VxDataType::CVxTypeMoney& out) {
    const double value = volumeMultiple * (buy ? last - reference.value : reference.value - last);
    return Result(out, Both(Both(priced, IsPriced(reference)), VxDataType::IsValidNumber(value)), value);
}

// The same, with the change from what the record held (`held`, read first: `out` may be
// that same field) added to delta.
inline bool ProfitChange(bool priced, bool buy, double volumeMultiple, double last,
                         const VxDataType::CVxTypePrice& reference, const VxDataType::CVxTypeMoney& held,
                         VxDataType::CVxTypeMoney& out, double& delta) {
    const double previous = Amount(held);
    const bool computed = ProfitInto(priced, buy, volumeMultiple, last, reference, out);
    delta += out.value - previous;
    return computed;
}

// The margin of one open detail at `price` with the instrument's multiple and the margin
// rate (0 and false without an instrument or a rate); delta as ProfitChange.
inline bool PlainDetailMargin(const VxDataType::CVxStructPositionDetail& detail,
                              const VxDataType::CVxStructInstrument* instrument,
                              const VxDataType::CVxStructMarginRate* rate, const VxDataType::CVxTypePrice& price,
                              VxDataType::CVxTypeMoney& out, double& delta) {
    const double previous = Amount(detail.Margin);
    double value = 0.0;
    const bool computed = rate && instrument &&
                          MarginValue(detail.Direction, price, detail.Volume.value, instrument->VolumeMultiple.value,
                                      *rate, value);
    Result(out, computed, value);
    // Also when nothing could be computed: the margin then drops to 0.
    delta += out.value - previous;
    return computed;
}

}  // namespace AlgorithmValues
