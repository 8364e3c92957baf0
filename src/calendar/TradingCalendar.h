// The days the four futures exchanges trade, one calendar for the simulated broker and
// the terminal: Monday to Friday except the holidays the exchanges close for, read year
// by year from calendar files (the shipped config/TradingCalendar.xml, then the trader's
// own TradingCalendar.xml in the user folder, which adds a year or corrects one). A year
// no file names is not known: its weekends and the statutory holidays on fixed dates
// (元旦 1 January, 劳动节 1 and 2 May, 国庆节 1 to 3 October) are closed, its other weekdays
// count as trading days, and the callers say that the year's holidays are not known.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Calendar {

// Days are China calendar days counted from 1970-01-01 (negative before it).
std::int64_t DayOf(int year, int month, int mday);
void DateOf(std::int64_t day, int& year, int& month, int& mday);
int YearOf(std::int64_t day);
int WeekdayOf(std::int64_t day);  // 0 Sunday .. 6 Saturday
bool IsWeekend(std::int64_t day);
// "YYYYMMDD" and its day; false for text that is no date (20240230 and the like).
bool ParseDay(const std::string& text, std::int64_t& day);
std::string DayText(std::int64_t day);

// The name the trader's own calendar file has in the user folder.
extern const char kUserCalendarFile[];

class TradingCalendar {
public:
    // Reads a calendar file and takes the years it names, each replacing the same year
    // taken before. False with the reason when the file cannot be read or is not a
    // calendar (a day that is no date, a year named twice, ...): then nothing of it is taken.
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& xml, std::string& error);

    // The years the files named, in order.
    std::vector<int> Years() const;
    // Whether the day's year is named by a file, so that the day's holidays are known.
    bool Covers(std::int64_t day) const;
    // The name of the holiday the exchanges close for that day (in a year no file names,
    // the fixed-date ones only); empty on other days.
    std::string HolidayOf(std::int64_t day) const;
    // A weekday that is no holiday.
    bool IsTradingDay(std::int64_t day) const;
    // The first trading day after `day`, and the last one before it.
    std::int64_t NextTradingDay(std::int64_t day) const;
    std::int64_t PreviousTradingDay(std::int64_t day) const;
    // Whether the evening of a trading day holds the night session (which belongs to the
    // next trading day): the exchanges hold none when a holiday lies between the day and
    // the next trading day, so none on a Friday before a holiday that begins on the
    // weekend or on Monday either.
    bool HoldsNightSession(std::int64_t day) const;

private:
    struct Closure {
        std::int64_t first, last;
        std::string name;
    };
    std::map<int, std::vector<Closure>> years_;
};

}  // namespace Calendar
