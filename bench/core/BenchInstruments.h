// The instruments of the core benchmarks' books: 50 products over the four exchanges,
// multiplier 10, tick 1.
#pragma once

#include <string>

#include "datatype/VxMarket.h"

inline VxDataType::CVxStructInstrument BenchInstrument(int index) {
    VxDataType::CVxStructInstrument instrument;
    instrument.InstrumentID = "p" + std::to_string(index % 50) + "x" + std::to_string(2400 + index);
    instrument.ProductID = "p" + std::to_string(index % 50);
    instrument.ExchangeID = 1 + index % 4;
    instrument.VolumeMultiple = VxDataType::CVxTypeMultiple(10);
    instrument.PriceTick = VxDataType::CVxTypePrice(1.0);
    instrument.Normalize();
    return instrument;
}
