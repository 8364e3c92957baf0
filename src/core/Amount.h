// Amounts summed into totals: a value that is not set (1e50) counts as nothing, so that
// one unset field cannot swamp a total (adding 1e50 and later removing it again would
// wipe out everything else the total held).
#pragma once

#include <cmath>

#include "datatype/VxTypes.h"

inline double Amount(const VxDataType::CVxTypeNumber& number) {
    return VxDataType::IsValidNumber(number.value) ? number.value : 0.0;
}

// Money in whole fen, halves rounded away from zero, as a counter charges each trade's
// fee: a millionth of a fen above half counts as half (24.305 held as 24.30499... is
// 24.31), so that the terminal and the counter come to the same fen.
inline double WholeFen(double amount) {
    const double fen = std::floor(std::fabs(amount) * 100 + 0.5 + 1e-6);
    return fen == 0 ? 0.0 : std::copysign(fen / 100, amount);
}
