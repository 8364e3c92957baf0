// Order preparation: prices and volumes of order descriptors, the volumes an order
// could close and open, the split of an automatic-offset order, the selection of working
// orders for cancels, and instrument ids typed by the user.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/DataCenter.h"
#include "core/KeyOrder.h"
#include "core/CoreLog.h"
#include "settings/Config.h"

using namespace VxDataType;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::function<bool()>& AltKeyTest() {
    static std::function<bool()> test;
    return test;
}

bool AltKeyDown() { return AltKeyTest() && AltKeyTest()(); }

// The smaller of two volumes; on a tie the second.
const CVxTypeVolume& Smaller(const CVxTypeVolume& a, const CVxTypeVolume& b) { return a.value < b.value ? a : b; }

CVxTypeVolume Sum(const CVxTypeVolume& a, const CVxTypeVolume& b) {
    return CVxTypeVolume(a.value + b.value, a.decimals, a.grouping);
}

}  // namespace

void CVxDataCenter::SetAltKeyTest(std::function<bool()> test) { AltKeyTest() = std::move(test); }

// ---- Prices.

bool CVxDataCenter::ResolvePriceDescriptor(Descriptor& descriptor, const InstrumentID& id, CVxEnumDirection direction) {
    using Kind = Descriptor::DescType;
    if (descriptor.kind == Kind::Limit) return descriptor.price.IsValid();
    static const Quote noQuote;
    const Quote* stored = GetQuote(id);
    const Quote& quote = stored ? *stored : noQuote;
    const int kind = descriptor.kind.code;
    CVxTypePrice price;
    if (kind == Kind::Ask1 || (kind == Kind::Opposite && direction == CVxEnumDirection::Buy)) {
        price = quote.GetAskPrice();
    } else if (kind == Kind::Bid1 || (kind == Kind::Opposite && direction == CVxEnumDirection::Sell)) {
        price = quote.GetBidPrice();
    } else if (kind == Kind::Last) {
        price = quote.LastPrice;
    } else {
        return false;
    }
    // No price known (no quote, nothing traded): nothing to order at.
    if (!price.IsValid()) return false;

    const int ticks = descriptor.adjustment.value;
    if (ticks != 0 && quote.Instrument) {
        const double step = ticks * quote.Instrument->PriceTick.value;
        price.value += direction == CVxEnumDirection::Buy ? step : -step;
        // Kept within the day's limits, where they are known.
        if (quote.LowerLimitPrice.IsValid() && price.value < quote.LowerLimitPrice.value) {
            price.value = quote.LowerLimitPrice.value;
        } else if (quote.UpperLimitPrice.IsValid() && price.value > quote.UpperLimitPrice.value) {
            price.value = quote.UpperLimitPrice.value;
        }
    }
    descriptor.price = price;
    descriptor.fixed = true;
    return true;
}

bool CVxDataCenter::PrepareOrderPrice(CVxEnumOrderPriceType& priceType, CVxEnumOrderTimeConditionType& timeCondition,
                                      const InstrumentID& id, CVxEnumDirection direction, Descriptor& descriptor) {
    if (descriptor.kind != Descriptor::DescType::Market) {
        priceType = CVxEnumOrderPriceType::LimitPrice;
        timeCondition = CVxEnumOrderTimeConditionType::Today;
        return ResolvePriceDescriptor(descriptor, id, direction);
    }
    const Instrument* instrument = FindInstrument(id);
    const Quote* quote = GetQuote(id);
    if (SendsMarketAsLimit(instrument, quote)) {
        // No market orders on this exchange: a limit order at the day's limit price.
        priceType = CVxEnumOrderPriceType::LimitPrice;
        timeCondition = CVxEnumOrderTimeConditionType::Today;
        descriptor.price = direction != CVxEnumDirection::Sell ? quote->UpperLimitPrice : quote->LowerLimitPrice;
        descriptor.fixed = true;
        return descriptor.price.IsValid();
    }
    priceType = CVxEnumOrderPriceType::AnyPrice;
    timeCondition = CVxEnumOrderTimeConditionType::Immediate;
    descriptor.price.value = 0;
    descriptor.fixed = true;
    return true;
}

// ---- Volumes.

bool CVxDataCenter::ResolveVolumeDescriptor(CVxDescriptorVolume& descriptor, const InstrumentID& id) {
    if (descriptor.kind == CVxDescriptorVolume::DescType::Given) return true;
    if (descriptor.kind != CVxDescriptorVolume::DescType::Preset) return false;
    CVxTypeVolume volume = LookupDefaultVolume(id);
    if (volume.value < 1e-10) volume.value = 1;
    descriptor.volume = MultiplyVolume(CConfig::GetInstance().m_DefaultVolumeMultiple.value, volume);
    descriptor.fixed = true;
    return true;
}

CVxTypeVolume CVxDataCenter::LookupDefaultVolume(const InstrumentID& id) const {
    const CVxTypeVolume one(1.0);
    const Instrument* instrument = FindInstrument(id);
    if (!instrument) return one;
    const bool combination = instrument->ProductClass == CVxEnumProductClass::Combination;
    const std::string idShown = id.ToString();
    const std::string productShown = instrument->ProductID.ToString();
    const CVxTypeVolume* byProduct = nullptr;
    for (const CVxStructInstrumentConfig& entry : CConfig::GetInstance().m_ProductConfig) {
        // An entry without a default volume says nothing.
        if (!entry.DefaultVolume.IsValid()) continue;
        const std::string_view name = entry.InstrumentID.View();
        if (EqualNoCase(name, id.View()) || (combination && EqualNoCase(name, idShown))) return entry.DefaultVolume;
        if (EqualNoCase(name, instrument->ProductID.View()) || (combination && EqualNoCase(name, productShown))) {
            byProduct = &entry.DefaultVolume;
        }
    }
    return byProduct ? *byProduct : one;
}

CVxEnumOffsetFlag CVxDataCenter::ExchangeOffset(const Instrument& instrument, CVxEnumOffsetFlag offset) const {
    const bool keepsDays = instrument.ExchangeID == CVxEnumExchangeType::SHFE;
    if (!keepsDays && (offset == CVxEnumOffsetFlag::CloseToday || offset == CVxEnumOffsetFlag::CloseYesterday)) {
        return CVxEnumOffsetFlag::Close;
    }
    return offset;
}

bool CVxDataCenter::GetOrderableVolumes(const InstrumentID& id, CVxEnumDirection direction, int mode, bool useTotals,
                                        CVxEnumHedgeFlag hedge, const CVxTypePrice& price, CVxTypeVolume& closeToday,
                                        CVxTypeVolume& close, CVxTypeVolume& open) {
    closeToday = CVxTypeVolume(0.0);
    close = CVxTypeVolume(0.0);
    open = CVxTypeVolume(0.0);
    const Instrument* instrument = FindInstrument(id);
    if (!instrument) return false;
    if (mode != CVxEnumOffsetFlag::Auto) mode = ExchangeOffset(*instrument, CVxEnumOffsetFlag(mode)).code;
    // The position this order would close.
    if (const Position* position =
            FindPosition(Position::Key(id, direction.Opposite(), hedge, instrument->ExchangeID))) {
        if (mode == CVxEnumOffsetFlag::CloseToday || mode == CVxEnumOffsetFlag::Auto) {
            closeToday = useTotals ? position->ClosableToday : position->GetCloseTodayAvailable();
        }
        if (mode == CVxEnumOffsetFlag::Close || mode == CVxEnumOffsetFlag::Auto) {
            close = useTotals ? position->ClosableOlder : position->GetCloseAvailable();
        }
    }
    if (mode != CVxEnumOffsetFlag::Open && mode != CVxEnumOffsetFlag::Auto) return true;

    MarginRate rate;
    if (!FindMarginRate(rate, id, hedge)) return false;
    const Quote* quote = GetQuote(id);
    double at;
    if (price.IsValid() && !price.IsZero()) {
        at = price.value;
        if (quote && quote->UpperLimitPrice.IsValid() && at > quote->UpperLimitPrice.value) {
            at = quote->UpperLimitPrice.value;
        } else if (quote && quote->LowerLimitPrice.IsValid() && at < quote->LowerLimitPrice.value) {
            at = quote->LowerLimitPrice.value;
        }
    } else if (quote && quote->LastPrice.IsValid()) {
        at = quote->LastPrice.value;
    } else {
        return false;  // no price to reckon the margin at
    }
    const bool buy = direction == CVxEnumDirection::Buy;
    const double byMoney = buy ? rate.LongMarginRatioByMoney.value : rate.ShortMarginRatioByMoney.value;
    const double byVolume = buy ? rate.LongMarginRatioByVolume.value : rate.ShortMarginRatioByVolume.value;
    double perContract = at * instrument->VolumeMultiple.value * byMoney + byVolume;
    // No margin per contract (no ratios, or unset ones): no answer.
    if (!IsValidNumber(perContract) || !(perContract > 1e-10)) return false;
    // The broker takes an open only when the money holds its commission too.
    CVxStructCommissionRate commission;
    if (FindCommissionRate(commission, id)) {
        const double fee = at * instrument->VolumeMultiple.value * commission.OpenRatioByMoney.value +
                           commission.OpenRatioByVolume.value;
        if (IsValidNumber(fee) && fee > 0) perContract += fee;
    }
    double count = std::floor(GetAccount().GetAvailable().value / perContract + 1e-10);
    if (!IsValidNumber(count)) return false;
    // And no more than the exchange takes in one limit order.
    open = CVxTypeVolume(std::min(count, MostLotsInOneOrder(*instrument, false)));
    return true;
}

bool CVxDataCenter::SendsMarketAsLimit(const Instrument* instrument, const Quote* quote) const {
    return instrument && !instrument->NotSHFE && CConfig::GetInstance().m_SimMarketPrice && quote;
}

double CVxDataCenter::MostLotsInOneOrder(const Instrument& instrument, bool market) {
    const bool atMarket = market && !SendsMarketAsLimit(&instrument, GetQuote(instrument.InstrumentID));
    const double most = atMarket ? instrument.MaxMarketOrderVolume.value : instrument.MaxLimitOrderVolume.value;
    return IsValidNumber(most) && most >= 1 ? most : std::numeric_limits<double>::infinity();
}

bool CVxDataCenter::GetMaxOrderVolume(const InstrumentID& id, CVxEnumDirection direction, int mode,
                                      CVxEnumHedgeFlag hedge, const CVxTypePrice& price, bool market,
                                      CVxTypeVolume& volume) {
    const CConfig& config = CConfig::GetInstance();
    const bool useTotals = config.m_DefualtCloseVolumeSelect == 0 ||
                           (config.m_DefualtCloseVolumeSelect == 1 && config.m_bAltSwitchAutoClose && AltKeyDown());
    CVxTypeVolume closeToday, close, open;
    const bool result = GetOrderableVolumes(id, direction, mode, useTotals, hedge, price, closeToday, close, open);
    if (result) {
        // Each order the panel would send (close today, close, open) no larger than the
        // exchange takes in one.
        const double most = MostLotsInOneOrder(*FindInstrument(id), market);
        double total = 0;
        for (const CVxTypeVolume* part : {&closeToday, &close, &open}) total += std::min(part->value, most);
        volume = CVxTypeVolume(total, closeToday.decimals, closeToday.grouping);
        if (volume.value < 0) volume.value = 0;
    }
    return result;
}

bool CVxDataCenter::SplitAutoOffset(const Instrument& instrument, CVxEnumDirection direction, CVxEnumHedgeFlag hedge,
                                    const CVxTypePrice& price, const CVxDescriptorVolume& descriptor,
                                    CVxTypeVolume& closeToday, CVxTypeVolume& close, CVxTypeVolume& open,
                                    bool& cancelFirst) {
    const CConfig& config = CConfig::GetInstance();
    const CVxTypeVolume& volume = descriptor.volume;
    const bool combination = instrument.ProductClass == CVxEnumProductClass::Combination;

    // Closable volumes: with working close orders deducted, and in total.
    CVxTypeVolume availableToday, available, totalToday, total;
    if (!combination) {
        CVxTypeVolume unused;
        GetOrderableVolumes(instrument.InstrumentID, direction, CVxEnumOffsetFlag::Auto, false, hedge, price,
                            availableToday, available, unused);
        GetOrderableVolumes(instrument.InstrumentID, direction, CVxEnumOffsetFlag::Auto, true, hedge, price,
                            totalToday, total, unused);
    } else {
        // As much as both legs can close: the first leg in the order's direction, the
        // second in the opposite one.
        auto legSum = [&](const InstrumentID& leg, CVxEnumDirection legDirection, bool totals) {
            CVxTypeVolume today, older, unused;
            GetOrderableVolumes(leg, legDirection, CVxEnumOffsetFlag::Auto, totals, hedge, price, today, older, unused);
            return Sum(today, older);
        };
        for (bool totals : {false, true}) {
            const CVxTypeVolume leg1 = legSum(instrument.Leg1InstrumentID, direction, totals);
            const CVxTypeVolume leg2 = legSum(instrument.Leg2InstrumentID, direction.Opposite(), totals);
            (totals ? total : available) = Smaller(leg1, leg2);
            (totals ? totalToday : availableToday) = CVxTypeVolume(0.0);
        }
    }

    if (IsZeroNumber(totalToday.value + total.value)) {
        closeToday = CVxTypeVolume(0.0);
        close = CVxTypeVolume(0.0);
        open = volume;
        cancelFirst = config.m_bCancelBeforeInsert;
        return true;
    }

    cancelFirst = false;
    int choice = config.m_DefualtCloseVolumeSelect;
    if (choice == 1 && config.m_bAltSwitchAutoClose && AltKeyDown()) choice = 0;
    CVxTypeVolume today = availableToday, older = available;
    if (config.m_bCancelBeforeInsert || choice == 0 ||
        (choice == 1 && IsZeroNumber(availableToday.value + available.value))) {
        // What becomes closable once the working close orders are cancelled.
        cancelFirst = true;
        if (!combination) {
            today = totalToday;
            older = total;
            if (const Position* position = FindPosition(
                    Position::Key(instrument.InstrumentID, direction.Opposite(), hedge, instrument.ExchangeID))) {
                older.value -= position->CombineFrozen.value;
            }
        } else {
            today = CVxTypeVolume(0.0);
            older = available;
            for (const Order* order : InstrumentOrders(instrument.InstrumentID)) {
                if (order->IsCancelable() && order->Offset != CVxEnumOffsetFlag::Open &&
                    order->Direction == direction && order->HedgeFlag == hedge) {
                    older.value += order->VolumeTotal.value;
                }
            }
        }
    }

    if (choice == 0 && descriptor.kind == CVxDescriptorVolume::DescType::Preset) {
        closeToday = today;
        close = older;
        open = CVxTypeVolume(0.0);
    } else if (choice == 0 || choice == 1 || choice == 2) {
        closeToday = Smaller(volume, today);
        const CVxTypeVolume rest(volume.value - closeToday.value, volume.decimals, volume.grouping);
        close = Smaller(rest, older);
        open = CVxTypeVolume(0.0);
        if (choice == 2) open = CVxTypeVolume(volume.value - closeToday.value - close.value, volume.decimals);
    }
    return true;
}

// ---- Orders and instruments.

bool CVxDataCenter::SelectOrders(const CVxDescriptorOrderAlive& descriptor, std::set<Order*>& orders) {
    using Kind = CVxDescriptorOrderAlive::DescType;
    orders.clear();
    const int kind = descriptor.kind.code;
    if (kind == Kind::GivenOrders) {
        orders = descriptor.orders;
        return true;
    }
    if (kind == Kind::GivenIds) {
        for (const CVxOrderUniqueID& id : descriptor.ids) {
            Order* order = FindOrder(id);
            if (order && order->IsCancelable()) orders.insert(order);
        }
        return true;
    }
    Order* chosen = nullptr;
    for (auto& [id, stored] : MutableOrders()) {
        Order* order = &stored;
        if (!order->IsCancelable() || order->OrderKind != CVxEnumOrderKind::Ordinary) continue;
        const bool sameInstrument = order->InstrumentID == descriptor.instrument;
        const bool sameDirection = order->Direction == descriptor.direction;
        switch (kind) {
            case Kind::Earliest:
            case Kind::Latest:
                if (order->CancelLock) break;
                if (!chosen || (kind == Kind::Earliest ? order->OrderSeqID.value < chosen->OrderSeqID.value
                                                       : order->OrderSeqID.value > chosen->OrderSeqID.value)) {
                    chosen = order;
                }
                break;
            case Kind::All:
                if (!order->CancelLock) orders.insert(order);
                break;
            case Kind::Instrument:
                if (!order->CancelLock && sameInstrument) orders.insert(order);
                break;
            case Kind::Direction:
                if (!order->CancelLock && sameDirection) orders.insert(order);
                break;
            case Kind::InstrumentAndDirection:
                if (!order->CancelLock && sameInstrument && sameDirection) orders.insert(order);
                break;
            case Kind::InstrumentDirectionClosing:
                if (sameInstrument && sameDirection && order->Offset != CVxEnumOffsetFlag::Open) orders.insert(order);
                break;
            default:
                break;
        }
    }
    if (chosen) orders.insert(chosen);
    return true;
}

bool CVxDataCenter::NormalizeInstrumentID(InstrumentID& text) const {
    if (text.IsEmpty()) return false;
    const std::string_view typed = text.View();
    for (const auto& [id, instrument] : Instruments()) {
        const bool combination = instrument.ProductClass == CVxEnumProductClass::Combination && typed.size() > 2;
        if (EqualNoCase(typed, id.View()) || (combination && EqualNoCase(typed, id.ToString()))) {
            text = id;
            return true;
        }
        if (EqualNoCase(typed, instrument.ProductID.View()) ||
            (combination && EqualNoCase(typed, instrument.ProductID.ToString()))) {
            text = instrument.ProductID;
            return true;
        }
    }
    return false;
}

bool CVxDataCenter::FindVolumeMultiple(const InstrumentID& text, CVxTypeMultiple& multiple) const {
    const Instrument* instrument = FindInstrument(text);
    if (!instrument) {
        // An instrument no longer listed: the next listed one of its product.
        auto next = Instruments().lower_bound(text);
        if (next != Instruments().end() && !next->second.ProductID.IsEmpty() &&
            text.View().substr(0, next->second.ProductID.View().size()) == next->second.ProductID.View()) {
            instrument = &next->second;
        }
    }
    if (!instrument) {
        multiple = CVxTypeMultiple(0.0);
        CoreLog(VxLog::LevelWarning, "未知合约 " + text.ToString() + " 的合约乘数");
        return false;
    }
    multiple = instrument->VolumeMultiple;
    return true;
}
