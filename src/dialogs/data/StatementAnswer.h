// What the statement query says when the broker answers a day or a month with no
// statement: a day the exchanges do not trade (a weekend, a holiday) has none to have.
#pragma once

#include <string>

#include "calendar/TradingCalendar.h"

// `date` is the date asked for: eight digits for a day, six for a month.
std::string NoStatementText(const std::string& date, const Calendar::TradingCalendar& calendar);
