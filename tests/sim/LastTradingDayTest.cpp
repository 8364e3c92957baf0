// Each product's contracts end on the last trading day its exchange's contract sets, on
// the shipped calendar: the table of every listed product's last day in two months, and
// over four months of trading days no contract leaves the listed months (and with it the
// positions in it) before its last trading day.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "ShippedCalendar.h"
#include "sim/ChinaTime.h"
#include "sim/ContractMonths.h"
#include "sim/Universe.h"

using namespace Sim;

namespace {

// The products the broker lists futures of.
std::set<std::string> ListedProducts(const Calendar::TradingCalendar& calendar) {
    std::set<std::string> products;
    const Universe universe = Universe::Build("20261201", 0, calendar);
    for (const Instrument& in : universe.All())
        if (in.IsFuture()) products.insert(in.productId);
    return products;
}

}  // namespace

// December 2026 has no holiday; January 2027 begins with 元旦 (Friday 1 January, then the
// weekend), so its first trading day is Monday the 4th.
TEST(LastTradingDay, EveryProductEndsItsContractsByItsOwnRule) {
    const Calendar::TradingCalendar calendar = VxTest::ShippedCalendar();
    const struct {
        const char* products;
        const char* december2026;
        const char* january2027;
    } rules[] = {
        // The 15th of the month, or the trading day after it.
        {"cu al zn pb ni sn ss au ag rb hc wr ru bu sp", "20261215", "20270115"},
        // The last trading day of the month before.
        {"fu", "20261130", "20261231"},
        // The 10th trading day of the month.
        {"a b m y p c cs l v pp j jm i", "20261214", "20270115"},
        {"SR CF TA MA OI RM FG SA AP SF SM", "20261214", "20270115"},
        // The 4th-last trading day of the month.
        {"eg jd", "20261228", "20270126"},
        // The third Friday (1 January 2027 is the first Friday of its month).
        {"IF IH IC IM", "20261218", "20270115"},
        // The second Friday.
        {"TS TF T", "20261211", "20270108"},
    };
    std::set<std::string> tabled;
    for (const auto& rule : rules) {
        std::istringstream products(rule.products);
        for (std::string product; products >> product;) {
            SCOPED_TRACE(product);
            tabled.insert(product);
            EXPECT_EQ(LastTradingDay(product, 2026, 12, calendar), rule.december2026);
            EXPECT_EQ(LastTradingDay(product, 2027, 1, calendar), rule.january2027);
        }
    }
    EXPECT_EQ(tabled, ListedProducts(calendar));
    EXPECT_EQ(LastTradingDay("zz", 2026, 12, calendar), "");
    EXPECT_TRUE(ListedMonths("zz", Months::All, "20261201", calendar).empty());
}

// From one trading day to the next, a listed contract goes only after its last trading
// day: the broker settles and drops the positions in a contract the next day's universe
// does not list. Each listed contract carries the last trading day of its product's rule.
TEST(LastTradingDay, NoContractLeavesTheListBeforeItsLastTradingDay) {
    const Calendar::TradingCalendar calendar = VxTest::ShippedCalendar();
    std::int64_t first = 0, last = 0;
    ASSERT_TRUE(Calendar::ParseDay("20261102", first));
    ASSERT_TRUE(Calendar::ParseDay("20270226", last));
    std::map<std::string, std::string> listed;  // instrument -> its last trading day, of the day before
    std::set<std::string> ended;
    for (std::int64_t day = first; day <= last; day = calendar.NextTradingDay(day)) {
        const std::string today = Calendar::DayText(day);
        SCOPED_TRACE(today);
        std::map<std::string, std::string> now;
        const Universe universe = Universe::Build(today, 0, calendar);
        for (const Instrument& in : universe.All()) {
            if (!in.IsFuture()) continue;
            EXPECT_GE(in.expireDate, today) << in.id;
            EXPECT_EQ(in.expireDate, LastTradingDay(in.productId, in.deliveryYear, in.deliveryMonth, calendar)) << in.id;
            now[in.id] = in.expireDate;
        }
        for (const auto& [id, lastDay] : listed) {
            if (now.count(id)) continue;
            EXPECT_LT(lastDay, today) << id << " left the list before its last trading day " << lastDay;
            ended.insert(id);
        }
        listed = std::move(now);
    }
    // Among the contracts that ended: those the old rules ended too early or too late.
    for (const char* id : {"jd2612", "eg2612", "fu2612", "fu2701", "c2701", "SR701", "IF2612", "T2612"})
        EXPECT_TRUE(ended.count(id)) << id;
}
