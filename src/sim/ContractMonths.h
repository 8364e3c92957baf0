// The delivery months each product lists on a trading day and the last trading day of
// each, as the exchanges' contract tables set them.
#pragma once

#include <string>
#include <vector>

#include "calendar/TradingCalendar.h"

namespace Sim {

// The months a product's contracts are listed for.
enum class Months {
    All,         // every month of the next twelve
    Odd,         // January, March, May, July, September, November
    MealAndOil,  // 1, 3, 5, 7, 8, 9, 11, 12
    RapeMeal,    // 1, 3, 5, 7, 8, 9, 11
    Apple,       // 1, 3, 4, 5, 10, 11, 12
    Rubber,      // 1, 3 to 11
    Gold,        // the three nearest months, then the even months within thirteen
    Bitumen,     // six months in a row, then the quarter months within twenty-four
    Index,       // this month, the next one and the two quarter months after them
    Bond,        // the three nearest quarter months
};

struct ListedMonth {
    int year = 0, month = 0;
    std::string lastTradingDay;  // YYYYMMDD
};

// The last trading day (YYYYMMDD) of a product's contract of a month, by the product's
// own rule on the exchanges' days (the calendar's; in a year it does not cover, the
// weekdays but its fixed-date holidays). Empty for a product the broker does not list.
std::string LastTradingDay(const std::string& product, int year, int month, const Calendar::TradingCalendar& calendar);

// The months of the product listed on the trading day (YYYYMMDD), nearest first: a month
// stays listed up to and including its last trading day. None for a product the broker
// does not list.
std::vector<ListedMonth> ListedMonths(const std::string& product, Months months, const std::string& tradingDay,
                                      const Calendar::TradingCalendar& calendar);

}  // namespace Sim
