// The random walk of the quotes and their depth-market-data form.
#include "sim/Market.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Sim {
namespace {

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

void Copy(char* dst, std::size_t size, const std::string& s) {
    std::size_t n = std::min(size - 1, s.size());
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}

}  // namespace

std::uint64_t Market::Rng::Next() {
    // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

Market::Market(const Universe& universe, std::uint64_t seed, const std::string& tradingDay,
               const std::unordered_map<std::string, double>& settlements, TimeMs dayStart)
    : universe_(universe), tradingDay_(tradingDay) {
    quotes_.resize(universe.Size());
    rngs_.resize(universe.Size());
    depthSeeds_.resize(universe.Size());
    std::uint64_t day = std::strtoull(tradingDay.c_str(), nullptr, 10);
    for (const Instrument& in : universe.All()) {
        std::size_t i = static_cast<std::size_t>(in.index);
        std::uint64_t s = SplitMix(seed ^ SplitMix(day * 1000003ULL + static_cast<std::uint64_t>(in.index)));
        rngs_[i].state = s ? s : 1;
        depthSeeds_[i] = SplitMix(s ^ 0xD1B54A32D192ED03ULL);
        Quote& q = quotes_[i];
        auto it = settlements.find(in.id);
        double pre = it != settlements.end() && it->second != 0 ? it->second : in.referencePrice;
        q.preSettlement = q.preClose = q.last = pre;
        double band = std::fabs(pre) * in.limitRatio;
        if (in.IsCombination()) band = std::max(band, 50 * in.tick);
        q.upper = RoundToTick(pre + band, in.tick);
        q.lower = RoundToTick(pre - band, in.tick);
        if (!in.IsCombination() && q.lower < in.tick) q.lower = in.tick;
        q.bid = RoundToTick(pre - in.tick, in.tick);
        q.ask = pre;
        q.bidVolume = q.askVolume = 10;
        q.preOpenInterest = q.openInterest = 1000 + static_cast<double>(rngs_[i].Below(50000));
        q.time = dayStart;
    }
    for (const Instrument& in : universe.All())
        if (in.IsCombination()) DeriveCombination(in.index, dayStart);
}

bool Market::AdvanceTo(int index, std::int64_t step, TimeMs time) {
    const Instrument& in = universe_.At(index);
    Quote& q = quotes_[static_cast<std::size_t>(index)];
    if (in.IsCombination()) {
        AdvanceTo(in.leg1, step, time);
        AdvanceTo(in.leg2, step, time);
        if (q.step >= step) return false;
        q.step = step;
        // Derived again only when a leg may have moved since (legs advance on their own too).
        if (std::max(Get(in.leg1).time, Get(in.leg2).time) < q.time) return false;
        DeriveCombination(index, time);
        return true;
    }
    bool moved = false;
    while (q.step < step) {
        ++q.step;
        if (moves_ && !moves_(index, q.step)) continue;
        Step(index, time);
        moved = true;
    }
    return moved;
}

void Market::AdvanceAllTo(std::int64_t step, TimeMs time) {
    for (const Instrument& in : universe_.All()) AdvanceTo(in.index, step, time);
}

void Market::Step(int index, TimeMs time) {
    changed_ = true;
    const Instrument& in = universe_.At(index);
    Quote& q = quotes_[static_cast<std::size_t>(index)];
    Rng& r = rngs_[static_cast<std::size_t>(index)];
    int roll = r.Below(100);
    int move = roll < 5 ? -2 : roll < 33 ? -1 : roll < 67 ? 0 : roll < 95 ? 1 : 2;
    // Pull back toward the previous settlement when far from it.
    double drift = (q.last - q.preSettlement) / std::max(std::fabs(q.preSettlement) * in.limitRatio, in.tick);
    if (drift > 0.5 && move > 0 && r.Below(2) == 0) move = -move;
    if (drift < -0.5 && move < 0 && r.Below(2) == 0) move = -move;
    double last = RoundToTick(q.last + move * in.tick, in.tick);
    last = std::min(std::max(last, q.lower), q.upper);
    q.last = last;
    if (r.Below(2) == 0) {
        q.bid = RoundToTick(last - in.tick, in.tick);
        q.ask = last;
    } else {
        q.bid = last;
        q.ask = RoundToTick(last + in.tick, in.tick);
    }
    q.bid = std::max(q.bid, q.lower);
    q.ask = std::min(q.ask, q.upper);
    q.bidVolume = 1 + r.Below(200);
    q.askVolume = 1 + r.Below(200);
    int traded = 2 * r.Below(25);
    q.volume += traded;
    q.turnover += traded * last * in.multiple;
    q.openInterest = std::max(0.0, q.openInterest + r.Below(21) - 10);
    if (q.open == 0) q.open = q.high = q.low = last;
    q.high = std::max(q.high, last);
    q.low = std::min(q.low, last);
    q.time = time;
}

void Market::DeriveCombination(int index, TimeMs time) {
    const Instrument& in = universe_.At(index);
    Quote& q = quotes_[static_cast<std::size_t>(index)];
    const Quote& a = quotes_[static_cast<std::size_t>(in.leg1)];
    const Quote& b = quotes_[static_cast<std::size_t>(in.leg2)];
    q.last = RoundToTick(a.last - b.last, in.tick);
    q.bid = RoundToTick(a.bid - b.ask, in.tick);
    q.ask = RoundToTick(a.ask - b.bid, in.tick);
    q.bidVolume = std::min(a.bidVolume, b.askVolume);
    q.askVolume = std::min(a.askVolume, b.bidVolume);
    if (a.open != 0 && b.open != 0) {
        if (q.open == 0) q.open = q.high = q.low = q.last;
        q.high = std::max(q.high, q.last);
        q.low = std::min(q.low, q.last);
    }
    q.time = time;
}

int Market::LevelVolume(int index, bool asks, double price) const {
    const std::size_t i = static_cast<std::size_t>(index);
    const auto ticks = static_cast<std::uint64_t>(std::llround(price / universe_.At(index).tick));
    const auto step = static_cast<std::uint64_t>(quotes_[i].step);
    const std::uint64_t h = SplitMix(depthSeeds_[i] ^ SplitMix(step * 2 + (asks ? 1 : 0)) ^ SplitMix(~ticks));
    return 1 + static_cast<int>(h % 200);
}

int Market::Depth(int index, bool buyer, double limit, int enough) const {
    const Instrument& in = universe_.At(index);
    const Quote& q = quotes_[static_cast<std::size_t>(index)];
    // Outward from the touch: up the asks for a buyer, down the bids for a seller.
    const double direction = buyer ? 1 : -1;
    const double end = buyer ? std::min(limit, q.upper) : std::max(limit, q.lower);
    double price = buyer ? q.ask : q.bid;
    int lots = buyer ? q.askVolume : q.bidVolume;
    if (lots <= 0) return 0;
    int total = 0;
    while ((price - end) * direction <= 1e-9) {
        total += lots;
        if (total >= enough) break;
        price = RoundToTick(price + direction * in.tick, in.tick);
        lots = LevelVolume(index, buyer, price);
    }
    return std::min(total, enough);
}

void Market::Consume(int index, bool buyer, int volume) {
    changed_ = true;
    const Instrument& in = universe_.At(index);
    Quote& q = quotes_[static_cast<std::size_t>(index)];
    double& touch = buyer ? q.ask : q.bid;
    int& lots = buyer ? q.askVolume : q.bidVolume;
    const double direction = buyer ? 1 : -1;
    const double end = buyer ? q.upper : q.lower;
    while (volume > 0 && lots > 0) {
        const int taken = std::min(volume, lots);
        lots -= taken;
        volume -= taken;
        // Taken out: the next level becomes the touch, none past the day's limit.
        if (lots == 0 && (end - touch) * direction > 1e-9) {
            touch = RoundToTick(touch + direction * in.tick, in.tick);
            lots = LevelVolume(index, buyer, touch);
        }
    }
}

void Market::AddTrade(int index, int volume, double price, int openInterestChange) {
    changed_ = true;
    const Instrument& in = universe_.At(index);
    Quote& q = quotes_[static_cast<std::size_t>(index)];
    q.volume += volume;
    q.turnover += volume * price * in.multiple;
    q.openInterest = std::max(0.0, q.openInterest + openInterestChange);
    q.last = price;
    if (q.open == 0) q.open = q.high = q.low = price;
    q.high = std::max(q.high, price);
    q.low = std::min(q.low, price);
}

void Market::Fill(int index, TradeApi::CThostFtdcDepthMarketDataField& out) const {
    const Instrument& in = universe_.At(index);
    const Quote& q = quotes_[static_cast<std::size_t>(index)];
    std::memset(&out, 0, sizeof out);
    Copy(out.TradingDay, sizeof out.TradingDay, tradingDay_);
    Copy(out.ActionDay, sizeof out.ActionDay, DateText(q.time));
    Copy(out.InstrumentID, sizeof out.InstrumentID, in.id);
    Copy(out.ExchangeID, sizeof out.ExchangeID, in.exchange);
    Copy(out.ExchangeInstID, sizeof out.ExchangeInstID, in.id);
    Copy(out.UpdateTime, sizeof out.UpdateTime, TimeText(q.time));
    out.UpdateMillisec = ToChina(q.time).millisecond;
    out.LastPrice = q.last;
    out.PreSettlementPrice = q.preSettlement;
    out.PreClosePrice = q.preClose;
    out.PreOpenInterest = q.preOpenInterest;
    out.OpenPrice = q.open;
    out.HighestPrice = q.high;
    out.LowestPrice = q.low;
    out.Volume = static_cast<int>(std::min<std::int64_t>(q.volume, 2000000000));
    out.Turnover = q.turnover;
    out.OpenInterest = q.openInterest;
    out.UpperLimitPrice = q.upper;
    out.LowerLimitPrice = q.lower;
    out.BidPrice1 = q.bid;
    out.BidVolume1 = q.bidVolume;
    out.AskPrice1 = q.ask;
    out.AskVolume1 = q.askVolume;
    out.AveragePrice = q.volume > 0 ? q.turnover / static_cast<double>(q.volume) : 0;
    // No close or settlement price during the day (0: no value).
    out.ClosePrice = out.SettlementPrice = out.PreDelta = out.CurrDelta = 0;
}

std::unordered_map<std::string, double> Market::SettlementPrices() const {
    std::unordered_map<std::string, double> out;
    for (const Instrument& in : universe_.All()) out[in.id] = quotes_[static_cast<std::size_t>(in.index)].last;
    return out;
}

}  // namespace Sim
