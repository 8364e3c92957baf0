// Exchange date-times: seconds since 1970 UTC shown and set in China Standard Time
// (UTC+8, no daylight saving) whatever the machine's time zone.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace VxDataType {

class CVxTypeDateTime {
public:
    // Display kinds.
    enum : int { KindTime = 0, KindDate = 3, KindCompactDate = 5, KindDateTime = 6 };
    // China Standard Time is UTC+8.
    static constexpr std::int64_t kZoneOffset = 8 * 3600;
    // 2000-01-01 00:00:00 China time.
    static constexpr std::int64_t kDefaultTime = 946656000;

    std::int64_t time = kDefaultTime;
    int milliseconds = 0;
    int kind = KindTime;

    CVxTypeDateTime() = default;
    explicit CVxTypeDateTime(std::int64_t seconds, int ms = 0, int displayKind = KindTime)
        : time(seconds), milliseconds(ms), kind(displayKind) {}
    // The trading API's eight-digit date and "HH:MM:SS" time applied to the default.
    CVxTypeDateTime(std::string_view dateText, std::string_view timeText, int displayKind);

    // Text by kind: 0 "HH:MM:SS", 3 "%Y/%m/%d", 5 "%Y%m%d", any other "%Y/%m/%d %H:%M:%S".
    std::string ToString() const;
    // Reads "Y/M/D h:m:s" (the kind-6 form files store); unreadable parts count as out of
    // range. Always true.
    bool FromString(std::string_view text);

    // Replaces the date, keeping the time of day. A year outside 1990..2099 becomes
    // 2000, a month outside 1..12 becomes 1, a day outside 1..31 becomes 1 (a day past
    // the month's end runs into the next month).
    void SetDate(int year, int month, int day);
    // Replaces the time of day, keeping the date; a part out of range becomes 0.
    void SetTime(int hour, int minute, int second);
    void SetDateFromText(std::string_view yyyymmdd);
    void SetTimeFromText(std::string_view hhmmss);
    // The current time, 0 ms; the kind stays.
    void SetNow();

    // The time formatted with a strftime format (at most 63 characters).
    std::string Format(const char* format) const;
    // Both fall on the same China calendar day.
    bool IsSameDay(const CVxTypeDateTime& other) const;

    // The China broken-down time (tm_isdst 0).
    std::tm ToTm() const;
    // Days since 1970-01-01 of the China calendar day and seconds into it.
    std::int64_t Day() const;
    int SecondOfDay() const;

    // Ordered by time, then milliseconds; the display kind is not compared.
    friend bool operator==(const CVxTypeDateTime& a, const CVxTypeDateTime& b) {
        return a.time == b.time && a.milliseconds == b.milliseconds;
    }
    friend bool operator!=(const CVxTypeDateTime& a, const CVxTypeDateTime& b) { return !(a == b); }
    friend bool operator<(const CVxTypeDateTime& a, const CVxTypeDateTime& b) {
        return a.time != b.time ? a.time < b.time : a.milliseconds < b.milliseconds;
    }

private:
    void SetLocal(std::int64_t day, std::int64_t secondOfDay);
};

}  // namespace VxDataType
