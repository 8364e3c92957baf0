// Calendar arithmetic on China days and the calendar files.
#include "calendar/TradingCalendar.h"

#include <tinyxml.h>

#include <cstdio>

#include "platform/AtomicFile.h"
#include "xmltie/XmlDocument.h"

namespace Calendar {

const char kUserCalendarFile[] = "TradingCalendar.xml";

namespace {

// A holiday stretch longer than this is a mistyped date (the longest closures, the
// Spring Festival's and the National Day's, last nine days with their weekends).
constexpr std::int64_t kLongestClosure = 31;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The statutory holidays on fixed dates, closed in a year whose own arrangement is not
// known: 《全国年节及纪念日放假办法》 gives 元旦 1 January, 劳动节 1 May (and 2 May since its
// revision by 国务院令第795号, in force from 1 January 2025) and 国庆节 1 to 3 October. The
// moving ones (春节, 清明, 端午, 中秋) and the days joined to each holiday come with the
// year's notice only.
struct FixedHoliday {
    int month, first, last;
    const char* name;
    int fromYear;
};
const FixedHoliday kFixedHolidays[] = {
    {1, 1, 1, "元旦", 0}, {5, 1, 1, "劳动节", 0}, {5, 2, 2, "劳动节", 2025}, {10, 1, 3, "国庆节", 0}};

std::string Where(const TiXmlElement* e) { return " (line " + std::to_string(e->Row()) + ")"; }

std::string Attribute(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? v : "";
}

}  // namespace

std::int64_t DayOf(int year, int month, int mday) {
    // Days from civil (proleptic Gregorian), counted from 1970-01-01.
    const std::int64_t y = year - (month <= 2);
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + mday - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void DateOf(std::int64_t day, int& year, int& month, int& mday) {
    const std::int64_t z = day + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    mday = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int YearOf(std::int64_t day) {
    int year, month, mday;
    DateOf(day, year, month, mday);
    return year;
}

int WeekdayOf(std::int64_t day) { return static_cast<int>(((day % 7) + 7 + 4) % 7); }  // 1970-01-01 was a Thursday

bool IsWeekend(std::int64_t day) {
    const int weekday = WeekdayOf(day);
    return weekday == 0 || weekday == 6;
}

bool ParseDay(const std::string& text, std::int64_t& day) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)), mday = std::stoi(text.substr(6, 2));
    if (month < 1 || month > 12 || mday < 1 || mday > 31) return false;
    const std::int64_t found = DayOf(year, month, mday);
    if (DayText(found) != text) return false;  // a 30 February
    day = found;
    return true;
}

std::string DayText(std::int64_t day) {
    int year, month, mday;
    DateOf(day, year, month, mday);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year % 10000, month, mday);
    return text;
}

bool TradingCalendar::Load(const std::string& path, std::string& error) {
    std::string xml;
    if (!Platform::ReadWholeFile(path, xml, &error)) {
        error = "cannot read " + path + ": " + error;
        return false;
    }
    if (!Parse(xml, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool TradingCalendar::Parse(const std::string& xml, std::string& error) {
    TiXmlDocument doc;
    std::string reason;
    if (!Utility::ParseXmlBytes(xml, doc, &reason)) {
        error = "not valid XML: " + reason;
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::string(root->Value()) != "calendar") {
        error = "the root element must be <calendar>";
        return false;
    }
    std::map<int, std::vector<Closure>> read;
    for (const TiXmlElement* y = root->FirstChildElement(); y; y = y->NextSiblingElement()) {
        const std::string yearText = Attribute(y, "value");
        if (std::string(y->Value()) != "year" || yearText.size() != 4 ||
            yearText.find_first_not_of("0123456789") != std::string::npos || yearText < "1970") {
            error = "expected <year value=\"YYYY\">, found <" + std::string(y->Value()) + " value=\"" + yearText + "\">" +
                    Where(y);
            return false;
        }
        const int year = std::stoi(yearText);
        if (read.count(year)) {
            error = "the year " + yearText + " is named twice" + Where(y);
            return false;
        }
        std::vector<Closure>& closures = read[year];
        for (const TiXmlElement* c = y->FirstChildElement(); c; c = c->NextSiblingElement()) {
            Closure closure{0, 0, Attribute(c, "name")};
            const std::string from = Attribute(c, "from"), to = Attribute(c, "to");
            if (std::string(c->Value()) != "closed" || !ParseDay(from, closure.first) || !ParseDay(to, closure.last) ||
                closure.last < closure.first || closure.last - closure.first >= kLongestClosure ||
                (YearOf(closure.first) != year && YearOf(closure.last) != year)) {
                error = "not a closure of " + yearText + ": <" + std::string(c->Value()) + " from=\"" + from + "\" to=\"" +
                        to + "\" name=\"" + closure.name + "\">" + Where(c);
                return false;
            }
            closures.push_back(closure);
        }
    }
    if (read.empty()) {
        error = "the calendar names no year";
        return false;
    }
    for (auto& [year, closures] : read) years_[year] = std::move(closures);
    return true;
}

std::vector<int> TradingCalendar::Years() const {
    std::vector<int> years;
    for (const auto& entry : years_) years.push_back(entry.first);
    return years;
}

bool TradingCalendar::Covers(std::int64_t day) const { return years_.count(YearOf(day)) != 0; }

std::string TradingCalendar::HolidayOf(std::int64_t day) const {
    int year, month, mday;
    DateOf(day, year, month, mday);
    if (!years_.count(year)) {
        for (const FixedHoliday& h : kFixedHolidays)
            if (year >= h.fromYear && h.month == month && h.first <= mday && mday <= h.last) return h.name;
    }
    // A closure may reach into the year before or after the one it belongs to.
    for (auto it = years_.lower_bound(year - 1); it != years_.end() && it->first <= year + 1; ++it)
        for (const Closure& c : it->second)
            if (c.first <= day && day <= c.last) return c.name.empty() ? "休市" : c.name;
    return std::string();
}

bool TradingCalendar::IsTradingDay(std::int64_t day) const { return !IsWeekend(day) && HolidayOf(day).empty(); }

std::int64_t TradingCalendar::NextTradingDay(std::int64_t day) const {
    do ++day;
    while (!IsTradingDay(day));
    return day;
}

std::int64_t TradingCalendar::PreviousTradingDay(std::int64_t day) const {
    do --day;
    while (!IsTradingDay(day));
    return day;
}

bool TradingCalendar::HoldsNightSession(std::int64_t day) const {
    if (!IsTradingDay(day)) return false;
    const std::int64_t next = NextTradingDay(day);
    for (std::int64_t d = day + 1; d < next; ++d)
        if (!HolidayOf(d).empty()) return false;
    return true;
}

}  // namespace Calendar
