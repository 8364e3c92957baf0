// Exchange time: China Standard Time (UTC+8, no daylight saving) whatever the machine's
// time zone, as dates "YYYYMMDD" and times "HH:MM:SS", and the trading day a moment
// belongs to (the night session belongs to the next trading day).
#pragma once

#include <cstdint>
#include <string>

#include "calendar/TradingCalendar.h"

namespace Sim {

// Milliseconds since 1970-01-01 00:00 UTC.
using TimeMs = std::int64_t;

struct ChinaClockTime {
    int year, month, day;
    int hour, minute, second, millisecond;
    int weekday;  // 0 Sunday .. 6 Saturday
};

ChinaClockTime ToChina(TimeMs t);
// The moment of a China date and time of day.
TimeMs FromChina(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

std::string DateText(TimeMs t);  // "YYYYMMDD"
std::string TimeText(TimeMs t);  // "HH:MM:SS"

// "YYYYMMDD" -> its midnight in China; false for anything else (and for dates that
// do not exist).
bool ParseDate(const std::string& text, TimeMs& midnight);
bool IsValidDate(const std::string& text);

// The trading days of the exchanges' calendar around a date "YYYYMMDD" (the date as it
// is when it is no date).
std::string NextTradingDay(const std::string& date, const Calendar::TradingCalendar& calendar);
std::string PreviousTradingDay(const std::string& date, const Calendar::TradingCalendar& calendar);

// Counters change the trading day in the evening, before the night session: from then
// (minutes since midnight, China time) a moment belongs to the next trading day; on a
// weekend or a holiday to the first trading day after it.
constexpr int kDefaultDayRollMinute = 20 * 60;
std::string TradingDayOf(TimeMs t, const Calendar::TradingCalendar& calendar, int rollMinute = kDefaultDayRollMinute);

}  // namespace Sim
