// China Standard Time conversions by calendar arithmetic (no time-zone database, so
// the machine's TZ never matters).
#include "sim/ChinaTime.h"


namespace Sim {
namespace {

constexpr TimeMs kDayMs = 86400000;
constexpr TimeMs kChinaOffsetMs = 8 * 3600 * 1000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

ChinaClockTime ToChina(TimeMs t) {
    TimeMs local = t + kChinaOffsetMs;
    std::int64_t days = FloorDiv(local, kDayMs);
    TimeMs ms = local - days * kDayMs;
    ChinaClockTime c{};
    Calendar::DateOf(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(ms / 3600000);
    c.minute = static_cast<int>(ms / 60000 % 60);
    c.second = static_cast<int>(ms / 1000 % 60);
    c.millisecond = static_cast<int>(ms % 1000);
    c.weekday = Calendar::WeekdayOf(days);
    return c;
}

TimeMs FromChina(int year, int month, int day, int hour, int minute, int second) {
    return Calendar::DayOf(year, month, day) * kDayMs + ((hour * 60 + minute) * 60 + second) * 1000LL -
           kChinaOffsetMs;
}

namespace {

// The last `width` decimal digits of a non-negative value, zero-padded (every tick is
// stamped with these texts).
void PutDigits(std::string& out, int value, int width) {
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<std::size_t>(width));
}

// The date and time texts of one second, kept for the next ask: the returns of an order,
// and the ticks of a market step, are stamped with the same second again and again.
struct SecondTexts {
    std::int64_t second = INT64_MIN;
    std::string date, time;
};

const SecondTexts& TextsOf(TimeMs t) {
    thread_local SecondTexts kept;
    const std::int64_t second = FloorDiv(t, 1000);
    if (second != kept.second) {
        const ChinaClockTime c = ToChina(t);
        kept.date.clear();
        PutDigits(kept.date, c.year, 4);
        PutDigits(kept.date, c.month, 2);
        PutDigits(kept.date, c.day, 2);
        kept.time.clear();
        PutDigits(kept.time, c.hour, 2);
        kept.time += ':';
        PutDigits(kept.time, c.minute, 2);
        kept.time += ':';
        PutDigits(kept.time, c.second, 2);
        kept.second = second;
    }
    return kept;
}

}  // namespace

std::string DateText(TimeMs t) { return TextsOf(t).date; }

std::string TimeText(TimeMs t) { return TextsOf(t).time; }

bool ParseDate(const std::string& text, TimeMs& midnight) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(4, 2)), d = std::stoi(text.substr(6, 2));
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    TimeMs t = FromChina(y, m, d);
    if (DateText(t) != text) return false;  // 20240230 and the like
    midnight = t;
    return true;
}

bool IsValidDate(const std::string& text) {
    TimeMs t;
    return ParseDate(text, t);
}

std::string NextTradingDay(const std::string& date, const Calendar::TradingCalendar& calendar) {
    std::int64_t day;
    return Calendar::ParseDay(date, day) ? Calendar::DayText(calendar.NextTradingDay(day)) : date;
}

std::string PreviousTradingDay(const std::string& date, const Calendar::TradingCalendar& calendar) {
    std::int64_t day;
    return Calendar::ParseDay(date, day) ? Calendar::DayText(calendar.PreviousTradingDay(day)) : date;
}

std::string TradingDayOf(TimeMs t, const Calendar::TradingCalendar& calendar, int rollMinute) {
    const ChinaClockTime c = ToChina(t);
    const std::int64_t day = Calendar::DayOf(c.year, c.month, c.day);
    const bool rolled = c.hour * 60 + c.minute >= rollMinute || !calendar.IsTradingDay(day);
    return Calendar::DayText(rolled ? calendar.NextTradingDay(day) : day);
}

}  // namespace Sim
