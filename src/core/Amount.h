// Amounts summed into totals: a value that is not set (1e50) counts as nothing, so that
// one unset field cannot swamp a total (adding 1e50 and later removing it again would
// wipe out everything else the total held).
#pragma once

#include "datatype/VxTypes.h"

inline double Amount(const VxDataType::CVxTypeNumber& number) {
    return VxDataType::IsValidNumber(number.value) ? number.value : 0.0;
}
