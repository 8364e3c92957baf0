// The statement query's word for an answer without a statement.
#include "dialogs/data/StatementAnswer.h"

std::string NoStatementText(const std::string& date, const Calendar::TradingCalendar& calendar) {
    std::int64_t day = 0;
    if (date.size() == 8 && Calendar::ParseDay(date, day) && !calendar.IsTradingDay(day)) {
        std::string why = calendar.HolidayOf(day);
        if (why.empty()) why = Calendar::WeekdayOf(day) == 0 ? "星期日" : "星期六";
        return date + " 不是交易日（" + why + "），没有结算单。";
    }
    return "经纪公司没有 " + date + " 的结算单。";
}
