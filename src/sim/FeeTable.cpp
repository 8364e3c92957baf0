// The fee table and its sources.
//
// Each row gives a product's fees (open, close, close today; by money and by volume) for
// the months it names, and where they come from. The rows of a product are read in order
// and the first that names the month holds.
//
// Exchange notices (kNotice):
//   - IF, IH, IC, IM: 2.3 of 10000 of the amount to close today from 20 March 2023 and
//     0.23 of 10000 to open and close (中金所《关于调整股指期货手续费标准的通知》, 17 March
//     2023).
//   - fu: 1.5 of 10000 to close today, from 10 March 2026 (上期发〔2026〕91号, "燃料油期货
//     已上市合约日内平今仓交易手续费调整为成交金额的万分之一点五"); open and close as the
//     public table below.
//   - j and jm: DCE's notice on coke and coking coal of 19 August 2021 (《关于调整焦煤和焦炭
//     品种相关合约手续费标准的通知》, from 24 August 2021, as 中国证券报·中证网 reported it
//     that day): day trades (日内) of the January, May and September contracts 1.4 of
//     10000 of the amount, of the other months 1 of 10000 (2109 and 2201, long ended, 3);
//     other trades (非日内) 1 of 10000 in every month. DCE charges a day trade's open at
//     the day-trade rate too (ExchangeRules.h). Its earlier notices set single contracts
//     (大商所发〔2017〕366号: 3 of 10000 for the day trades of j1805 and jm1805 only).
// A public table (kTable): the exchanges' standard fees as the "shouxufei" fee
// calculator's data gives them (synced 18 August 2026; not an exchange's own).
// The broker's own choice (kOwn): no exchange notice was found, and the public table
// gives other figures: al (close today 3), au (20 a lot), ru (close today 0), bu (0.5 of
// 10000, close today 0), sp (0.2 of 10000), i (day trade 1 of 10000), SR (2), MA (1 of
// 10000 of the amount; 郑商函〔2018〕476号 set 4 and 8 close today for MA1901 only), RM
// (close today 0), FG (2), SA (1 of 10000 of the amount), AP (close today 10), SF and SM
// (2, close today 0).
#include "sim/FeeTable.h"

namespace Sim {

namespace {

constexpr FeeSource kNotice = FeeSource::ExchangeNotice;
constexpr FeeSource kTable = FeeSource::PublicTable;
constexpr FeeSource kOwn = FeeSource::BrokersOwn;

// Months as bits 1 to 12.
constexpr unsigned kAllMonths = 0x1FFE;
constexpr unsigned kJanMaySep = (1u << 1) | (1u << 5) | (1u << 9);

struct Rates {
    double openMoney, openVolume, closeMoney, closeVolume, todayMoney, todayVolume;
};

struct Row {
    const char* product;
    unsigned months;
    Rates rates;
    FeeSource source;
};

// clang-format off
const Row kRows[] = {
    {"cu", kAllMonths, {0.00005, 0, 0.00005, 0, 0.0001, 0}, kTable},
    {"al", kAllMonths, {0, 3, 0, 3, 0, 0}, kOwn},
    {"zn", kAllMonths, {0, 3, 0, 3, 0, 0}, kTable},
    {"pb", kAllMonths, {0.00004, 0, 0.00004, 0, 0, 0}, kTable},
    {"ni", kAllMonths, {0, 3, 0, 3, 0, 3}, kTable},
    {"sn", kAllMonths, {0, 3, 0, 3, 0, 3}, kTable},
    {"au", kAllMonths, {0, 10, 0, 10, 0, 0}, kOwn},
    {"ag", kAllMonths, {0.00005, 0, 0.00005, 0, 0.00005, 0}, kTable},
    {"rb", kAllMonths, {0.0001, 0, 0.0001, 0, 0.0001, 0}, kTable},
    {"hc", kAllMonths, {0.0001, 0, 0.0001, 0, 0.0001, 0}, kTable},
    {"wr", kAllMonths, {0.00004, 0, 0.00004, 0, 0, 0}, kTable},
    {"ru", kAllMonths, {0, 3, 0, 3, 0, 3}, kOwn},
    {"fu", kAllMonths, {0.00005, 0, 0.00005, 0, 0.00015, 0}, kNotice},
    {"bu", kAllMonths, {0.0001, 0, 0.0001, 0, 0.0003, 0}, kOwn},
    {"sp", kAllMonths, {0.00005, 0, 0.00005, 0, 0, 0}, kOwn},
    {"ss", kAllMonths, {0, 2, 0, 2, 0, 0}, kTable},
    {"a", kAllMonths, {0, 2, 0, 2, 0, 2}, kTable},
    {"b", kAllMonths, {0, 1, 0, 1, 0, 1}, kTable},
    {"m", kAllMonths, {0, 1.5, 0, 1.5, 0, 1.5}, kTable},
    {"y", kAllMonths, {0, 2.5, 0, 2.5, 0, 2.5}, kTable},
    {"p", kAllMonths, {0, 2.5, 0, 2.5, 0, 2.5}, kTable},
    {"c", kAllMonths, {0, 1.2, 0, 1.2, 0, 1.2}, kTable},
    {"cs", kAllMonths, {0, 1.5, 0, 1.5, 0, 1.5}, kTable},
    {"l", kAllMonths, {0, 1, 0, 1, 0, 1}, kTable},
    {"v", kAllMonths, {0, 1, 0, 1, 0, 1}, kTable},
    {"pp", kAllMonths, {0, 1, 0, 1, 0, 1}, kTable},
    {"j", kJanMaySep, {0.0001, 0, 0.0001, 0, 0.00014, 0}, kNotice},
    {"j", kAllMonths, {0.0001, 0, 0.0001, 0, 0.0001, 0}, kNotice},
    {"jm", kJanMaySep, {0.0001, 0, 0.0001, 0, 0.00014, 0}, kNotice},
    {"jm", kAllMonths, {0.0001, 0, 0.0001, 0, 0.0001, 0}, kNotice},
    {"i", kAllMonths, {0.0001, 0, 0.0001, 0, 0.0002, 0}, kOwn},
    {"eg", kAllMonths, {0, 3, 0, 3, 0, 3}, kTable},
    {"jd", kAllMonths, {0.00015, 0, 0.00015, 0, 0.00015, 0}, kTable},
    {"SR", kAllMonths, {0, 3, 0, 3, 0, 0}, kOwn},
    {"CF", kAllMonths, {0, 4.3, 0, 4.3, 0, 0}, kTable},
    {"TA", kAllMonths, {0, 3, 0, 3, 0, 0}, kTable},
    {"MA", kAllMonths, {0, 2, 0, 2, 0, 6}, kOwn},
    {"OI", kAllMonths, {0, 2, 0, 2, 0, 2}, kTable},
    {"RM", kAllMonths, {0, 1.5, 0, 1.5, 0, 1.5}, kOwn},
    {"FG", kAllMonths, {0, 6, 0, 6, 0, 6}, kOwn},
    {"SA", kAllMonths, {0, 3.5, 0, 3.5, 0, 3.5}, kOwn},
    {"AP", kAllMonths, {0, 5, 0, 5, 0, 20}, kOwn},
    {"SF", kAllMonths, {0, 3, 0, 3, 0, 3}, kOwn},
    {"SM", kAllMonths, {0, 3, 0, 3, 0, 3}, kOwn},
    {"IF", kAllMonths, {0.000023, 0, 0.000023, 0, 0.00023, 0}, kNotice},
    {"IH", kAllMonths, {0.000023, 0, 0.000023, 0, 0.00023, 0}, kNotice},
    {"IC", kAllMonths, {0.000023, 0, 0.000023, 0, 0.00023, 0}, kNotice},
    {"IM", kAllMonths, {0.000023, 0, 0.000023, 0, 0.00023, 0}, kNotice},
    {"TS", kAllMonths, {0, 3, 0, 3, 0, 0}, kTable},
    {"TF", kAllMonths, {0, 3, 0, 3, 0, 0}, kTable},
    {"T", kAllMonths, {0, 3, 0, 3, 0, 0}, kTable},
};
// clang-format on

}  // namespace

std::optional<Fees> FeesOf(const std::string& product, int month) {
    for (const Row& row : kRows) {
        if (product != row.product || month < 1 || month > 12 || !(row.months & (1u << month))) continue;
        const Rates& r = row.rates;
        return Fees{r.openMoney, r.openVolume, r.closeMoney, r.closeVolume, r.todayMoney, r.todayVolume, row.source};
    }
    return std::nullopt;
}

bool FeesVaryByMonth(const std::string& product) {
    for (const Row& row : kRows)
        if (product == row.product && row.months != kAllMonths) return true;
    return false;
}

}  // namespace Sim
