// China Standard Time calendar arithmetic for CVxTypeDateTime, without the C runtime's
// time zone.
#include "datatype/VxDateTime.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace VxDataType {

namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    std::int64_t era = FloorDiv(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    std::int64_t era = FloorDiv(z, 146097);
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// A small scanf for "%d" and "%Nd" conversions, literal characters and white space,
// with the same matching rules; numbers too long for an int read as out of range.
// Returns how many numbers were read; the rest of `out` is left untouched.
int ScanInts(std::string_view text, const char* format, int* out[], int count) {
    std::size_t pos = 0;
    int read = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    for (const char* f = format; *f; ++f) {
        if (isSpace(*f)) {
            while (pos < text.size() && isSpace(text[pos])) ++pos;
            continue;
        }
        if (*f != '%') {
            if (pos >= text.size() || text[pos] != *f) return read;
            ++pos;
            continue;
        }
        int width = 0;
        while (f[1] >= '0' && f[1] <= '9') width = width * 10 + (*++f - '0');
        ++f;  // the 'd'
        if (read >= count) return read;
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        std::size_t limit = width > 0 ? std::min(text.size(), pos + static_cast<std::size_t>(width)) : text.size();
        std::size_t start = pos;
        bool negative = false;
        if (pos < limit && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
        long long value = 0;
        std::size_t digitsStart = pos;
        while (pos < limit && text[pos] >= '0' && text[pos] <= '9') {
            if (value < 100000000000LL) value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        if (pos == digitsStart) {
            pos = start;
            return read;
        }
        if (negative) value = -value;
        *out[read++] = (value > 2147483647LL || value < -2147483647LL) ? -1 : static_cast<int>(value);
    }
    return read;
}

void AppendTwoDigits(std::string& s, int v) {
    s.push_back(static_cast<char>('0' + v / 10 % 10));
    s.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

CVxTypeDateTime::CVxTypeDateTime(std::string_view dateText, std::string_view timeText, int displayKind) {
    SetDateFromText(dateText);
    SetTimeFromText(timeText);
    kind = displayKind;
}

std::int64_t CVxTypeDateTime::Day() const { return FloorDiv(time + kZoneOffset, kDay); }

int CVxTypeDateTime::SecondOfDay() const { return static_cast<int>(time + kZoneOffset - Day() * kDay); }

void CVxTypeDateTime::SetLocal(std::int64_t day, std::int64_t secondOfDay) {
    time = day * kDay + secondOfDay - kZoneOffset;
}

std::tm CVxTypeDateTime::ToTm() const {
    std::int64_t day = Day();
    int second = SecondOfDay();
    std::int64_t year = 0;
    int month = 0, mday = 0;
    CivilFromDays(day, year, month, mday);
    std::tm tm{};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = month - 1;
    tm.tm_mday = mday;
    tm.tm_hour = second / 3600;
    tm.tm_min = second % 3600 / 60;
    tm.tm_sec = second % 60;
    tm.tm_wday = static_cast<int>(((day + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    tm.tm_yday = static_cast<int>(day - DaysFromCivil(year, 1, 1));
    tm.tm_isdst = 0;
    return tm;
}

std::string CVxTypeDateTime::ToString() const {
    std::string text;
    int second = SecondOfDay();
    auto appendTime = [&] {
        AppendTwoDigits(text, second / 3600);
        text.push_back(':');
        AppendTwoDigits(text, second % 3600 / 60);
        text.push_back(':');
        AppendTwoDigits(text, second % 60);
    };
    if (kind == KindTime) {
        appendTime();
        return text;
    }
    std::int64_t year = 0;
    int month = 0, day = 0;
    CivilFromDays(Day(), year, month, day);
    char buf[24];
    text.append(buf, std::to_chars(buf, buf + sizeof buf, year).ptr);
    const bool compact = kind == KindCompactDate;
    if (!compact) text.push_back('/');
    AppendTwoDigits(text, month);
    if (!compact) text.push_back('/');
    AppendTwoDigits(text, day);
    if (kind != KindDate && !compact) {
        text.push_back(' ');
        appendTime();
    }
    return text;
}

bool CVxTypeDateTime::FromString(std::string_view text) {
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int* parts[] = {&year, &month, &day, &hour, &minute, &second};
    ScanInts(text, "%4d/%2d/%2d %d:%d:%d", parts, 6);
    SetDate(year, month, day);
    SetTime(hour, minute, second);
    return true;
}

void CVxTypeDateTime::SetDate(int year, int month, int day) {
    if (year < 1990 || year > 2099) year = 2000;
    if (month < 1 || month > 12) month = 1;
    if (day < 1 || day > 31) day = 1;
    SetLocal(DaysFromCivil(year, month, 1) + day - 1, SecondOfDay());
}

void CVxTypeDateTime::SetTime(int hour, int minute, int second) {
    if (hour < 0 || hour > 23) hour = 0;
    if (minute < 0 || minute > 59) minute = 0;
    if (second < 0 || second > 59) second = 0;
    SetLocal(Day(), hour * 3600 + minute * 60 + second);
}

namespace {

// The number written by text[at, at + n) when those are all digits.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t n, int& out) {
    int value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

}  // namespace

void CVxTypeDateTime::SetDateFromText(std::string_view text) {
    int year = -1, month = -1, day = -1;
    // The API's own form "YYYYMMDD" (every tick carries it) is read directly.
    const bool plain = text.size() == 8 && ReadDigits(text, 0, 4, year) && ReadDigits(text, 4, 2, month) &&
                       ReadDigits(text, 6, 2, day);
    if (!plain) {
        year = month = day = -1;
        int* parts[] = {&year, &month, &day};
        ScanInts(text, "%4d%2d%2d", parts, 3);
    }
    SetDate(year, month, day);
}

void CVxTypeDateTime::SetTimeFromText(std::string_view text) {
    int hour = -1, minute = -1, second = -1;
    // The API's own form "HH:MM:SS" is read directly.
    const bool plain = text.size() == 8 && text[2] == ':' && text[5] == ':' && ReadDigits(text, 0, 2, hour) &&
                       ReadDigits(text, 3, 2, minute) && ReadDigits(text, 6, 2, second);
    if (!plain) {
        hour = minute = second = -1;
        int* parts[] = {&hour, &minute, &second};
        ScanInts(text, "%d:%d:%d", parts, 3);
    }
    SetTime(hour, minute, second);
}

void CVxTypeDateTime::SetNow() {
    using namespace std::chrono;
    time = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    milliseconds = 0;
}

std::string CVxTypeDateTime::Format(const char* format) const {
    std::tm tm = ToTm();
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, format ? format : "", &tm);
    return std::string(buf, n);
}

bool CVxTypeDateTime::IsSameDay(const CVxTypeDateTime& other) const { return Day() == other.Day(); }

}  // namespace VxDataType
