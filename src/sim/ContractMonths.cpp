// Listed months and last trading days as each product's contract table at its exchange sets
// them (合约月份 and 最后交易日).
// Months listed:
//   SHFE: cu, al, zn, pb, ni, sn, ss, ag, rb, hc, wr, fu, sp list 1-12月; ru lists
//     1、3、4、5、6、7、8、9、10、11月; au lists 最近三个连续月份的合约以及最近13个月以内的双月
//     合约; bu lists 24个月以内，其中最近1-6个月为连续月份合约，6个月以后为季月合约.
//   DCE: a, c, cs list 1、3、5、7、9、11月; m, y list 1、3、5、7、8、9、11、12月; b, p, l, v,
//     pp, j, jm, i, eg, jd list 1-12月.
//   CZCE: SR, CF, OI list 1、3、5、7、9、11月; RM lists 1、3、5、7、8、9、11月; AP lists 1、
//     3、4、5、10、11、12月; TA, MA, FG, SA, SF, SM list 1-12月.
//   CFFEX: stock index futures list 当月、下月及随后两个季月; treasury futures list 最近的
//     三个季月.
// A month's contract is listed for twelve months (au thirteen, bu twenty-four) before it
// delivers; a new month is listed the trading day after the nearest one ended.
#include "sim/ContractMonths.h"

namespace Sim {
namespace {

// How a contract's last trading day falls in (or before) its delivery month.
enum class LastDay {
    Fifteenth,             // the 15th, or the next trading day when it is none
    TenthTradingDay,       // the 10th trading day of the month
    FourthLastTradingDay,  // the 4th trading day counted back from the month's last
    MonthBefore,           // the last trading day of the month before
    ThirdFriday,           // the 3rd Friday, or the next trading day when it is none
    SecondFriday,          // the 2nd Friday, or the next trading day when it is none
};

struct ProductLastDay {
    const char* product;
    LastDay rule;
};

// Each product's 最后交易日 from its exchange's standard contract (标准合约 / 合约表):
//   上海期货交易所 铜、铝、锌、铅、镍、锡、不锈钢、黄金、白银、螺纹钢、热轧卷板、线材、天然
//     橡胶、石油沥青、纸浆期货标准合约: 合约月份的15日（遇国家法定节假日顺延）.
//   上海期货交易所 燃料油期货标准合约: 合约月份前一月份的最后一个交易日.
//   大连商品交易所 黄大豆1号、黄大豆2号、豆粕、豆油、棕榈油、玉米、玉米淀粉、线型低密度聚乙烯、
//     聚氯乙烯、聚丙烯、焦炭、焦煤、铁矿石期货合约: 合约月份第10个交易日.
//   大连商品交易所 乙二醇期货合约 and 鸡蛋期货合约: 合约月份倒数第4个交易日.
//   郑州商品交易所 白糖、棉花、PTA、甲醇、菜籽油、菜籽粕、玻璃、纯碱、苹果、硅铁、锰硅期货合约:
//     合约交割月份的第10个交易日.
//   中国金融期货交易所 沪深300、上证50、中证500、中证1000股指期货合约表: 合约到期月份的第三
//     个周五，遇国家法定假日顺延; 2年期、5年期、10年期国债期货合约表: 合约到期月份的第二个星期五
//     (that a holiday moves it to the next trading day, as the index futures' Friday, is
//     not sourced).
// clang-format off
const ProductLastDay kLastDays[] = {
    {"cu", LastDay::Fifteenth}, {"al", LastDay::Fifteenth}, {"zn", LastDay::Fifteenth},
    {"pb", LastDay::Fifteenth}, {"ni", LastDay::Fifteenth}, {"sn", LastDay::Fifteenth},
    {"ss", LastDay::Fifteenth}, {"au", LastDay::Fifteenth}, {"ag", LastDay::Fifteenth},
    {"rb", LastDay::Fifteenth}, {"hc", LastDay::Fifteenth}, {"wr", LastDay::Fifteenth},
    {"ru", LastDay::Fifteenth}, {"bu", LastDay::Fifteenth}, {"sp", LastDay::Fifteenth},
    {"fu", LastDay::MonthBefore},
    {"a", LastDay::TenthTradingDay},  {"b", LastDay::TenthTradingDay},  {"m", LastDay::TenthTradingDay},
    {"y", LastDay::TenthTradingDay},  {"p", LastDay::TenthTradingDay},  {"c", LastDay::TenthTradingDay},
    {"cs", LastDay::TenthTradingDay}, {"l", LastDay::TenthTradingDay},  {"v", LastDay::TenthTradingDay},
    {"pp", LastDay::TenthTradingDay}, {"j", LastDay::TenthTradingDay},  {"jm", LastDay::TenthTradingDay},
    {"i", LastDay::TenthTradingDay},
    {"eg", LastDay::FourthLastTradingDay}, {"jd", LastDay::FourthLastTradingDay},
    {"SR", LastDay::TenthTradingDay}, {"CF", LastDay::TenthTradingDay}, {"TA", LastDay::TenthTradingDay},
    {"MA", LastDay::TenthTradingDay}, {"OI", LastDay::TenthTradingDay}, {"RM", LastDay::TenthTradingDay},
    {"FG", LastDay::TenthTradingDay}, {"SA", LastDay::TenthTradingDay}, {"AP", LastDay::TenthTradingDay},
    {"SF", LastDay::TenthTradingDay}, {"SM", LastDay::TenthTradingDay},
    {"IF", LastDay::ThirdFriday}, {"IH", LastDay::ThirdFriday}, {"IC", LastDay::ThirdFriday},
    {"IM", LastDay::ThirdFriday},
    {"TS", LastDay::SecondFriday}, {"TF", LastDay::SecondFriday}, {"T", LastDay::SecondFriday},
};
// clang-format on

const LastDay* LastDayOf(const std::string& product) {
    for (const ProductLastDay& p : kLastDays)
        if (product == p.product) return &p.rule;
    return nullptr;
}

struct YearMonth {
    int year, month;
};

YearMonth AddMonths(YearMonth m, int n) {
    int total = m.year * 12 + (m.month - 1) + n;
    return {total / 12, total % 12 + 1};
}

// The day itself when it is a trading day, else the next one.
std::int64_t TradingDayFrom(std::int64_t day, const Calendar::TradingCalendar& calendar) {
    return calendar.NextTradingDay(day - 1);
}

// The n-th trading day of the month.
std::int64_t NthTradingDay(YearMonth m, int n, const Calendar::TradingCalendar& calendar) {
    std::int64_t day = TradingDayFrom(Calendar::DayOf(m.year, m.month, 1), calendar);
    for (int i = 1; i < n; ++i) day = calendar.NextTradingDay(day);
    return day;
}

// The n-th trading day of the month counted back from its last.
std::int64_t NthLastTradingDay(YearMonth m, int n, const Calendar::TradingCalendar& calendar) {
    const YearMonth next = AddMonths(m, 1);
    std::int64_t day = calendar.PreviousTradingDay(Calendar::DayOf(next.year, next.month, 1));
    for (int i = 1; i < n; ++i) day = calendar.PreviousTradingDay(day);
    return day;
}

// The n-th Friday of the month, or the next trading day when it is none.
std::int64_t NthFriday(YearMonth m, int n, const Calendar::TradingCalendar& calendar) {
    const std::int64_t first = Calendar::DayOf(m.year, m.month, 1);
    const int firstFriday = (5 - Calendar::WeekdayOf(first) + 7) % 7;
    return TradingDayFrom(first + firstFriday + 7 * (n - 1), calendar);
}

std::int64_t LastDayOfMonth(LastDay rule, YearMonth m, const Calendar::TradingCalendar& calendar) {
    switch (rule) {
    case LastDay::Fifteenth: return TradingDayFrom(Calendar::DayOf(m.year, m.month, 15), calendar);
    case LastDay::TenthTradingDay: return NthTradingDay(m, 10, calendar);
    case LastDay::FourthLastTradingDay: return NthLastTradingDay(m, 4, calendar);
    case LastDay::MonthBefore: return calendar.PreviousTradingDay(Calendar::DayOf(m.year, m.month, 1));
    case LastDay::ThirdFriday: return NthFriday(m, 3, calendar);
    case LastDay::SecondFriday: return NthFriday(m, 2, calendar);
    }
    return 0;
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

std::string LastTradingDay(const std::string& product, int year, int month, const Calendar::TradingCalendar& calendar) {
    const LastDay* rule = LastDayOf(product);
    return rule ? Calendar::DayText(LastDayOfMonth(*rule, {year, month}, calendar)) : std::string();
}

std::vector<ListedMonth> ListedMonths(const std::string& product, Months months, const std::string& tradingDay,
                                      const Calendar::TradingCalendar& calendar) {
    std::vector<ListedMonth> out;
    const LastDay* rule = LastDayOf(product);
    std::int64_t day = 0;
    if (!rule || !Calendar::ParseDay(tradingDay, day)) return out;
    auto listed = [&](YearMonth m) {
        return ListedMonth{m.year, m.month, Calendar::DayText(LastDayOfMonth(*rule, m, calendar))};
    };
    int year, month, mday;
    Calendar::DateOf(day, year, month, mday);
    if (months == Months::Bond) {
        for (YearMonth m{year, month}; out.size() < 3; m = AddMonths(m, 1)) {
            if (!Quarter(m.month)) continue;
            ListedMonth l = listed(m);
            if (l.lastTradingDay >= tradingDay) out.push_back(l);
        }
        return out;
    }
    // The nearest month whose contract still trades (the product may list no contract
    // for it): the window of listed months starts there.
    YearMonth first{year, month};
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
