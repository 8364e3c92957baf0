// The hours each product trades at its exchange (China time) and whether it trades at a
// moment, by the exchanges' trading calendar: the day sessions on a trading day, the
// night session from 21:00 on the evening of a trading day that holds one (some
// products' go on past midnight, into the next calendar day).
#pragma once

#include <string>
#include <vector>

#include "calendar/TradingCalendar.h"
#include "sim/ChinaTime.h"

namespace Sim {

// The day sessions a product trades: the commodity exchanges' three (with the break at
// 10:15), CFFEX's index futures' two and its treasury futures' two (to 15:15).
enum class DaySessions { Commodity, IndexFutures, TreasuryFutures };

struct ProductHours {
    const char* product;
    const char* exchange;
    DaySessions day;
    // The night session's end in minutes after the midnight before it (23:00 = 1380,
    // 01:00 of the next day = 1500, 02:30 = 1590); 0: the product has no night session.
    int nightEnd;
};

// Every futures product the broker lists, with its hours.
const std::vector<ProductHours>& AllProductHours();
// Null for a product that has none (options and combinations only quote).
const ProductHours* HoursOf(const std::string& product);

// Where a moment stands in the exchanges' week: its China time of day, whether its day
// is a trading day and which night sessions are held around it.
struct MarketMoment {
    int minute = 0;              // since midnight, China time
    bool tradingDay = false;     // the day's day sessions are held
    bool nightTonight = false;   // the day's evening holds a night session
    bool nightLastNight = false; // the evening before held one (its hours past midnight)

    static MarketMoment At(TimeMs t, const Calendar::TradingCalendar& calendar);
    // The start (minute 0) of a China day.
    static MarketMoment OfDay(std::int64_t day, const Calendar::TradingCalendar& calendar);
};

bool Trades(const ProductHours& hours, const MarketMoment& moment);

// The first whole minute from `t`'s on at which the product trades (its next session's
// opening when it does not trade at `t`); 0 when it trades on none of the next 60 days.
TimeMs NextOpening(const ProductHours& hours, TimeMs t, const Calendar::TradingCalendar& calendar);

}  // namespace Sim
