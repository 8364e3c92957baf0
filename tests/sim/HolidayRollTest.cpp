// The broker's trading days follow the exchanges' calendar: the evening before a holiday
// rolls to the first trading day after it, a holiday is no trading day of its own and
// gets no statement, a year the calendar does not cover counts its weekdays (and says
// so) until the trader's own file adds its holidays, and a fixed trading day that is a
// holiday is refused.
#include <mutex>

#include "ShippedCalendar.h"
#include "TempDir.h"
#include "TradingHelpers.h"
#include "platform/AtomicFile.h"

using namespace SimTest;

namespace {

class HolidayRollTest : public BrokerTest {
protected:
    void TearDown() override { Sim::SetLogSink(nullptr); }

    // A broker keeping its data, with the calendar given, its clock at `start`.
    void StartAt(Sim::TimeMs start, Calendar::TradingCalendar calendar) {
        Sim::BrokerOptions o = Options();
        o.clockStart = clock = start;
        o.core.dataDir = data.Path();
        o.core.calendar = std::move(calendar);
        StartBroker(o);
    }
    // Moves the clock on to `t`; the trading day then.
    std::string DayAt(Sim::TimeMs t) {
        broker->AdvanceTime(t - clock);
        clock = t;
        return broker->TradingDay();
    }
    std::vector<std::string> StatementDays() {
        std::vector<std::string> days;
        broker->Run([&](Sim::BrokerCore& core) { days = core.Store().StatementDays("9999", "000001"); });
        return days;
    }

    Sim::TimeMs clock = 0;
};

}  // namespace

TEST_F(HolidayRollTest, TheEveningBeforeAHolidayRollsPastItAndTheHolidayHasNoStatement) {
    StartAt(Sim::FromChina(2026, 9, 24, 10, 0), VxTest::ShippedCalendar());
    EXPECT_EQ(broker->TradingDay(), "20260924");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 24, 20, 0)), "20260928");  // 中秋 is Friday to Sunday
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 25, 20, 0)), "20260928");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 27, 21, 0)), "20260928");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 28, 20, 0)), "20260929");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 29, 20, 0)), "20260930");
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 9, 30, 20, 0)), "20261008");  // and 国庆
    // The opening statement of the new account, then one for each trading day settled.
    EXPECT_EQ(StatementDays(), (std::vector<std::string>{"20260923", "20260924", "20260928", "20260929", "20260930"}));
    auto c = LoggedIn();
    EXPECT_NE(StatementOf(*c, "20260928").find("日期 Date：20260928"), std::string::npos);
    EXPECT_EQ(StatementOf(*c, "20260925"), "");
}

TEST_F(HolidayRollTest, TheNewYearRollsToTheFirstTradingDayTheCalendarKnows) {
    // Without the year's holidays the broker counts 2027's weekdays, and says that the
    // calendar does not cover the year.
    std::vector<std::string> lines;
    std::mutex mutex;
    Sim::SetLogSink([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    StartAt(Sim::FromChina(2026, 12, 31, 10, 0), VxTest::ShippedCalendar());
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 31, 20, 0)), "20270101");
    {
        std::lock_guard<std::mutex> lock(mutex);
        int said = 0;
        for (const std::string& line : lines) said += line.find("the trading calendar does not cover 2027") != std::string::npos;
        EXPECT_EQ(said, 1);
    }
    broker->Stop();
    broker.reset();
    Sim::SetLogSink(nullptr);

    // With the trader's own 2027 (New Year's Day Friday, then the weekend): Monday.
    VxTest::TempDir folder;
    const std::string own = folder / Calendar::kUserCalendarFile;
    ASSERT_TRUE(Platform::WriteFileAtomic(
        own, "<calendar><year value='2027'><closed from='20270101' to='20270103' name='元旦'/></year></calendar>"));
    Calendar::TradingCalendar calendar = VxTest::ShippedCalendar();
    std::string error;
    ASSERT_TRUE(calendar.Load(own, error)) << error;
    DataFolder fresh;
    Sim::BrokerOptions o = Options();
    o.clockStart = clock = Sim::FromChina(2026, 12, 31, 10, 0);
    o.core.dataDir = fresh.Path();
    o.core.calendar = calendar;
    StartBroker(o);
    EXPECT_EQ(DayAt(Sim::FromChina(2026, 12, 31, 20, 0)), "20270104");
    EXPECT_EQ(DayAt(Sim::FromChina(2027, 1, 2, 12, 0)), "20270104");
    EXPECT_EQ(DayAt(Sim::FromChina(2027, 1, 4, 20, 0)), "20270105");
    EXPECT_EQ(StatementDays(), (std::vector<std::string>{"20261230", "20261231", "20270104"}));
    broker->Stop();
    broker.reset();
}

TEST_F(HolidayRollTest, AFixedTradingDayThatIsAHolidayOrAWeekendIsRefused) {
    const struct {
        const char* day;
        const char* said;
    } cases[] = {
        {"20261001", "not a trading day: 20261001 (国庆节)"},
        {"20261212", "not a trading day: 20261212"},
    };
    for (const auto& k : cases) {
        Sim::BrokerOptions o = Options();
        o.core.calendar = VxTest::ShippedCalendar();
        o.core.tradingDay = k.day;
        Sim::Broker refused(o);
        std::string error;
        EXPECT_FALSE(refused.Start(error)) << k.day;
        EXPECT_EQ(error, k.said);
    }
}
