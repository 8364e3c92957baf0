// The instruments the simulated broker serves: futures of the main products of the four
// exchanges with their real multipliers and ticks, a few combination instruments, and
// option series when a larger universe is asked for. Each instrument carries the
// broker's margin and commission rates of its product.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "calendar/TradingCalendar.h"
#include "sim/FeeTable.h"

namespace Sim {

struct Instrument {
    int index = 0;
    std::string id;
    std::string exchange;   // "SHFE", "DCE", "CZCE", "CFFEX"
    std::string productId;
    std::string name;       // UTF-8
    std::string nameGbk;    // the same in GBK, as the instrument answers carry it
    char productClass = '1';
    int multiple = 1;
    double tick = 1;
    int decimals = 0;       // decimals of the tick
    int deliveryYear = 0;
    int deliveryMonth = 0;
    std::string openDate, expireDate, startDelivDate, endDelivDate;
    double referencePrice = 0;  // pre-settlement price of a first trading day
    double limitRatio = 0.07;   // daily price limit around the pre-settlement price
    int maxLimitVolume = 500;   // the most lots one limit order may have at the exchange
    int maxMarketVolume = 100;  // and one market order
    double marginRatio = 0.1;   // by money, long and short
    double openByMoney = 0, openByVolume = 0;
    double closeByMoney = 0, closeByVolume = 0;
    double closeTodayByMoney = 0, closeTodayByVolume = 0;
    // Options.
    int underlying = -1;
    double strike = 0;
    char optionsType = 0;
    // Combinations: the two legs (buying the combination buys leg 1 and sells leg 2).
    int leg1 = -1, leg2 = -1;

    bool IsFuture() const { return productClass == '1'; }
    bool IsOption() const { return productClass == '2'; }
    bool IsCombination() const { return productClass == '3'; }
    bool IsShfe() const { return exchange == "SHFE"; }
};

class Universe {
public:
    // The universe of a trading day ("YYYYMMDD"): the futures of the next months and the
    // combinations; when `size` is larger than that, option series fill it up to exactly
    // `size` instruments. Last trading and delivery days fall on the calendar's trading
    // days (weekdays only where it has no year).
    static Universe Build(const std::string& tradingDay, std::size_t size = 0,
                          const Calendar::TradingCalendar& calendar = Calendar::TradingCalendar());

    const std::vector<Instrument>& All() const { return instruments_; }
    std::size_t Size() const { return instruments_.size(); }
    const Instrument& At(int index) const { return instruments_[static_cast<std::size_t>(index)]; }
    // Null when unknown.
    const Instrument* Find(const std::string& id) const;

private:
    std::vector<Instrument> instruments_;
    std::unordered_map<std::string, int> byId_;
};

// The fees of a product's contract of a month, as FeesOf gives them.
using FeeLookup = std::function<std::optional<Fees>(const std::string& product, int month)>;
// The products the broker lists that have no fees for some months (1 to 12) in `feesOf`,
// each named with those months ("rb (months 5, 6)"): none when every product has its row.
std::vector<std::string> ProductsWithoutFees(const FeeLookup& feesOf = FeesOf);

// Nearest multiple of the tick (ticks of 0.2 or 0.005 give clean values).
double RoundToTick(double price, double tick);
// True when price is a whole number of ticks.
bool IsOnTick(double price, double tick);
int TickDecimals(double tick);

}  // namespace Sim
