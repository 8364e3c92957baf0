// The exchanges' trading calendar: the shipped years' holidays, the next and previous
// trading days across weekends and holidays, the evenings without a night session, a
// year the calendar does not cover (its weekends and fixed-date holidays closed), the
// trader's own file adding or correcting a year, and files that are no calendar refused
// whole.
#include <gtest/gtest.h>

#include <string>

#include "ShippedCalendar.h"
#include "TempDir.h"
#include "calendar/TradingCalendar.h"
#include "platform/AtomicFile.h"

using namespace Calendar;

namespace {

std::int64_t D(const char* yyyymmdd) {
    std::int64_t day = 0;
    EXPECT_TRUE(ParseDay(yyyymmdd, day)) << yyyymmdd;
    return day;
}

// A calendar of one year: 2026 with its National Day.
const char* const kOnly2026 =
    "<calendar><year value='2026'><closed from='20261001' to='20261007' name='国庆节'/></year></calendar>";

TradingCalendar Only2026() {
    TradingCalendar calendar;
    std::string error;
    EXPECT_TRUE(calendar.Parse(kOnly2026, error)) << error;
    return calendar;
}

}  // namespace

TEST(CalendarDays, DatesAndWeekdaysAreCountedFrom1970) {
    EXPECT_EQ(D("19700101"), 0);
    EXPECT_EQ(WeekdayOf(D("19700101")), 4);   // a Thursday
    EXPECT_EQ(WeekdayOf(D("19691231")), 3);   // before 1970 too
    EXPECT_EQ(WeekdayOf(D("20261225")), 5);   // a Friday
    for (std::int64_t day = D("19991225"); day < D("20300110"); ++day) {
        int y, m, d;
        DateOf(day, y, m, d);
        ASSERT_EQ(DayOf(y, m, d), day);
        ASSERT_EQ(D(DayText(day).c_str()), day);
    }
    std::int64_t day = 0;
    for (const char* wrong : {"20230229", "20241301", "20240100", "2024010", "2024x102", ""})
        EXPECT_FALSE(ParseDay(wrong, day)) << wrong;
    EXPECT_TRUE(ParseDay("20240229", day));
}

TEST(TradingCalendar, TheShippedYearsCloseTheExchangesHolidaysAndWeekends) {
    const TradingCalendar calendar = VxTest::ShippedCalendar();
    EXPECT_EQ(calendar.Years(), (std::vector<int>{2024, 2025, 2026, 2027}));
    const struct {
        const char* date;
        bool trading;
        const char* holiday;
    } days[] = {
        {"20261211", true, ""},       {"20261212", false, ""},      {"20261213", false, ""},  // a weekend
        {"20240101", false, "元旦"},  {"20240209", false, "春节"},  {"20240219", true, ""},   // 除夕 of 2024 closed
        {"20251008", false, "国庆节、中秋节"}, {"20251009", true, ""},
        {"20260102", false, "元旦"},  {"20260105", true, ""},       {"20260216", false, "春节"},
        {"20260924", true, ""},       {"20260925", false, "中秋节"}, {"20260928", true, ""},
        {"20261007", false, "国庆节"}, {"20261008", true, ""},      {"20261231", true, ""},
        // 2027 as the State Council's notice of November 2026 sets it.
        {"20270101", false, "元旦"},  {"20270104", true, ""},       {"20270204", true, ""},
        {"20270205", false, "春节"},  {"20270212", false, "春节"},  {"20270215", true, ""},
        {"20270402", true, ""},       {"20270405", false, "清明节"}, {"20270406", true, ""},
        {"20270430", true, ""},       {"20270503", false, "劳动节"}, {"20270505", false, "劳动节"},
        {"20270506", true, ""},       {"20270608", true, ""},       {"20270609", false, "端午节"},
        {"20270610", true, ""},       {"20270914", true, ""},       {"20270915", false, "中秋节"},
        {"20270916", true, ""},       {"20270930", true, ""},       {"20271001", false, "国庆节"},
        {"20271007", false, "国庆节"}, {"20271008", true, ""},
    };
    for (const auto& d : days) {
        EXPECT_TRUE(calendar.Covers(D(d.date))) << d.date;
        EXPECT_EQ(calendar.IsTradingDay(D(d.date)), d.trading) << d.date;
        EXPECT_EQ(calendar.HolidayOf(D(d.date)), d.holiday) << d.date;
    }
    EXPECT_FALSE(calendar.Covers(D("20231229")));
    // Of 2027's 261 weekdays its holidays take 1 + 6 + 1 + 3 + 1 + 1 + 5: 243 trading days.
    int trading = 0;
    for (std::int64_t day = D("20270101"); day <= D("20271231"); ++day) trading += calendar.IsTradingDay(day);
    EXPECT_EQ(trading, 243);
}

// A year no file names: its weekends and the statutory holidays on fixed dates (元旦,
// 劳动节 with 2 May from 2025 on, 国庆节 1 to 3 October) are closed, with the evenings
// before them; the holidays that move with the lunar calendar are not known, so those
// weekdays trade.
TEST(TradingCalendar, AYearNoFileNamesClosesItsWeekendsAndTheFixedDateHolidays) {
    const TradingCalendar calendar = Only2026();
    const struct {
        const char* date;
        bool trading;
        const char* holiday;
    } days[] = {
        {"20270101", false, "元旦"},   {"20270104", true, ""},        {"20270205", true, ""},  // no 春节
        {"20270503", true, ""},        {"20270430", true, ""},        {"20290101", false, "元旦"},
        {"20290501", false, "劳动节"}, {"20290502", false, "劳动节"}, {"20290503", true, ""},
        {"20290928", true, ""},        {"20291001", false, "国庆节"}, {"20291003", false, "国庆节"},
        {"20291004", true, ""},        {"20291006", false, ""},       {"20240501", false, "劳动节"},
        {"20240502", true, ""},  // before the revision, 劳动节 was 1 May only
    };
    for (const auto& d : days) {
        SCOPED_TRACE(d.date);
        EXPECT_FALSE(calendar.Covers(D(d.date)));
        EXPECT_EQ(calendar.IsTradingDay(D(d.date)), d.trading);
        EXPECT_EQ(calendar.HolidayOf(D(d.date)), d.holiday);
    }
    EXPECT_EQ(DayText(calendar.NextTradingDay(D("20290928"))), "20291004");
    EXPECT_FALSE(calendar.HoldsNightSession(D("20290928")));  // Friday before 国庆
    EXPECT_EQ(DayText(calendar.NextTradingDay(D("20281229"))), "20290102");
    EXPECT_FALSE(calendar.HoldsNightSession(D("20281229")));  // Friday before 元旦 on Monday
    EXPECT_TRUE(calendar.HoldsNightSession(D("20290102")));
}

TEST(TradingCalendar, TheNextTradingDayIsTheNextOpenDayAndHolidayEvesHoldNoNightSession) {
    const TradingCalendar calendar = VxTest::ShippedCalendar();
    const struct {
        const TradingCalendar* calendar;
        const char *day, *next, *previous;
        bool night;  // the day's evening holds the night session
    } cases[] = {
        {&calendar, "20261211", "20261214", "20261210", true},   // a Friday: its night belongs to Monday
        {&calendar, "20260924", "20260928", "20260923", false},  // Thursday before 中秋 (Friday to Sunday)
        {&calendar, "20260923", "20260924", "20260922", true},
        {&calendar, "20260928", "20260929", "20260924", true},   // the first day back trades its night
        {&calendar, "20260403", "20260407", "20260402", false},  // Friday before 清明 (Saturday to Monday)
        {&calendar, "20260618", "20260622", "20260617", false},  // Thursday before 端午 (Friday to Sunday)
        {&calendar, "20260930", "20261008", "20260929", false},  // before 国庆
        {&calendar, "20261002", "20261008", "20260930", false},  // a holiday holds none
        {&calendar, "20260105", "20260106", "20251231", true},
        {&calendar, "20251231", "20260105", "20251230", false},  // before 元旦 2026
        {&calendar, "20240208", "20240219", "20240207", false},  // before the closure on 除夕 2024
        {&calendar, "20261231", "20270104", "20261230", false},  // before 元旦 2027
        {&calendar, "20270104", "20270105", "20261231", true},
        {&calendar, "20270204", "20270215", "20270203", false},  // before 春节 2027
        {&calendar, "20270608", "20270610", "20270607", false},  // before 端午 on a Wednesday
        {&calendar, "20270930", "20271008", "20270929", false},  // before 国庆 2027
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.day);
        EXPECT_EQ(DayText(k.calendar->NextTradingDay(D(k.day))), k.next);
        EXPECT_EQ(DayText(k.calendar->PreviousTradingDay(D(k.day))), k.previous);
        EXPECT_EQ(k.calendar->HoldsNightSession(D(k.day)), k.night);
    }
}

TEST(TradingCalendar, TheTradersOwnFileAddsAYearOrReplacesOne) {
    VxTest::TempDir folder;
    const std::string own = folder / kUserCalendarFile;
    ASSERT_TRUE(Platform::WriteFileAtomic(
        own, "<?xml version='1.0' encoding='UTF-8'?>\n<calendar>\n"
             "  <year value='2027'><closed from='20270101' to='20270103' name='元旦'/></year>\n"
             "  <year value='2026'><closed from='20261001' to='20261008' name='国庆节'/></year>\n"
             "</calendar>\n"));
    TradingCalendar calendar = Only2026();
    std::string error;
    ASSERT_TRUE(calendar.Load(own, error)) << error;
    EXPECT_EQ(calendar.Years(), (std::vector<int>{2026, 2027}));
    EXPECT_TRUE(calendar.Covers(D("20270601")));
    EXPECT_EQ(calendar.HolidayOf(D("20270101")), "元旦");
    EXPECT_TRUE(calendar.IsTradingDay(D("20271001")));  // the file's 2027 has no 国庆
    // 2026 is the file's now, whole: its longer 国庆.
    EXPECT_FALSE(calendar.IsTradingDay(D("20261008")));
    TradingCalendar shipped = VxTest::ShippedCalendar();
    ASSERT_TRUE(shipped.Load(own, error)) << error;
    EXPECT_TRUE(shipped.IsTradingDay(D("20260925")));  // no 中秋 any more
    EXPECT_TRUE(shipped.IsTradingDay(D("20250930")));  // other years stay
}

TEST(TradingCalendar, AFileThatIsNoCalendarIsRefusedWholeAndSaysWhy) {
    const struct {
        const char* xml;
        const char* said;
    } cases[] = {
        {"<calendar><year value='2027'>", "not valid XML"},
        {"<closed/>", "root element"},
        {"<calendar/>", "names no year"},
        {"<calendar><year value='27'/></calendar>", "<year value=\"27\">"},
        {"<calendar><item from='20270101' to='20270101'/></calendar>", "<item"},
        {"<calendar><year value='2027'/><year value='2027'/></calendar>", "named twice (line 1)"},
        {"<calendar><year value='2027'><closed from='20271301' to='20271301'/></year></calendar>", "20271301"},
        {"<calendar><year value='2027'><closed from='20270105' to='20270101'/></year></calendar>", "20270105"},
        {"<calendar><year value='2027'><closed from='20270101' to='20270301'/></year></calendar>", "20270301"},
        {"<calendar><year value='2027'><closed from='20260101' to='20260101'/></year></calendar>", "of 2027"},
        {"<calendar><year value='2027'><holiday from='20270101' to='20270101'/></year></calendar>", "<holiday"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.xml);
        TradingCalendar calendar = VxTest::ShippedCalendar();
        // A good year before the fault in the same file is not taken either.
        std::string xml = k.xml;
        if (xml.rfind("<calendar><year value='2027'>", 0) == 0 && xml.find("</calendar>") != std::string::npos)
            xml.insert(std::string("<calendar>").size(), "<year value='2028'/>");
        std::string error;
        EXPECT_FALSE(calendar.Parse(xml, error));
        EXPECT_NE(error.find(k.said), std::string::npos) << error;
        EXPECT_EQ(calendar.Years(), VxTest::ShippedCalendar().Years());
    }
    TradingCalendar calendar;
    std::string error;
    EXPECT_FALSE(calendar.Load("/nonexistent/TradingCalendar.xml", error));
    EXPECT_NE(error.find("/nonexistent/TradingCalendar.xml"), std::string::npos);
    EXPECT_TRUE(calendar.Years().empty());
    // Without a calendar only weekends and the fixed-date holidays are closed.
    EXPECT_FALSE(calendar.IsTradingDay(D("20240101")));
    EXPECT_TRUE(calendar.IsTradingDay(D("20240102")));
    EXPECT_FALSE(calendar.IsTradingDay(D("20240106")));
}
