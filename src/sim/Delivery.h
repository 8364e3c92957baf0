// Lots held into their contract's last trading day. At the change of day after it the
// broker settles them at that day's settlement price, drops them and releases their
// margin, as a delivery ("交割") ends them. Each such lot is kept with the next day's start,
// listed in that day's statement ("交割明细") and told to the investor in a trading notice
// until a session of the investor received it (on that day or, when none asked then, on a
// later one), so that the money it made has a record.
#pragma once

#include <string>
#include <vector>

#include "tradeapi/TradeApiStruct.h"

namespace Sim {

struct Detail;

struct Delivery {
    // The day whose settlement price ended the lot: its contract's last trading day (or
    // the broker's last day before it, when the broker was down through that day).
    std::string lastDay;
    std::string instrument;
    std::string exchange;
    char direction = '0';  // of the position: '0' long, '1' short
    char hedge = '1';
    std::string openDate;
    std::string tradeId;
    int volume = 0;
    double openPrice = 0;
    // That day's settlement price. Its statement marked the lot to it, so the delivery
    // adds no profit of its own to the day it is recorded on.
    double price = 0;
    double profitByTrade = 0;  // from the open price, in whole fen
};

// The lot delivered at `price`, the settlement price of `lastDay`.
Delivery DeliveryOf(const Detail& lot, const std::string& lastDay, double price, int multiple);
// Whether two records name the same delivered lot.
bool SameDelivery(const Delivery& a, const Delivery& b);

// A delivered lot as a position-detail record (as the day's start and the journal keep
// it), and back.
TradeApi::CThostFtdcInvestorPositionDetailField DeliveryField(const Delivery& lot);
Delivery DeliveryOfField(const TradeApi::CThostFtdcInvestorPositionDetailField& f);

// The trading notice telling the investor which lots were delivered, each with the day it
// was opened ("" for none).
std::string DeliveryNotice(const std::vector<Delivery>& lots);

}  // namespace Sim
