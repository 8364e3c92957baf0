// The days the futures exchanges trade: Monday to Friday, except the public holidays
// the exchanges close for, as config/TradingCalendar.xml lists them for the years the
// program knows. A day of any other year is a trading day when it is a weekday.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Utility {
class TieList;
}

// A stretch of days the exchanges are closed, as the file names it.
struct TradingCalendarClosure {
    std::string from, to;  // "YYYYMMDD", both closed
    std::string name;

    void BindXml(Utility::TieList& ties);
};

class TradingCalendar {
public:
    // Reads the closed days from the file; false (logged) when it cannot be read or names
    // a day that is no date, and then only weekends are days without trading.
    bool Load(const std::string& path);
    // Days are China calendar days counted from 1970-01-01 (CVxTypeDateTime::Day).
    bool IsTradingDay(std::int64_t day) const;
    // The last trading day before the day (the day before it when a whole year back has
    // none, which no calendar of the exchanges has).
    std::int64_t PreviousTradingDay(std::int64_t day) const;

private:
    struct Stretch {
        std::int64_t first, last;
    };
    std::vector<Stretch> m_Closed;
};
