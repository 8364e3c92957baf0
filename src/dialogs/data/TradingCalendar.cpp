// Reading the exchanges' closed days and telling trading days from the others.
#include "dialogs/data/TradingCalendar.h"

#include "datatype/VxDateTime.h"
#include "log/Logger.h"
#include "xmltie/TiXmlTie.h"

namespace {

// The day of a "YYYYMMDD" text; false when it is no date.
bool DayOf(const std::string& text, std::int64_t& day) {
    if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    VxDataType::CVxTypeDateTime date;
    date.SetDateFromText(text);
    // A date the setter had to move (a month 13, a 31 February) is no date.
    if (date.Format("%Y%m%d") != text) return false;
    day = date.Day();
    return true;
}

}  // namespace

void TradingCalendarClosure::BindXml(Utility::TieList& ties) {
    Utility::AddAttributeTie(ties, "from", from, std::string());
    Utility::AddAttributeTie(ties, "to", to, std::string());
    Utility::AddAttributeTie(ties, "name", name, std::string());
}

bool TradingCalendar::Load(const std::string& path) {
    m_Closed.clear();
    std::vector<TradingCalendarClosure> closures;
    Utility::TieList ties;
    Utility::AddTie(ties, "closed", closures, std::vector<TradingCalendarClosure>());
    std::string error;
    if (!Utility::LoadTiesFromFile(path, ties, &error)) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "TradingCalendar",
                                   "交易日历无法读取，只按周末计算非交易日：" + error);
        return false;
    }
    std::vector<Stretch> closed;
    for (const TradingCalendarClosure& c : closures) {
        Stretch s{};
        if (!DayOf(c.from, s.first) || !DayOf(c.to, s.last) || s.last < s.first) {
            VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "TradingCalendar",
                                       "交易日历中的休市日期无效（" + c.from + "-" + c.to + " " + c.name +
                                           "），只按周末计算非交易日：" + path);
            return false;
        }
        closed.push_back(s);
    }
    m_Closed = std::move(closed);
    return true;
}

bool TradingCalendar::IsTradingDay(std::int64_t day) const {
    // 1970-01-01 was a Thursday: weekday 0 is Sunday, 6 Saturday.
    const std::int64_t weekday = ((day % 7) + 7 + 4) % 7;
    if (weekday == 0 || weekday == 6) return false;
    for (const Stretch& s : m_Closed)
        if (s.first <= day && day <= s.last) return false;
    return true;
}

std::int64_t TradingCalendar::PreviousTradingDay(std::int64_t day) const {
    for (std::int64_t before = day - 1; before >= day - 366; --before)
        if (IsTradingDay(before)) return before;
    return day - 1;
}
