// China Standard Time conversions by calendar arithmetic (no time-zone database, so
// the machine's TZ never matters).
#include "sim/ChinaTime.h"

#include <cstdio>

namespace Sim {
namespace {

constexpr TimeMs kDayMs = 86400000;
constexpr TimeMs kChinaOffsetMs = 8 * 3600 * 1000;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string AddWorkingDays(const std::string& date, int step) {
    TimeMs t;
    if (!ParseDate(date, t)) return date;
    do {
        t += step * kDayMs;
    } while (ToChina(t).weekday == 0 || ToChina(t).weekday == 6);
    return DateText(t);
}

}  // namespace

ChinaClockTime ToChina(TimeMs t) {
    TimeMs local = t + kChinaOffsetMs;
    std::int64_t days = FloorDiv(local, kDayMs);
    TimeMs ms = local - days * kDayMs;
    ChinaClockTime c{};
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(ms / 3600000);
    c.minute = static_cast<int>(ms / 60000 % 60);
    c.second = static_cast<int>(ms / 1000 % 60);
    c.millisecond = static_cast<int>(ms % 1000);
    c.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    return c;
}

TimeMs FromChina(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, month, day) * kDayMs + ((hour * 60 + minute) * 60 + second) * 1000LL -
           kChinaOffsetMs;
}

std::string DateText(TimeMs t) {
    ChinaClockTime c = ToChina(t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", c.year, c.month, c.day);
    return buf;
}

std::string TimeText(TimeMs t) {
    ChinaClockTime c = ToChina(t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", c.hour, c.minute, c.second);
    return buf;
}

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

std::string NextWorkingDay(const std::string& date) { return AddWorkingDays(date, 1); }
std::string PreviousWorkingDay(const std::string& date) { return AddWorkingDays(date, -1); }

std::string TradingDayOf(TimeMs t, int rollMinute) {
    ChinaClockTime c = ToChina(t);
    std::string date = DateText(t);
    if (c.hour * 60 + c.minute >= rollMinute || c.weekday == 0 || c.weekday == 6) return NextWorkingDay(date);
    return date;
}

}  // namespace Sim
