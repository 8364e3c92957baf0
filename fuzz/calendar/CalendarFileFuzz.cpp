// Arbitrary bytes as a trader's own "TradingCalendar.xml": a file that is refused leaves
// the calendar as it was; one that is taken names its years, and every day around them
// is answered (the next and previous trading days are trading days on either side).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calendar/TradingCalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Calendar::TradingCalendar calendar;
    std::string error;
    if (!calendar.Parse("<calendar><year value='2026'/></calendar>", error)) __builtin_trap();
    if (!calendar.Parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
        if (calendar.Years() != std::vector<int>{2026} || error.empty()) __builtin_trap();
        return 0;
    }
    for (int year : calendar.Years()) {
        const std::int64_t first = Calendar::DayOf(year, 1, 1);
        if (!calendar.Covers(first)) __builtin_trap();
        for (std::int64_t day = first - 3; day < first + 3; ++day) {
            const std::int64_t next = calendar.NextTradingDay(day), previous = calendar.PreviousTradingDay(day);
            if (next <= day || previous >= day || !calendar.IsTradingDay(next) || !calendar.IsTradingDay(previous))
                __builtin_trap();
            if (calendar.HoldsNightSession(day) && !calendar.IsTradingDay(day)) __builtin_trap();
        }
    }
    return 0;
}
