// The product table and the generation of listed months, combinations and options.
#include "sim/Universe.h"

#include <cmath>
#include <cstdio>

#include "platform/TextCodec.h"
#include "sim/ChinaTime.h"
#include "sim/ContractMonths.h"
#include "sim/FeeTable.h"
#include "sim/OrderLimits.h"

namespace Sim {
namespace {

struct Product {
    const char* exchange;
    const char* id;
    const char* name;
    int multiple;
    double tick;
    double price;
    double margin;
    double limit;
    Months months;
};

// The exchanges' contract tables give the multiples and ticks (TS: 最小变动价位 0.005元,
// CFFEX's 2-year treasury futures contract) and the months (ContractMonths.cpp); the
// fees are those of FeeTable.cpp.

// clang-format off
const Product kProducts[] = {
    {"SHFE", "cu", "铜", 5, 10, 68000, 0.10, 0.07, Months::All},
    {"SHFE", "al", "铝", 5, 5, 19000, 0.10, 0.07, Months::All},
    {"SHFE", "zn", "锌", 5, 5, 21000, 0.10, 0.07, Months::All},
    {"SHFE", "pb", "铅", 5, 5, 16000, 0.10, 0.07, Months::All},
    {"SHFE", "ni", "镍", 1, 10, 130000, 0.12, 0.08, Months::All},
    {"SHFE", "sn", "锡", 1, 10, 210000, 0.12, 0.08, Months::All},
    {"SHFE", "au", "黄金", 1000, 0.02, 470, 0.08, 0.06, Months::Gold},
    {"SHFE", "ag", "白银", 15, 1, 5800, 0.09, 0.07, Months::All},
    {"SHFE", "rb", "螺纹钢", 10, 1, 3800, 0.10, 0.07, Months::All},
    {"SHFE", "hc", "热轧卷板", 10, 1, 3900, 0.10, 0.07, Months::All},
    {"SHFE", "wr", "线材", 10, 1, 4200, 0.10, 0.07, Months::All},
    {"SHFE", "ru", "天然橡胶", 10, 5, 13500, 0.10, 0.07, Months::Rubber},
    {"SHFE", "fu", "燃料油", 10, 1, 3100, 0.10, 0.07, Months::All},
    {"SHFE", "bu", "石油沥青", 10, 1, 3600, 0.10, 0.07, Months::Bitumen},
    {"SHFE", "sp", "纸浆", 10, 2, 5800, 0.09, 0.07, Months::All},
    {"SHFE", "ss", "不锈钢", 5, 5, 14000, 0.09, 0.07, Months::All},
    {"DCE", "a", "黄大豆1号", 10, 1, 4800, 0.08, 0.06, Months::Odd},
    {"DCE", "b", "黄大豆2号", 10, 1, 4000, 0.08, 0.06, Months::All},
    {"DCE", "m", "豆粕", 10, 1, 3300, 0.08, 0.06, Months::MealAndOil},
    {"DCE", "y", "豆油", 10, 2, 7800, 0.08, 0.06, Months::MealAndOil},
    {"DCE", "p", "棕榈油", 10, 2, 7500, 0.09, 0.07, Months::All},
    {"DCE", "c", "黄玉米", 10, 1, 2400, 0.08, 0.05, Months::Odd},
    {"DCE", "cs", "玉米淀粉", 10, 1, 2800, 0.07, 0.05, Months::Odd},
    {"DCE", "l", "线型低密度聚乙烯", 5, 1, 8200, 0.08, 0.06, Months::All},
    {"DCE", "v", "聚氯乙烯", 5, 1, 5900, 0.08, 0.06, Months::All},
    {"DCE", "pp", "聚丙烯", 5, 1, 7500, 0.08, 0.06, Months::All},
    {"DCE", "j", "焦炭", 100, 0.5, 2200, 0.20, 0.09, Months::All},
    {"DCE", "jm", "焦煤", 60, 0.5, 1600, 0.20, 0.09, Months::All},
    {"DCE", "i", "铁矿石", 100, 0.5, 900, 0.13, 0.11, Months::All},
    {"DCE", "eg", "乙二醇", 10, 1, 4500, 0.08, 0.07, Months::All},
    {"DCE", "jd", "鸡蛋", 10, 1, 4000, 0.09, 0.07, Months::All},
    {"CZCE", "SR", "白砂糖", 10, 1, 6400, 0.07, 0.05, Months::Odd},
    {"CZCE", "CF", "一号棉花", 5, 5, 15500, 0.07, 0.05, Months::Odd},
    {"CZCE", "TA", "精对苯二甲酸", 5, 2, 5900, 0.07, 0.06, Months::All},
    {"CZCE", "MA", "甲醇", 10, 1, 2500, 0.08, 0.07, Months::All},
    {"CZCE", "OI", "菜籽油", 10, 1, 8500, 0.09, 0.07, Months::Odd},
    {"CZCE", "RM", "菜籽粕", 10, 1, 2700, 0.09, 0.07, Months::RapeMeal},
    {"CZCE", "FG", "玻璃", 20, 1, 1600, 0.09, 0.07, Months::All},
    {"CZCE", "SA", "纯碱", 20, 1, 2000, 0.09, 0.07, Months::All},
    {"CZCE", "AP", "苹果", 10, 1, 8000, 0.10, 0.08, Months::Apple},
    {"CZCE", "SF", "硅铁", 5, 2, 7000, 0.12, 0.08, Months::All},
    {"CZCE", "SM", "锰硅", 5, 2, 6500, 0.12, 0.08, Months::All},
    {"CFFEX", "IF", "沪深300股指", 300, 0.2, 3500, 0.12, 0.10, Months::Index},
    {"CFFEX", "IH", "上证50股指", 300, 0.2, 2400, 0.12, 0.10, Months::Index},
    {"CFFEX", "IC", "中证500股指", 200, 0.2, 5300, 0.14, 0.10, Months::Index},
    {"CFFEX", "IM", "中证1000股指", 200, 0.2, 5800, 0.15, 0.10, Months::Index},
    {"CFFEX", "TS", "2年期国债", 20000, 0.005, 101, 0.005, 0.005, Months::Bond},
    {"CFFEX", "TF", "5年期国债", 10000, 0.005, 101.5, 0.012, 0.012, Months::Bond},
    {"CFFEX", "T", "10年期国债", 10000, 0.005, 103, 0.02, 0.02, Months::Bond},
};
// clang-format on

// Option series are written on the nearest futures of these products.
const char* const kOptionProducts[] = {"cu", "au", "ru", "m", "c", "i", "SR", "CF", "TA", "IF"};

std::string Format(const char* fmt, int a, int b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

std::string MonthCode(const std::string& exchange, int year, int month) {
    if (exchange == "CZCE") return Format("%d%02d", year % 10, month);
    return Format("%02d%02d", year % 100, month);
}

std::string DateOf(int year, int month, int day) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

std::string StrikeText(double strike, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, strike);
    return buf;
}

}  // namespace

namespace {

// 10 to the powers 0..6, exactly (a tick has at most six decimals).
constexpr double kTens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

}  // namespace

double RoundToTick(double price, double tick) {
    if (tick <= 0) return price;
    double n = std::round(price / tick);
    const double scale = kTens[TickDecimals(tick)];
    return std::round(n * tick * scale) / scale;
}

bool IsOnTick(double price, double tick) {
    if (tick <= 0 || !std::isfinite(price)) return false;
    double n = price / tick;
    return std::fabs(n - std::round(n)) < 1e-6;
}

int TickDecimals(double tick) {
    int d = 0;
    while (d < 6 && std::fabs(tick * kTens[d] - std::round(tick * kTens[d])) > 1e-9) ++d;
    return d;
}

std::vector<std::string> ProductsWithoutFees(const FeeLookup& feesOf) {
    std::vector<std::string> missing;
    for (const Product& p : kProducts) {
        std::string months;
        for (int month = 1; month <= 12; ++month)
            if (!feesOf(p.id, month)) months += (months.empty() ? "" : ", ") + std::to_string(month);
        if (!months.empty()) missing.push_back(std::string(p.id) + " (months " + months + ")");
    }
    return missing;
}

const Instrument* Universe::Find(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &instruments_[static_cast<std::size_t>(it->second)];
}

Universe Universe::Build(const std::string& tradingDay, std::size_t size, const Calendar::TradingCalendar& calendar) {
    Universe u;
    auto add = [&u](Instrument in) {
        in.index = static_cast<int>(u.instruments_.size());
        in.decimals = TickDecimals(in.tick);
        in.nameGbk = Platform::Utf8ToGbk(in.name);
        u.byId_.emplace(in.id, in.index);
        u.instruments_.push_back(std::move(in));
    };

    for (const Product& p : kProducts) {
        const std::vector<ListedMonth> months = ListedMonths(p.id, p.months, tradingDay, calendar);
        const OrderLimits limits = OrderLimitsOf(p.exchange, p.id);
        for (std::size_t i = 0; i < months.size(); ++i) {
            const ListedMonth& m = months[i];
            Instrument in;
            in.exchange = p.exchange;
            in.productId = p.id;
            std::string code = MonthCode(p.exchange, m.year, m.month);
            in.id = p.id + code;
            in.name = p.name + code;
            in.productClass = '1';
            in.multiple = p.multiple;
            in.tick = p.tick;
            in.deliveryYear = m.year;
            in.deliveryMonth = m.month;
            in.openDate = DateOf(m.year - 1, m.month, 16);
            in.expireDate = m.lastTradingDay;
            // Stock index futures settle in cash on the last trading day; the others
            // deliver over the trading days after it.
            in.startDelivDate =
                p.months == Months::Index ? m.lastTradingDay : NextTradingDay(m.lastTradingDay, calendar);
            in.endDelivDate = p.months == Months::Index
                                  ? m.lastTradingDay
                                  : NextTradingDay(NextTradingDay(in.startDelivDate, calendar), calendar);
            in.maxLimitVolume = limits.limit;
            in.maxMarketVolume = limits.market;
            // Later months trade a little higher.
            in.referencePrice = RoundToTick(p.price * (1 + 0.003 * static_cast<double>(i)), p.tick);
            in.limitRatio = p.limit;
            in.marginRatio = p.margin;
            // Every product has its row: a start without one is refused (ProductsWithoutFees).
            const Fees fees = FeesOf(p.id, m.month).value_or(Fees{});
            in.openByMoney = fees.openMoney;
            in.openByVolume = fees.openVolume;
            in.closeByMoney = fees.closeMoney;
            in.closeByVolume = fees.closeVolume;
            in.closeTodayByMoney = fees.todayMoney;
            in.closeTodayByVolume = fees.todayVolume;
            add(std::move(in));
        }
    }

    // Calendar spreads of the two nearest months: DCE "SP a&b", CZCE "SPD a&b".
    for (const char* product : {"m", "c", "SR"}) {
        const Instrument* near = nullptr;
        const Instrument* far = nullptr;
        for (const Instrument& in : u.instruments_) {
            if (in.productId != product || !in.IsFuture()) continue;
            if (!near)
                near = &in;
            else if (!far)
                far = &in;
        }
        if (!near || !far) continue;
        Instrument c = *near;
        bool czce = c.exchange == "CZCE";
        c.productId = czce ? "SPD" : "SP";
        c.id = c.productId + " " + near->id + "&" + far->id;
        c.name = near->name.substr(0, near->name.size() - MonthCode(c.exchange, near->deliveryYear, near->deliveryMonth).size()) + "跨期";
        c.productClass = '3';
        c.referencePrice = RoundToTick(near->referencePrice - far->referencePrice, c.tick);
        c.leg1 = near->index;
        c.leg2 = far->index;
        add(std::move(c));
    }

    if (size <= u.instruments_.size()) return u;

    // Option series: round after round, each underlying gets a call and a put one strike
    // further out, until the universe has the size asked for.
    std::vector<int> underlyings;
    for (const char* product : kOptionProducts) {
        int taken = 0;
        for (const Instrument& in : u.instruments_)
            if (in.IsFuture() && in.productId == product && taken < 3) {
                underlyings.push_back(in.index);
                ++taken;
            }
    }
    for (int round = 0; u.instruments_.size() < size; ++round) {
        for (int under : underlyings) {
            for (int side : {0, 1}) {
                if (u.instruments_.size() >= size) break;
                if (round == 0 && side == 1) continue;  // the at-the-money strike once
                const Instrument f = u.instruments_[static_cast<std::size_t>(under)];  // add() may move it
                double step = RoundToTick(std::max(f.tick, f.referencePrice * 0.02), f.tick);
                int k = side == 0 ? round : -round;
                double strike = RoundToTick(f.referencePrice + k * step, f.tick);
                if (strike <= 0) continue;
                for (char type : {'1', '2'}) {
                    if (u.instruments_.size() >= size) break;
                    Instrument o;
                    o.exchange = f.exchange;
                    bool cffex = f.exchange == "CFFEX";
                    o.productId = cffex ? "IO" : f.productId + "_o";
                    std::string month = f.id.substr(f.productId.size());
                    std::string base = cffex ? "IO" + month : f.id;
                    std::string strikeText = StrikeText(strike, f.decimals);
                    char letter = type == '1' ? 'C' : 'P';
                    if (f.exchange == "DCE" || cffex)
                        o.id = base + "-" + letter + "-" + strikeText;
                    else
                        o.id = base + letter + strikeText;
                    if (u.byId_.count(o.id)) continue;
                    o.name = base + (type == '1' ? "购" : "沽") + strikeText;
                    o.productClass = '2';
                    o.multiple = f.multiple;
                    o.tick = f.tick;
                    o.deliveryYear = f.deliveryYear;
                    o.deliveryMonth = f.deliveryMonth;
                    o.openDate = f.openDate;
                    o.expireDate = f.expireDate;
                    o.startDelivDate = f.startDelivDate;
                    o.endDelivDate = f.endDelivDate;
                    double intrinsic = type == '1' ? f.referencePrice - strike : strike - f.referencePrice;
                    o.referencePrice = RoundToTick(std::max(intrinsic, 0.0) + f.referencePrice * 0.02, f.tick);
                    o.limitRatio = 0.5;
                    o.marginRatio = f.marginRatio;
                    o.openByVolume = o.closeByVolume = 2;
                    o.underlying = f.index;
                    o.strike = strike;
                    o.optionsType = type;
                    add(std::move(o));
                }
            }
        }
        if (underlyings.empty()) break;
    }
    return u;
}

}  // namespace Sim
