// The calendar files of the broker and the terminal, and the terminal's reading of them.
#include "settings/TradingCalendarFiles.h"

#include "log/Logger.h"
#include "settings/Folders.h"
#include "settings/UserFolder.h"
#include "xmltie/TiXmlTie.h"

namespace Utility {

namespace {

// The application id of the copy, as the terminal's settings read it from constant.xml
// (empty when it cannot be read: the user folder is then the fallback one, as theirs).
std::string ShippedAppId() {
    std::string appId;
    TieList constants;
    AddTie(constants, "AppID", appId, std::string());
    LoadTiesFromFile(GetModulePath("constant.xml"), constants);
    return appId;
}

void Warn(const std::string& text) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "TradingCalendar", text);
}

}  // namespace

std::string ShippedCalendarPath() { return GetModulePath("config/TradingCalendar.xml"); }

std::string OwnCalendarPath() { return GetUserFolderPath(ShippedAppId(), Calendar::kUserCalendarFile); }

Calendar::TradingCalendar LoadTradingCalendar() {
    Calendar::TradingCalendar calendar;
    std::string error;
    if (!calendar.Load(ShippedCalendarPath(), error))
        Warn("交易日历无法读取，只按周末和元旦、劳动节、国庆节的法定日期计算非交易日：" + error);
    // The trader's own calendar is read through the user folder's door.
    const std::string own = OwnCalendarPath();
    std::string xml;
    const UserFileRead read = CUserFolder::Holding(own).Read(own, xml, &error);
    if (read == UserFileRead::Unreadable || (read == UserFileRead::Read && !calendar.Parse(xml, error)))
        Warn("用户目录中的交易日历无法读取，未采用：" + (read == UserFileRead::Read ? own + ": " : std::string()) + error);
    return calendar;
}

std::vector<int> UncoveredYears(const Calendar::TradingCalendar& calendar, std::int64_t tradingDay) {
    std::vector<int> years;
    for (const std::int64_t day : {tradingDay, calendar.NextTradingDay(tradingDay)}) {
        const int year = Calendar::YearOf(day);
        if (!calendar.Covers(day) && (years.empty() || years.back() != year)) years.push_back(year);
    }
    return years;
}

std::string UncoveredYearsNotice(const std::vector<int>& years) {
    std::string named;
    for (int year : years) named += (named.empty() ? "" : "、") + std::to_string(year) + " 年";
    const std::string which = years.size() == 1 ? "该年" : "这些年";
    return "交易日历中没有 " + named + "的节假日安排，" + which +
           "只按周末和元旦（1月1日）、劳动节（5月1日、2日）、国庆节（10月1日至3日）休市计算。把" + which +
           "的休市日写入用户文件夹中的 " + Calendar::kUserCalendarFile +
           "（格式同程序文件夹中的 config/TradingCalendar.xml）即可补上。";
}

}  // namespace Utility
