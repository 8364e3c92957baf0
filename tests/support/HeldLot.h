// An open lot as the simulated broker carries it into a trading day: opened on an earlier
// day and marked to the settlement price of the day before.
#pragma once

#include "sim/Account.h"

namespace VxTest {

// `direction` is the side the lot was opened on: '0' bought, '1' sold.
inline Sim::Detail HeldLot(const char* instrument, const char* exchange, char direction, const char* openDate,
                           const char* tradeId, int volume, double openPrice, double lastSettlement) {
    Sim::Detail lot;
    lot.instrument = instrument;
    lot.exchange = exchange;
    lot.direction = direction;
    lot.openDate = openDate;
    lot.tradeId = tradeId;
    lot.volume = lot.openVolume = volume;
    lot.openPrice = openPrice;
    lot.lastSettlement = lastSettlement;
    return lot;
}

}  // namespace VxTest
