// The close order, close-today count and day-trade opens of each exchange and the rounding to whole fen.
#include "sim/ExchangeRules.h"

#include <cmath>

#include "tradeapi/TradeApiCodes.h"

namespace Sim {

CloseOrder CloseOrderOf(const std::string& exchange, char offset) {
    if (exchange == "SHFE" || exchange == "INE")
        return offset == TradeApi::OffsetFlag::CloseToday ? CloseOrder::TodayOnly : CloseOrder::EarlierOnly;
    return CloseOrder::OldestFirst;
}

bool CountsTheDaysOpens(const std::string& exchange) { return exchange == "CFFEX" || exchange == "DCE"; }

bool ChargesDayTradeOpens(const std::string& exchange) { return exchange == "DCE"; }

double Fen(double amount) {
    // A millionth of a fen more than half is taken as half: a product of prices and
    // rates (24.305 held as 24.30499...) rounds as it reads.
    const double fen = std::floor(std::fabs(amount) * 100 + 0.5 + 1e-6);
    return fen == 0 ? 0.0 : std::copysign(fen / 100, amount);
}

}  // namespace Sim
