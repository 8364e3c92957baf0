// Date-times in China Standard Time whatever the machine's zone.
#include "datatype/VxDateTime.h"

#include <gtest/gtest.h>

#include <string>

using VxDataType::CVxTypeDateTime;

namespace {

CVxTypeDateTime At(std::int64_t seconds, int kind) { return CVxTypeDateTime(seconds, 0, kind); }

}  // namespace

TEST(DateTime, DefaultIsTheStartOf2000InChina) {
    CVxTypeDateTime t;
    EXPECT_EQ(t.time, 946656000);
    EXPECT_EQ(t.milliseconds, 0);
    EXPECT_EQ(t.kind, 0);
    struct Case {
        int kind;
        const char* text;
    };
    const Case cases[] = {{0, "00:00:00"}, {3, "2000/01/01"}, {5, "20000101"}, {6, "2000/01/01 00:00:00"},
                          {1, "2000/01/01 00:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(At(946656000, c.kind).ToString(), c.text) << c.kind;
}

TEST(DateTime, TextsOfKnownInstants) {
    // 2024-02-29 13:05:09 UTC is 21:05:09 in China; 16:30 UTC is past midnight in China.
    EXPECT_EQ(At(1709211909, 6).ToString(), "2024/02/29 21:05:09");
    EXPECT_EQ(At(1709211909, 0).ToString(), "21:05:09");
    EXPECT_EQ(At(1709224200, 6).ToString(), "2024/03/01 00:30:00");
    EXPECT_EQ(At(1709224200, 5).ToString(), "20240301");
    EXPECT_EQ(At(0, 6).ToString(), "1970/01/01 08:00:00");
}

TEST(DateTime, SetDateKeepsTheTimeOfDayAndClampsParts) {
    struct Case {
        int year, month, day;
        const char* text;
    };
    const Case cases[] = {
        {2017, 5, 12, "2017/05/12 09:30:15"},
        {2031, 1, 2, "2031/01/02 09:30:15"},  // a year after 2030 stays
        {2099, 12, 31, "2099/12/31 09:30:15"},
        {1990, 1, 1, "1990/01/01 09:30:15"},
        {1989, 6, 6, "2000/06/06 09:30:15"},
        {2100, 6, 6, "2000/06/06 09:30:15"},
        {2017, 13, 32, "2017/01/01 09:30:15"},
        {2017, 0, 0, "2017/01/01 09:30:15"},
        {2023, 2, 31, "2023/03/03 09:30:15"},  // past the month's end runs on
        {2024, 2, 29, "2024/02/29 09:30:15"},
    };
    for (const Case& c : cases) {
        CVxTypeDateTime t(0, 0, 6);
        t.SetTime(9, 30, 15);
        t.SetDate(c.year, c.month, c.day);
        EXPECT_EQ(t.ToString(), c.text) << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(DateTime, SetTimeKeepsTheDateAndZeroesBadParts) {
    CVxTypeDateTime t(0, 0, 6);
    t.SetDate(2024, 7, 1);
    t.SetTime(23, 59, 59);
    EXPECT_EQ(t.ToString(), "2024/07/01 23:59:59");
    t.SetTime(24, 60, -1);
    EXPECT_EQ(t.ToString(), "2024/07/01 00:00:00");
    t.SetTime(0, 0, 0);
    t.SetDate(2024, 7, 2);
    EXPECT_EQ(t.ToString(), "2024/07/02 00:00:00");
}

TEST(DateTime, TradingApiDateAndTimeTexts) {
    struct Case {
        const char* date;
        const char* time;
        const char* text;
    };
    const Case cases[] = {
        {"20240301", "21:05:09", "2024/03/01 21:05:09"},
        {"20171332", "9:5:0", "2017/01/01 09:05:00"},
        {"20310102", "00:00:01", "2031/01/02 00:00:01"},
        {"", "", "2000/01/01 00:00:00"},
        {"2024", "--:--:--", "2024/01/01 00:00:00"},
        {"abcdefgh", "25:00:00", "2000/01/01 00:00:00"},
        {"21000101", "12:00", "2000/01/01 12:00:00"},  // a missing second counts as 0
        {"2024 301", "12:3a:00", "2024/01/01 12:03:00"},  // eight characters, not the API's form
        {"20240230", "23:59:59", "2024/03/01 23:59:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVxTypeDateTime(c.date, c.time, 6).ToString(), c.text) << c.date << ' ' << c.time;
    }
    EXPECT_EQ(CVxTypeDateTime("20240301", "21:05:09", 0).kind, 0);
}

TEST(DateTime, FileTextRoundTrip) {
    CVxTypeDateTime t(1709211909, 0, 6);
    CVxTypeDateTime back;
    EXPECT_TRUE(back.FromString(t.ToString()));
    EXPECT_EQ(back.time, t.time);
    EXPECT_TRUE(back.FromString("2024/3/1 9:5:0"));
    EXPECT_EQ(back.time, CVxTypeDateTime("20240301", "09:05:00", 6).time);
    back.FromString("garbage");
    EXPECT_EQ(back.time, CVxTypeDateTime::kDefaultTime);
}

TEST(DateTime, SameDayFollowsTheChinaCalendar) {
    // 2024-02-29 15:59:59 and 16:00:00 UTC lie on both sides of midnight in China.
    const std::int64_t midnight = 1709222400;  // 2024-03-01 00:00 China
    EXPECT_FALSE(At(midnight - 1, 0).IsSameDay(At(midnight, 0)));
    EXPECT_TRUE(At(midnight, 0).IsSameDay(At(midnight + 86399, 0)));
    EXPECT_FALSE(At(midnight, 0).IsSameDay(At(midnight + 86400, 0)));
    EXPECT_EQ(At(midnight, 6).ToString(), "2024/03/01 00:00:00");
}

TEST(DateTime, FormatUsesChinaTime) {
    CVxTypeDateTime t(1709224200, 0, 0);
    EXPECT_EQ(t.Format("_%y%m%d"), "_240301");
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S %j %a"), "2024-03-01 00:30:00 061 Fri");
    EXPECT_EQ(t.Format(std::string(70, 'x').c_str()), "");  // longer than 63 characters
}

TEST(DateTime, OrderIgnoresTheDisplayKind) {
    EXPECT_TRUE(CVxTypeDateTime(5, 0, 0) == CVxTypeDateTime(5, 0, 6));
    EXPECT_TRUE(CVxTypeDateTime(5, 0, 0) < CVxTypeDateTime(5, 1, 0));
    EXPECT_TRUE(CVxTypeDateTime(4, 999, 0) < CVxTypeDateTime(5, 0, 0));
}

TEST(DateTime, SetNowKeepsTheKind) {
    CVxTypeDateTime t(0, 250, 3);
    t.SetNow();
    EXPECT_EQ(t.kind, 3);
    EXPECT_EQ(t.milliseconds, 0);
    EXPECT_NE(t.time, 0);
}
