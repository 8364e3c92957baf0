// Derived values of instruments and quotes, rate lookup, combination legs and the bank
// balance text.
#include "datatype/VxMarket.h"

#include <algorithm>
#include <cmath>

namespace VxDataType {

int PriceDecimalsOfTick(double tick) {
    if (!(tick >= 0.0001)) return 4;
    if (!IsValidNumber(tick)) return 0;
    double scaled = tick;
    for (int decimals = 0; decimals < 4; ++decimals, scaled *= 10) {
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * (scaled < 1 ? 1 : scaled)) return decimals;
    }
    return 4;
}

std::string PriceDecimalsRefusal(const CVxStructInstrument& instrument) {
    const std::string tick = " (最小变动价位 " + instrument.PriceTick.ToString() + ")";
    return instrument.PriceDecimals == 0 ? "价格不能有小数" + tick
                                         : "价格最多" + std::to_string(instrument.PriceDecimals) + "位小数" + tick;
}

std::string PriceTickRefusal(const CVxStructInstrument& instrument, double price) {
    const double tick = instrument.PriceTick.value;
    if (!IsValidNumber(tick) || !(tick > 1e-10) || !IsValidNumber(price)) return std::string();
    const double ticks = price / tick;
    if (std::fabs(ticks - std::round(ticks)) < 1e-6) return std::string();
    // More decimals than the tick has: said as the price field says it while it is typed.
    const double scale = std::pow(10.0, instrument.PriceDecimals);
    if (std::fabs(price * scale - std::round(price * scale)) > 1e-6 * std::max(1.0, std::fabs(price * scale)))
        return PriceDecimalsRefusal(instrument);
    return "价格不是最小变动价位的整数倍 (最小变动价位 " + instrument.PriceTick.ToString() + ")";
}

void CVxStructInstrument::Normalize() {
    NotSHFE = ExchangeID != CVxEnumExchangeType::SHFE;
    PriceDecimals = PriceDecimalsOfTick(PriceTick.value);
    PriceTick.decimals = PriceDecimals;
    if (!(VolumeMultiple.value > 0) || !VolumeMultiple.IsValid()) VolumeMultiple.value = 1.0;
}

void CVxStructInstrument::GetMarginRate(CVxStructMarginRate& rate) const {
    if (!MarginRates) return;
    auto it = MarginRates->find(CVxStructMarginRate::Key(InstrumentID, CVxEnumHedgeFlag::Speculation));
    bool found = it != MarginRates->end();
    if (found) rate = it->second;
    MarginRateMissing = !(found && it->second.IsValid);
}

void CVxStructInstrument::GetCommissionRate(CVxStructCommissionRate& rate) const {
    if (!CommissionRates) return;
    auto it = CommissionRates->find(InstrumentID);
    bool found = it != CommissionRates->end();
    if (found) rate = it->second;
    CommissionRateMissing = !(found && it->second.IsValid);
}

bool ParseCombinationLegs(const CVxStructInstrument& instrument, CVxTypeInstrumentID& leg1, CVxTypeInstrumentID& leg2) {
    if (instrument.ProductClass != CVxEnumProductClass::Combination) return false;
    std::string_view id = instrument.InstrumentID.View();
    std::size_t blank = id.find(' ');
    std::size_t amp = id.find('&');
    if (blank == std::string_view::npos || blank == 0 || amp == std::string_view::npos || amp < blank) return false;
    leg1.Assign(id.substr(blank + 1, amp - blank - 1));
    leg2.Assign(id.substr(amp + 1));
    return true;
}

CVxTypePrice CVxStructQuote::GetChange() const {
    CVxTypePrice change(kNoValue, LastPrice.decimals, LastPrice.grouping);
    if (LastPrice.IsValid() && PreSettlementPrice.IsValid()) change.value = LastPrice.value - PreSettlementPrice.value;
    return change;
}

CVxTypePercent CVxStructQuote::GetChangeRatio() const {
    CVxTypePercent ratio(kNoValue, 2, false);
    if (LastPrice.IsValid() && PreSettlementPrice.IsValid() && PreSettlementPrice.value > 0)
        ratio.value = LastPrice.value / PreSettlementPrice.value - 1;
    return ratio;
}

CVxTypeVolume CVxStructQuote::GetOpenInterestChange() const {
    if (OpenInterest.IsValid() && PreOpenInterest.IsValid())
        return CVxTypeVolume(OpenInterest.value - PreOpenInterest.value, OpenInterest.decimals, OpenInterest.grouping);
    return CVxTypeVolume(kNoValue, 0);
}

CVxTypeInstrumentName CVxStructQuote::GetInstrumentName() const {
    if (!Instrument) return CVxTypeInstrumentName();
    const std::string mark = GetExpiredMark();
    if (mark.empty()) return Instrument->InstrumentName;
    return CVxTypeInstrumentName(Instrument->InstrumentName.ToString() + mark);
}

std::string CVxStructQuote::GetExpiredMark() const {
    return Instrument && Instrument->IsExpired() ? "(已到期)" : std::string();
}

CVxTypePrice CVxStructQuote::GetAveragePrice() const {
    CVxTypePrice average = PreSettlementPrice;
    if (!Instrument || !Volume.IsValid() || Volume.IsZero() || !Turnover.IsValid()) return average;
    average.value = Turnover.value / Volume.value;
    double multiple = Instrument->VolumeMultiple.value;
    if (Instrument->ExchangeID != CVxEnumExchangeType::CZCE && multiple > 0) average.value /= multiple;
    return average;
}

namespace {

// The best price of one side, or its fall-back when the side is empty.
CVxTypePrice SidePrice(const CVxStructQuote& quote, const CVxTypePrice& best, const CVxTypeVolume& volume,
                       const CVxTypePrice& limit) {
    if (best.IsValid() && !(best.IsZero() && volume.IsZero())) return best;
    // Nothing traded today yet (an unset volume counts as nothing).
    bool noTrade = !quote.Volume.IsValid() || quote.Volume.IsZero();
    return noTrade ? quote.PreSettlementPrice : limit;
}

}  // namespace

CVxTypePrice CVxStructQuote::GetAskPrice() const { return SidePrice(*this, AskPrice1, AskVolume1, UpperLimitPrice); }

CVxTypePrice CVxStructQuote::GetBidPrice() const { return SidePrice(*this, BidPrice1, BidVolume1, LowerLimitPrice); }

std::string CVxStructBankAccount::ToText() const {
    // Right-aligned in 15 places, as printf's "%15s" does.
    auto field = [](std::string value) {
        if (value.size() < 15) value.insert(0, 15 - value.size(), ' ');
        return value;
    };
    return "\r\n银行账号：          \t" + field(BankAccount.ToString()) + "\r\n银行可用余额：      \t" +
           field(UseAmount.ToString()) + "\r\n银行可取余额：        \t" + field(FetchAmount.ToString()) +
           "\r\n币种：      \t" + field(CurrencyID.ToString()) + "\r\n ";
}

}  // namespace VxDataType
