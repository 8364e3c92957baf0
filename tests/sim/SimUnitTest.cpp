// The broker's parts on their own: China time and trading days, the texts of fields, the
// universe, the random walk, the ticker's schedule, the configuration file and the
// change-of-day mark.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>

#include "ShippedCalendar.h"
#include "TempDir.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "sim/ChinaTime.h"
#include "sim/DataFiles.h"
#include "sim/FieldText.h"
#include "sim/Market.h"
#include "sim/Records.h"
#include "sim/RollMark.h"
#include "sim/SimConfig.h"
#include "sim/TickSchedule.h"
#include "sim/Universe.h"

using namespace Sim;

TEST(ChinaTime, DatesAndTimesAreChinaTimeWhateverTheMachinesZone) {
    // 2024-01-01 16:30 UTC is already the 2nd in China.
    TimeMs t = FromChina(2024, 1, 2, 0, 30, 0);
    EXPECT_EQ(t, 1704126600000LL);
    EXPECT_EQ(DateText(t), "20240102");
    EXPECT_EQ(TimeText(t), "00:30:00");
    ChinaClockTime c = ToChina(t + 1234);
    EXPECT_EQ(c.second, 1);
    EXPECT_EQ(c.millisecond, 234);
    EXPECT_EQ(c.weekday, 2);  // a Tuesday
    EXPECT_TRUE(IsValidDate("20240229"));
    EXPECT_FALSE(IsValidDate("20230229"));
    EXPECT_FALSE(IsValidDate("2024010"));
    EXPECT_FALSE(IsValidDate("2024x102"));
}

// The texts are kept for the second last asked: moments asked in any order, across a
// change of day and before 1970, each get their own.
TEST(ChinaTime, EachMomentGetsTheTextsOfItsOwnSecond) {
    const TimeMs lastOfDay = FromChina(2024, 1, 2, 23, 59, 59) + 999;
    const struct {
        TimeMs t;
        const char *date, *time;
    } cases[] = {
        {lastOfDay, "20240102", "23:59:59"},
        {lastOfDay + 1, "20240103", "00:00:00"},
        {lastOfDay - 999, "20240102", "23:59:59"},
        {lastOfDay + 1001, "20240103", "00:00:01"},
        {lastOfDay, "20240102", "23:59:59"},
        {FromChina(1969, 12, 31, 23, 59, 59) + 500, "19691231", "23:59:59"},
        {FromChina(1970, 1, 1, 7, 59, 59) + 999, "19700101", "07:59:59"},  // just before 1970 in UTC
        {FromChina(1970, 1, 1, 8, 0, 0), "19700101", "08:00:00"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(TimeText(k.t), k.time) << k.t;
        EXPECT_EQ(DateText(k.t), k.date) << k.t;
    }
}

TEST(ChinaTime, TheNightSessionBelongsToTheNextTradingDay) {
    const Calendar::TradingCalendar shipped = VxTest::ShippedCalendar();
    const Calendar::TradingCalendar weekdays;  // no year known: weekdays but the fixed-date holidays
    struct Case {
        const Calendar::TradingCalendar& calendar;
        int year, month, day, hour, minute;
        const char* tradingDay;
    } cases[] = {
        {weekdays, 2024, 1, 2, 10, 0, "20240102"},   // Tuesday morning
        {weekdays, 2024, 1, 2, 19, 59, "20240102"},  // before the night session
        {weekdays, 2024, 1, 2, 20, 0, "20240103"},   // the night session
        {weekdays, 2024, 1, 5, 21, 0, "20240108"},   // Friday night -> Monday
        {weekdays, 2024, 1, 6, 10, 0, "20240108"},   // Saturday
        {weekdays, 2024, 1, 7, 23, 0, "20240108"},   // Sunday night
        {weekdays, 2024, 1, 1, 10, 0, "20240102"},   // 元旦 on its fixed date
        {weekdays, 2024, 10, 2, 10, 0, "20241004"},  // and 国庆's first three days
        {shipped, 2024, 1, 1, 10, 0, "20240102"},    // 元旦
        {shipped, 2026, 9, 24, 19, 59, "20260924"},
        {shipped, 2026, 9, 24, 20, 0, "20260928"},   // the evening before 中秋 rolls past it
        {shipped, 2026, 9, 26, 12, 0, "20260928"},
        {shipped, 2026, 9, 30, 20, 0, "20261008"},   // and before 国庆
        {shipped, 2026, 12, 31, 20, 0, "20270104"},  // and before 元旦 2027
    };
    for (const Case& k : cases)
        EXPECT_EQ(TradingDayOf(FromChina(k.year, k.month, k.day, k.hour, k.minute), k.calendar), k.tradingDay)
            << k.year << "-" << k.month << "-" << k.day << " " << k.hour << ":" << k.minute;
    EXPECT_EQ(NextTradingDay("20240105", weekdays), "20240108");
    EXPECT_EQ(PreviousTradingDay("20240108", weekdays), "20240105");
    EXPECT_EQ(PreviousTradingDay("20240102", shipped), "20231229");
    EXPECT_EQ(NextTradingDay("2024010", shipped), "2024010");  // no date stays as it is
}

// The texts set in fields are converted once and kept: the same text set again, into a
// field of another size, after many others (more than are kept), is the same GBK cut to
// the field.
TEST(FieldText, TextsSetAgainAreTheSameGbkCutToTheirField) {
    const std::string filled = Platform::Utf8ToGbk("全部成交");  // 8 bytes
    char wide[81], narrow[6];
    SetUtf8(wide, "全部成交");
    EXPECT_EQ(std::string(wide), filled);
    SetUtf8(narrow, "全部成交");
    EXPECT_EQ(std::string(narrow), filled.substr(0, 4));  // never half a character
    for (int i = 0; i < 1000; ++i) {
        const std::string text = "已撤单" + std::to_string(i);
        SetUtf8(wide, text);
        ASSERT_EQ(std::string(wide), Platform::Utf8ToGbk(text)) << i;
        SetUtf8(wide, "全部成交");
        ASSERT_EQ(std::string(wide), filled) << i;
    }
    SetUtf8(narrow, "已撤单999");
    EXPECT_EQ(std::string(narrow), Platform::Utf8ToGbk("已撤单").substr(0, 4));
}

TEST(Universe, MainProductsOfFourExchangesWithCombinationsAndExactSizes) {
    Universe u = Universe::Build("20240102");
    std::set<std::string> ids, exchanges;
    int combinations = 0;
    for (const Instrument& in : u.All()) {
        EXPECT_TRUE(ids.insert(in.id).second) << in.id;
        exchanges.insert(in.exchange);
        EXPECT_TRUE(IsOnTick(in.referencePrice, in.tick)) << in.id;
        if (in.IsCombination()) {
            ++combinations;
            ASSERT_GE(in.leg1, 0);
            EXPECT_EQ(u.At(in.leg1).productId, u.At(in.leg2).productId);
            EXPECT_GT(in.id.size(), 8u);
        }
    }
    EXPECT_EQ(exchanges.size(), 4u);
    EXPECT_GE(combinations, 1);
    EXPECT_GT(u.Size(), 300u);
    ASSERT_NE(u.Find("SP m2401&m2403"), nullptr);
    EXPECT_EQ(u.Find("TF2403")->multiple, 10000);
    EXPECT_DOUBLE_EQ(u.Find("TS2403")->tick, 0.005);  // 2-year treasury futures: 0.005 yuan

    Universe big = Universe::Build("20240102", 20000);
    EXPECT_EQ(big.Size(), 20000u);
    std::set<std::string> bigIds;
    for (const Instrument& in : big.All()) EXPECT_TRUE(bigIds.insert(in.id).second) << in.id;
    ASSERT_NE(big.Find("m2401-C-3300"), nullptr);
    EXPECT_TRUE(big.Find("m2401-C-3300")->IsOption());
    // Listed months move on mid-month.
    EXPECT_NE(Universe::Build("20240116").Find("rb2402"), nullptr);
    EXPECT_EQ(Universe::Build("20240116").Find("rb2401"), nullptr);
}

// vxsimbroker --help says how many futures and combinations a broker started now serves,
// as many as its universe of today holds (a figure written into the text went stale).
TEST(Universe, TheHelpSaysHowManyInstrumentsABrokerStartedNowServes) {
    FILE* out = ::popen("'" VX_SIMBROKER "' --help", "r");
    ASSERT_NE(out, nullptr);
    std::string help;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) help += buf;
    EXPECT_EQ(::pclose(out), 0);
    const Calendar::TradingCalendar calendar = VxTest::ShippedCalendar();
    const TimeMs now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::size_t served = Universe::Build(TradingDayOf(now, calendar), 0, calendar).Size();
    EXPECT_NE(help.find("and a few combinations (" + std::to_string(served) + " today) when N is smaller"),
              std::string::npos)
        << help;
}

// Each product lists the months its exchange lists, each up to its last trading day: IF
// to the third Friday (18 December 2026), treasury futures to the second Friday (11
// December), SHFE to the 15th or the trading day after it (15 June 2024 was a Saturday),
// DCE and CZCE to the 10th trading day (15 January 2024, after 元旦; 22 February, after
// the Spring Festival; 21 October, after 国庆).
TEST(Universe, ListedMonthsAndLastTradingDaysAsTheExchangesSetThem) {
    const Calendar::TradingCalendar calendar = VxTest::ShippedCalendar();
    const struct {
        const char* day;
        const char* id;
        bool listed;
        const char* lastTradingDay;
    } cases[] = {
        {"20261216", "IF2612", true, "20261218"}, {"20261218", "IF2612", true, "20261218"},
        {"20261221", "IF2612", false, ""},        {"20261221", "IF2703", true, "20270319"},
        {"20261211", "T2612", true, "20261211"},  {"20261214", "T2612", false, ""},
        {"20261214", "TS2709", true, "20270910"}, {"20240614", "cu2406", true, "20240617"},
        {"20240617", "cu2406", true, "20240617"}, {"20240618", "cu2406", false, ""},
        {"20240115", "c2401", true, "20240115"},  {"20240116", "c2401", false, ""},
        {"20240116", "c2501", true, "20250115"},  {"20240102", "m2406", false, ""},
        {"20240102", "m2408", true, "20240814"},  {"20240102", "RM408", true, "20240814"}, 
        {"20240102", "RM412", false, ""},         {"20240102", "AP410", true, "20241021"},
        {"20240102", "AP407", false, ""},         {"20240102", "ru2402", false, ""},
        {"20240102", "ru2412", false, ""},        {"20240102", "au2405", false, ""},
        {"20240102", "au2412", true, "20241216"}, {"20240102", "jm2402", true, "20240222"},
        {"20240102", "MA402", true, "20240222"},
    };
    for (const auto& c : cases) {
        const Universe u = Universe::Build(c.day, 0, calendar);
        const Instrument* in = u.Find(c.id);
        EXPECT_EQ(in != nullptr, c.listed) << c.day << " " << c.id;
        if (in && c.listed) {
            EXPECT_EQ(in->expireDate, c.lastTradingDay) << c.day << " " << c.id;
        }
    }
    // Stock index futures settle on their last trading day.
    const Universe december = Universe::Build("20261216");
    const Instrument* index = december.Find("IF2612");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->startDelivDate, "20261218");
    EXPECT_EQ(index->endDelivDate, "20261218");
    // What a product lists on one day, nearest first.
    auto months = [](const char* day, const char* product) {
        std::string out;
        const Universe u = Universe::Build(day);
        for (const Instrument& in : u.All())
            if (in.IsFuture() && in.productId == product) out += in.id.substr(in.productId.size()) + " ";
        return out;
    };
    EXPECT_EQ(months("20240102", "m"), "2401 2403 2405 2407 2408 2409 2411 2412 ");
    EXPECT_EQ(months("20240116", "au"), "2402 2403 2404 2406 2408 2410 2412 2502 ");
    EXPECT_EQ(months("20240102", "IF"), "2401 2402 2403 2406 ");
    EXPECT_EQ(months("20240102", "TS"), "2403 2406 2409 ");
    EXPECT_EQ(months("20240102", "SR"), "401 403 405 407 409 411 ");
    // Holidays move the last trading day: 15 February 2026 falls in the Spring Festival
    // closure (15 to 23 February), so cu2602 trades to the 24th, not the 16th.
    const Universe spring = Universe::Build("20260213", 0, VxTest::ShippedCalendar());
    const Instrument* cu = spring.Find("cu2602");
    ASSERT_NE(cu, nullptr);
    EXPECT_EQ(cu->expireDate, "20260224");
    EXPECT_EQ(cu->startDelivDate, "20260225");
}

TEST(Universe, TickArithmetic) {
    EXPECT_EQ(TickDecimals(1), 0);
    EXPECT_EQ(TickDecimals(0.2), 1);
    EXPECT_EQ(TickDecimals(0.005), 3);
    EXPECT_EQ(TickDecimals(0.02), 2);
    EXPECT_DOUBLE_EQ(RoundToTick(3500.29, 0.2), 3500.2);
    EXPECT_DOUBLE_EQ(RoundToTick(101.0071, 0.005), 101.005);
    EXPECT_TRUE(IsOnTick(3500.2, 0.2));
    EXPECT_TRUE(IsOnTick(101.005, 0.005));
    EXPECT_FALSE(IsOnTick(3500.3, 0.2));
    EXPECT_FALSE(IsOnTick(NAN, 1));
    EXPECT_FALSE(IsOnTick(1, 0));
}

TEST(Market, TheWalkDependsOnlyOnSeedDayAndSteps) {
    Universe u = Universe::Build("20240102");
    int rb = u.Find("rb2405")->index;
    int cu = u.Find("cu2405")->index;
    Market a(u, 7, "20240102", {}, 0), b(u, 7, "20240102", {}, 0), c(u, 8, "20240102", {}, 0);
    b.AdvanceTo(cu, 300, 0);  // another instrument watched more closely changes nothing
    std::vector<double> pa, pb, pc;
    for (int s = 1; s <= 200; ++s) {
        a.AdvanceTo(rb, s, s * 500);
        if (s % 3 == 0) b.AdvanceTo(rb, s, s * 500);
        c.AdvanceTo(rb, s, s * 500);
        pa.push_back(a.Get(rb).last);
        pc.push_back(c.Get(rb).last);
    }
    b.AdvanceTo(rb, 200, 200 * 500);
    EXPECT_EQ(a.Get(rb).last, b.Get(rb).last);
    EXPECT_NE(pa, pc);
}

TEST(Market, QuotesKeepToTicksAndLimits) {
    Universe u = Universe::Build("20240102");
    Market m(u, 1, "20240102", {{"IF2401", 3400.0}}, 0);
    int index = u.Find("IF2401")->index;
    EXPECT_DOUBLE_EQ(m.Get(index).preSettlement, 3400.0);
    EXPECT_DOUBLE_EQ(m.Get(index).upper, 3740.0);
    EXPECT_DOUBLE_EQ(m.Get(index).lower, 3060.0);
    for (int s = 1; s <= 20000; s += 1) {
        m.AdvanceTo(index, s, s * 500);
        const Quote& q = m.Get(index);
        ASSERT_LE(q.last, q.upper);
        ASSERT_GE(q.last, q.lower);
        ASSERT_LT(q.bid, q.ask);
        ASSERT_TRUE(IsOnTick(q.last, 0.2)) << q.last;
    }
    int combo = u.Find("SP m2401&m2403")->index;
    m.AdvanceTo(combo, 10, 5000);
    const Quote& legA = m.Get(u.At(combo).leg1);
    const Quote& legB = m.Get(u.At(combo).leg2);
    EXPECT_DOUBLE_EQ(m.Get(combo).last, legA.last - legB.last);
}

// The ticker fires every period from its first tick: a tick's work and a late wake-up do
// not push the later ticks back; behind by a whole period it starts again from now.
TEST(Ticker, KeepsToItsPeriodUnlessAWholePeriodBehind) {
    using namespace std::chrono;
    const steady_clock::time_point t0 = steady_clock::time_point{} + seconds(100);
    const milliseconds period(500);
    struct Case {
        const char* what;
        steady_clock::time_point last, now, next;
    };
    const Case cases[] = {
        {"the first tick", steady_clock::time_point{}, t0, t0 + period},
        {"fired on time", t0, t0, t0 + period},
        {"fired 30 ms late", t0, t0 + milliseconds(30), t0 + period},
        {"almost a period late", t0, t0 + milliseconds(499), t0 + period},
        {"a period late", t0, t0 + period, t0 + 2 * period},
        {"seconds late", t0, t0 + seconds(7), t0 + seconds(7) + period},
    };
    for (const Case& c : cases) EXPECT_EQ(NextTickAt(c.last, c.now, period), c.next) << c.what;
}

TEST(SimConfig, ReadsInvestorsAndRefusesBadFiles) {
    SimConfig c;
    std::string error;
    ASSERT_TRUE(ParseConfig(R"(<?xml version="1.0" encoding="UTF-8"?>
<SimBroker BrokerID="4040" BrokerName="测试期货">
  <Investor ID="1001" Name="张三" Password="p1" InitialDeposit="250000.5" OneTimePassword="111">
    <BankAccount BankID="3" Account="6217000011112222" Password="b1" Balance="1000"/>
  </Investor>
  <Notice>第一行
第二行</Notice>
</SimBroker>)",
                            c, error))
        << error;
    EXPECT_EQ(c.brokerId, "4040");
    EXPECT_EQ(c.brokerName, "测试期货");
    ASSERT_EQ(c.investors.size(), 1u);
    EXPECT_EQ(c.investors[0].name, "张三");
    EXPECT_EQ(c.investors[0].fundPassword, "p1");  // the login password when not given
    EXPECT_DOUBLE_EQ(c.investors[0].initialDeposit, 250000.5);
    EXPECT_EQ(c.investors[0].oneTimePassword, "111");
    ASSERT_EQ(c.investors[0].bankAccounts.size(), 1u);
    EXPECT_EQ(c.banks.size(), 5u);  // the default contract banks
    ASSERT_EQ(c.notices.size(), 1u);

    struct Bad {
        const char* what;
        const char* xml;
    } bad[] = {
        {"not XML", "<SimBroker"},
        {"other root", "<Broker/>"},
        {"no investor", "<SimBroker/>"},
        {"duplicate investor", "<SimBroker><Investor ID='1'/><Investor ID='1'/></SimBroker>"},
        {"empty investor id", "<SimBroker><Investor ID=''/></SimBroker>"},
        {"bad deposit", "<SimBroker><Investor ID='1' InitialDeposit='lots'/></SimBroker>"},
        {"negative deposit", "<SimBroker><Investor ID='1' InitialDeposit='-5'/></SimBroker>"},
        {"unknown bank", "<SimBroker><Investor ID='1'><BankAccount BankID='9' Account='1'/></Investor></SimBroker>"},
        {"long broker id", "<SimBroker BrokerID='12345678901'><Investor ID='1'/></SimBroker>"},
        // Ids name folders of the data folder: none may lead out of its place.
        {"investor id with ..", "<SimBroker><Investor ID='../../x'/></SimBroker>"},
        {"investor id with /", "<SimBroker><Investor ID='a/b'/></SimBroker>"},
        {"investor id .", "<SimBroker><Investor ID='.'/></SimBroker>"},
        {"investor id with a control character", "<SimBroker><Investor ID='a&#9;b'/></SimBroker>"},
        {"broker id ..", "<SimBroker BrokerID='..'><Investor ID='1'/></SimBroker>"},
        {"broker id with /", "<SimBroker BrokerID='/tmp'><Investor ID='1'/></SimBroker>"},
    };
    for (const Bad& b : bad) {
        SimConfig keep = c;
        error.clear();
        EXPECT_FALSE(ParseConfig(b.xml, keep, error)) << b.what;
        EXPECT_FALSE(error.empty()) << b.what;
        EXPECT_EQ(keep.brokerId, "4040") << b.what << ": a refused file changes nothing";
    }
    EXPECT_FALSE(ParseConfig("<SimBroker><Investor ID='../../x'/></SimBroker>", c, error));
    EXPECT_EQ(error, "investor id \"../../x\" is refused: it would name a folder outside its place in the data folder "
                     "(the broker keeps its files in <data>/<BrokerID>/<investor id>/)");
}

// The change-of-day mark keeps any day and any market step whole: the largest and the most
// negative numbers read back as they were, never cut to fit the file. A mark an earlier
// version kept in 64 bytes is still read, and a day that is not eight digits is refused
// rather than written so that it cannot be read back.
TEST(RollMark, EveryMarkReadsBackWhole) {
    VxTest::TempDir folder;
    DataFiles files(folder.path.string());
    std::string taken;
    ASSERT_TRUE(files.Take(taken)) << taken;
    const std::string path = folder / kRollMarkName;
    ASSERT_TRUE(ReserveRollMark(files, path));
    const RollMark cases[] = {
        {"20240102", 172800, 1704160800000},
        {"20991231", INT64_MAX, INT64_MAX},
        {"20240102", INT64_MIN, INT64_MIN},
        {"", 0, 0},
    };
    for (const RollMark& m : cases) {
        SCOPED_TRACE(m.day + " " + std::to_string(m.step) + " " + std::to_string(m.dayStart));
        std::string error;
        ASSERT_TRUE(KeepRollMark(files, path, m, false, error)) << error;
        RollMark read{"x", 1, 1};
        ASSERT_TRUE(LoadRollMark(files, path, read, error)) << error;
        EXPECT_EQ(read.day, m.day);
        EXPECT_EQ(read.step, m.step);
        EXPECT_EQ(read.dayStart, m.dayStart);
    }
    std::string error;
    EXPECT_FALSE(KeepRollMark(files, path, {"2024-01-02", 1, 1}, false, error));
    EXPECT_NE(error.find("2024-01-02"), std::string::npos) << error;

    // As an earlier version wrote it: 63 bytes and a newline.
    std::string earlier = "vxsim-roll\t20240102\t7200\t1704160800000";
    char crc[16];
    std::snprintf(crc, sizeof crc, "\t%08x", static_cast<unsigned>(Crc32(earlier.data(), earlier.size())));
    earlier += crc;
    earlier.resize(63, ' ');
    ASSERT_TRUE(Platform::WriteFileAtomic(path, earlier + "\n", &error, 0600)) << error;
    RollMark read;
    ASSERT_TRUE(LoadRollMark(files, path, read, error)) << error;
    EXPECT_EQ(read.day, "20240102");
    EXPECT_EQ(read.step, 7200);
    EXPECT_EQ(read.dayStart, 1704160800000);
}
