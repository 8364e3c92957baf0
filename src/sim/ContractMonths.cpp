// Listed months and last trading days as each product's contract table at its exchange sets
// them (合约月份 and 最后交易日):
//   SHFE: last trading day the 15th of the month, moved to the next trading day when it
//     is none; cu, al, zn, pb, ni, sn, ss, ag, rb, hc, wr, fu, sp list 1-12月; ru lists
//     1、3、4、5、6、7、8、9、10、11月; au lists 最近三个连续月份的合约以及最近13个月以内的双月
//     合约; bu lists 24个月以内，其中最近1-6个月为连续月份合约，6个月以后为季月合约.
//   DCE: last trading day the 10th trading day of the month; a, c, cs list 1、3、5、7、9、11
//     月; m, y list 1、3、5、7、8、9、11、12月; b, p, l, v, pp, j, jm, i, eg, jd list 1-12月.
//   CZCE: last trading day the 10th trading day of the month; SR, CF, OI list 1、3、5、7、
//     9、11月; RM lists 1、3、5、7、8、9、11月; AP lists 1、3、4、5、10、11、12月; TA, MA, FG,
//     SA, SF, SM list 1-12月.
//   CFFEX: stock index futures list 当月、下月及随后两个季月 and end on the third Friday of
//     the month; treasury futures list 最近的三个季月 and end on its second Friday; both
//     move to the next trading day when that day is none.
// A month's contract is listed for twelve months (au thirteen, bu twenty-four) before it
// delivers; a new month is listed the trading day after the nearest one ended.
#include "sim/ContractMonths.h"

#include "sim/ChinaTime.h"

namespace Sim {
namespace {

struct YearMonth {
    int year, month;
};

YearMonth AddMonths(YearMonth m, int n) {
    int total = m.year * 12 + (m.month - 1) + n;
    return {total / 12, total % 12 + 1};
}

// The day itself when it is a trading day, else the next one.
std::string TradingDayFrom(int year, int month, int day, const Calendar::TradingCalendar& calendar) {
    return NextTradingDay(DateText(FromChina(year, month, day) - 86400000), calendar);
}

// The n-th trading day of the month.
std::string NthTradingDay(int year, int month, int n, const Calendar::TradingCalendar& calendar) {
    std::string day = TradingDayFrom(year, month, 1, calendar);
    for (int i = 1; i < n; ++i) day = NextTradingDay(day, calendar);
    return day;
}

// The n-th Friday of the month, or the next trading day when it is none.
std::string NthFriday(int year, int month, int n, const Calendar::TradingCalendar& calendar) {
    const int firstWeekday = ToChina(FromChina(year, month, 1)).weekday;
    const int firstFriday = 1 + (5 - firstWeekday + 7) % 7;
    return TradingDayFrom(year, month, firstFriday + 7 * (n - 1), calendar);
}

bool InSet(int month, std::initializer_list<int> months) {
    for (int m : months)
        if (m == month) return true;
    return false;
}

bool Quarter(int month) { return month % 3 == 0; }

// Whether the month, `ahead` months after the nearest listed one, is listed.
bool Listed(Months months, int month, int ahead) {
    switch (months) {
    case Months::All: return ahead < 12;
    case Months::Odd: return ahead < 12 && month % 2 == 1;
    case Months::MealAndOil: return ahead < 12 && InSet(month, {1, 3, 5, 7, 8, 9, 11, 12});
    case Months::RapeMeal: return ahead < 12 && InSet(month, {1, 3, 5, 7, 8, 9, 11});
    case Months::Apple: return ahead < 12 && InSet(month, {1, 3, 4, 5, 10, 11, 12});
    case Months::Rubber: return ahead < 12 && month != 2 && month != 12;
    case Months::Gold: return ahead < 3 || (ahead < 13 && month % 2 == 0);
    case Months::Bitumen: return ahead < 6 || (ahead < 24 && Quarter(month));
    case Months::Index:
    case Months::Bond: return false;  // ListedMonths counts these itself
    }
    return false;
}

}  // namespace

std::string LastTradingDay(const std::string& exchange, Months months, int year, int month,
                           const Calendar::TradingCalendar& calendar) {
    if (months == Months::Index) return NthFriday(year, month, 3, calendar);
    if (months == Months::Bond) return NthFriday(year, month, 2, calendar);
    if (exchange == "SHFE") return TradingDayFrom(year, month, 15, calendar);
    return NthTradingDay(year, month, 10, calendar);
}

std::vector<ListedMonth> ListedMonths(const std::string& exchange, Months months, const std::string& tradingDay,
                                      const Calendar::TradingCalendar& calendar) {
    TimeMs t = 0;
    ParseDate(tradingDay, t);
    const ChinaClockTime day = ToChina(t);
    auto listed = [&](YearMonth m) {
        return ListedMonth{m.year, m.month, LastTradingDay(exchange, months, m.year, m.month, calendar)};
    };
    std::vector<ListedMonth> out;
    if (months == Months::Bond) {
        for (YearMonth m{day.year, day.month}; out.size() < 3; m = AddMonths(m, 1)) {
            if (!Quarter(m.month)) continue;
            ListedMonth l = listed(m);
            if (l.lastTradingDay >= tradingDay) out.push_back(l);
        }
        return out;
    }
    // The nearest month whose contract still trades (the product may list no contract
    // for it): the window of listed months starts there.
    YearMonth first{day.year, day.month};
    while (listed(first).lastTradingDay < tradingDay) first = AddMonths(first, 1);
    if (months == Months::Index) {
        out.push_back(listed(first));
        out.push_back(listed(AddMonths(first, 1)));
        for (YearMonth m = AddMonths(first, 2); out.size() < 4; m = AddMonths(m, 1))
            if (Quarter(m.month)) out.push_back(listed(m));
    } else {
        for (int ahead = 0; ahead < 24; ++ahead) {
            YearMonth m = AddMonths(first, ahead);
            if (Listed(months, m.month, ahead)) out.push_back(listed(m));
        }
    }
    return out;
}

}  // namespace Sim
