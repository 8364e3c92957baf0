// The products' trading hours as the exchanges publish them, and the test of a moment.
#include "sim/TradingHours.h"

namespace Sim {
namespace {

constexpr int H(int hour, int minute = 0) { return hour * 60 + minute; }

constexpr int kNightStart = H(21);
constexpr int kTo2300 = H(23);
constexpr int kTo0100 = H(25);
constexpr int kTo0230 = H(26, 30);
constexpr int kNoNight = 0;

// Day sessions, [from, to) in minutes since midnight.
struct Session {
    int from, to;
};
// SHFE, DCE and CZCE: 9:00-10:15, 10:30-11:30, 13:30-15:00 (大商所 交易时间 各品种交易时间表;
// 上期所 and 郑商所 contract tables).
const Session kCommodity[] = {{H(9), H(10, 15)}, {H(10, 30), H(11, 30)}, {H(13, 30), H(15)}};
// CFFEX stock index futures (IF, IH, IC, IM): 9:30-11:30, 13:00-15:00 (中金所 股指期货合约表).
const Session kIndexFutures[] = {{H(9, 30), H(11, 30)}, {H(13), H(15)}};
// CFFEX treasury futures (TS, TF, T): 9:30-11:30, 13:00-15:15 (中金所 国债期货合约表; the
// morning opens at 9:30 since the change of 2020-07-20).
const Session kTreasuryFutures[] = {{H(9, 30), H(11, 30)}, {H(13), H(15, 15)}};

// Night sessions by product, from the exchanges' lists of night products as brokers
// publish them ("夜盘交易品种及交易时间", www.crfutu.com.cn 客户服务 期货期权交易规则) and the
// exchanges' own (大商所 交易时间 各品种交易时间表: 鸡蛋 trades only by day):
//   SHFE au, ag 21:00-02:30; cu, al, zn, pb, ni, sn, ss 21:00-01:00; rb, hc, ru, fu, bu,
//   sp 21:00-23:00; wr none.
//   DCE a, b, m, y, p, c, cs, l, v, pp, j, jm, i, eg 21:00-23:00; jd none.
//   CZCE SR, CF, TA, MA, OI, RM, FG, SA 21:00-23:00; AP, SF, SM none.
//   CFFEX none.
// clang-format off
const std::vector<ProductHours> kHours = {
    {"cu", "SHFE", DaySessions::Commodity, kTo0100}, {"al", "SHFE", DaySessions::Commodity, kTo0100},
    {"zn", "SHFE", DaySessions::Commodity, kTo0100}, {"pb", "SHFE", DaySessions::Commodity, kTo0100},
    {"ni", "SHFE", DaySessions::Commodity, kTo0100}, {"sn", "SHFE", DaySessions::Commodity, kTo0100},
    {"ss", "SHFE", DaySessions::Commodity, kTo0100},
    {"au", "SHFE", DaySessions::Commodity, kTo0230}, {"ag", "SHFE", DaySessions::Commodity, kTo0230},
    {"rb", "SHFE", DaySessions::Commodity, kTo2300}, {"hc", "SHFE", DaySessions::Commodity, kTo2300},
    {"ru", "SHFE", DaySessions::Commodity, kTo2300}, {"fu", "SHFE", DaySessions::Commodity, kTo2300},
    {"bu", "SHFE", DaySessions::Commodity, kTo2300}, {"sp", "SHFE", DaySessions::Commodity, kTo2300},
    {"wr", "SHFE", DaySessions::Commodity, kNoNight},
    {"a", "DCE", DaySessions::Commodity, kTo2300},  {"b", "DCE", DaySessions::Commodity, kTo2300},
    {"m", "DCE", DaySessions::Commodity, kTo2300},  {"y", "DCE", DaySessions::Commodity, kTo2300},
    {"p", "DCE", DaySessions::Commodity, kTo2300},  {"c", "DCE", DaySessions::Commodity, kTo2300},
    {"cs", "DCE", DaySessions::Commodity, kTo2300}, {"l", "DCE", DaySessions::Commodity, kTo2300},
    {"v", "DCE", DaySessions::Commodity, kTo2300},  {"pp", "DCE", DaySessions::Commodity, kTo2300},
    {"j", "DCE", DaySessions::Commodity, kTo2300},  {"jm", "DCE", DaySessions::Commodity, kTo2300},
    {"i", "DCE", DaySessions::Commodity, kTo2300},  {"eg", "DCE", DaySessions::Commodity, kTo2300},
    {"jd", "DCE", DaySessions::Commodity, kNoNight},
    {"SR", "CZCE", DaySessions::Commodity, kTo2300}, {"CF", "CZCE", DaySessions::Commodity, kTo2300},
    {"TA", "CZCE", DaySessions::Commodity, kTo2300}, {"MA", "CZCE", DaySessions::Commodity, kTo2300},
    {"OI", "CZCE", DaySessions::Commodity, kTo2300}, {"RM", "CZCE", DaySessions::Commodity, kTo2300},
    {"FG", "CZCE", DaySessions::Commodity, kTo2300}, {"SA", "CZCE", DaySessions::Commodity, kTo2300},
    {"AP", "CZCE", DaySessions::Commodity, kNoNight}, {"SF", "CZCE", DaySessions::Commodity, kNoNight},
    {"SM", "CZCE", DaySessions::Commodity, kNoNight},
    {"IF", "CFFEX", DaySessions::IndexFutures, kNoNight}, {"IH", "CFFEX", DaySessions::IndexFutures, kNoNight},
    {"IC", "CFFEX", DaySessions::IndexFutures, kNoNight}, {"IM", "CFFEX", DaySessions::IndexFutures, kNoNight},
    {"TS", "CFFEX", DaySessions::TreasuryFutures, kNoNight}, {"TF", "CFFEX", DaySessions::TreasuryFutures, kNoNight},
    {"T", "CFFEX", DaySessions::TreasuryFutures, kNoNight},
};
// clang-format on

template <std::size_t N>
bool In(const Session (&sessions)[N], int minute) {
    for (const Session& s : sessions)
        if (s.from <= minute && minute < s.to) return true;
    return false;
}

bool InDaySession(DaySessions day, int minute) {
    switch (day) {
    case DaySessions::Commodity: return In(kCommodity, minute);
    case DaySessions::IndexFutures: return In(kIndexFutures, minute);
    case DaySessions::TreasuryFutures: return In(kTreasuryFutures, minute);
    }
    return false;
}

}  // namespace

const std::vector<ProductHours>& AllProductHours() { return kHours; }

const ProductHours* HoursOf(const std::string& product) {
    for (const ProductHours& h : kHours)
        if (product == h.product) return &h;
    return nullptr;
}

MarketMoment MarketMoment::At(TimeMs t, const Calendar::TradingCalendar& calendar) {
    const ChinaClockTime c = ToChina(t);
    MarketMoment m = OfDay(Calendar::DayOf(c.year, c.month, c.day), calendar);
    m.minute = c.hour * 60 + c.minute;
    return m;
}

MarketMoment MarketMoment::OfDay(std::int64_t day, const Calendar::TradingCalendar& calendar) {
    MarketMoment m;
    m.tradingDay = calendar.IsTradingDay(day);
    m.nightTonight = calendar.HoldsNightSession(day);
    m.nightLastNight = calendar.HoldsNightSession(day - 1);
    return m;
}

bool Trades(const ProductHours& hours, const MarketMoment& moment) {
    if (moment.minute >= kNightStart) return moment.nightTonight && moment.minute < hours.nightEnd;
    if (moment.nightLastNight && moment.minute + H(24) < hours.nightEnd) return true;
    return moment.tradingDay && InDaySession(hours.day, moment.minute);
}

TimeMs NextOpening(const ProductHours& hours, TimeMs t, const Calendar::TradingCalendar& calendar) {
    const ChinaClockTime c = ToChina(t);
    const std::int64_t first = Calendar::DayOf(c.year, c.month, c.day);
    for (std::int64_t day = first; day < first + 60; ++day) {
        MarketMoment m = MarketMoment::OfDay(day, calendar);
        for (m.minute = day == first ? c.hour * 60 + c.minute : 0; m.minute < H(24); ++m.minute) {
            if (!Trades(hours, m)) continue;
            int year, month, mday;
            Calendar::DateOf(day, year, month, mday);
            return FromChina(year, month, mday, m.minute / 60, m.minute % 60);
        }
    }
    return 0;
}

}  // namespace Sim
