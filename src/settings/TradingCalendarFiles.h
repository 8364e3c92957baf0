// Where the exchanges' calendar is kept, found one way by the simulated broker and the
// terminal of one copy, built or installed: the shipped config/TradingCalendar.xml in the
// program folder, then the trader's own TradingCalendar.xml in the user folder of the
// application id that constant.xml names (the program folder of a copy run where it was
// built, ~/.local/share/<AppID> of an installed one). The terminal's reading of them,
// and what it tells the trader once when the calendar does not know a year's holidays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calendar/TradingCalendar.h"

namespace Utility {

std::string ShippedCalendarPath();
std::string OwnCalendarPath();

// The terminal's calendar: the shipped file, then the trader's own when there is one. A
// file that cannot be read, or is no calendar, is logged and not taken.
Calendar::TradingCalendar LoadTradingCalendar();

// The years whose holidays the calendar does not know among those of a trading day (a
// China day) and of the trading day after it, in order.
std::vector<int> UncoveredYears(const Calendar::TradingCalendar& calendar, std::int64_t tradingDay);
// What the trader is told of those years: how they are counted and how to add them.
std::string UncoveredYearsNotice(const std::vector<int>& years);

}  // namespace Utility
