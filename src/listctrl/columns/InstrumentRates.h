// The instrument's speculation margin and commission rates as list cells: each one
// ratio of the rate record the instrument finds in the trading core's rate lists, no
// value (1e50) when the rate is missing or the instrument has no lists.
#pragma once

#include "datatype/VxTypes.h"

namespace VxDataType {

struct CVxStructInstrument;

CVxTypeSRatioByMoney GetLongMarginRatioByMoney(const CVxStructInstrument& instrument);
CVxTypeSRatioByMoney GetShortMarginRatioByMoney(const CVxStructInstrument& instrument);
CVxTypeSRatioByVolume GetLongMarginRatioByVolume(const CVxStructInstrument& instrument);
CVxTypeSRatioByVolume GetShortMarginRatioByVolume(const CVxStructInstrument& instrument);
CVxTypeSRatioByMoney GetOpenCommissionRatioByMoney(const CVxStructInstrument& instrument);
CVxTypeSRatioByMoney GetCloseCommissionRatioByMoney(const CVxStructInstrument& instrument);
CVxTypeSRatioByMoney GetCloseTodayCommissionRatioByMoney(const CVxStructInstrument& instrument);
CVxTypeSRatioByVolume GetOpenCommissionByVolume(const CVxStructInstrument& instrument);
CVxTypeSRatioByVolume GetCloseCommissionByVolume(const CVxStructInstrument& instrument);
CVxTypeSRatioByVolume GetCloseTodayCommissionByVolume(const CVxStructInstrument& instrument);

}  // namespace VxDataType
