// The margin, commission, frozen-amount and profit formulas of the algorithms.
#include <algorithm>

#include "core/Algorithm.h"
#include "core/Amount.h"
#include "core/CoreStorage.h"

using namespace VxDataType;

namespace {

bool IsZero(double value) { return value > -1e-10 && value < 1e-10; }

// A usable, non-zero price.
bool IsPriced(const CVxTypePrice& price) { return price.IsValid() && !price.IsZero(); }

bool IsWorking(const CVxStructOrder& order) {
    return order.OrderStatus == CVxEnumOrderStatus::PartTraded || order.OrderStatus == CVxEnumOrderStatus::NoTrade;
}

// ratio by volume × volume + volume × multiple × price × ratio by money; the price is
// needed only when the ratio by money is not zero.
bool RatioFormula(CVxTypeMoney& out, double byMoney, double byVolume, const CVxTypePrice& price,
                  const CVxTypeVolume& volume, const CVxTypeMultiple& multiple) {
    out = CVxTypeMoney(0.0);
    double value = byVolume * volume.value;
    if (!IsZero(byMoney)) {
        if (!price.IsValid()) return false;
        value += volume.value * multiple.value * price.value * byMoney;
    }
    if (!IsValidNumber(value)) return false;
    out = CVxTypeMoney(value);
    return true;
}

// volume × multiple × (last − reference), the other way round for a short; both prices
// must be usable.
bool ProfitFormula(CVxTypeMoney& out, CVxEnumDirection direction, const CVxTypeVolume& volume,
                   const CVxStructInstrument* instrument, const CVxTypePrice& last, const CVxTypePrice& reference) {
    out = CVxTypeMoney(0.0);
    if (!instrument || !IsPriced(last) || !IsPriced(reference)) return false;
    const double difference =
        direction == CVxEnumDirection::Buy ? last.value - reference.value : reference.value - last.value;
    const double value = volume.value * instrument->VolumeMultiple.value * difference;
    if (!IsValidNumber(value)) return false;
    out = CVxTypeMoney(value);
    return true;
}

}  // namespace

const CVxStructInstrument* CAlgorithm::InstrumentOf(const CVxTypeInstrumentID& id,
                                                    const CVxStructInstrument* linked) const {
    return linked ? linked : m_Storage.FindInstrument(id);
}

const CVxStructQuote* CAlgorithm::QuoteOf(const CVxTypeInstrumentID& id, const CVxStructQuote* linked) const {
    return linked ? linked : m_Storage.GetQuote(id);
}

bool CAlgorithm::CalcMargin(Money& out, CVxEnumDirection direction, const Price& price, const CVxTypeVolume& volume,
                            const CVxTypeMultiple& multiple, const CVxStructMarginRate& rate) {
    if (direction == CVxEnumDirection::Buy) {
        return RatioFormula(out, rate.LongMarginRatioByMoney, rate.LongMarginRatioByVolume, price, volume, multiple);
    }
    if (direction == CVxEnumDirection::Sell) {
        return RatioFormula(out, rate.ShortMarginRatioByMoney, rate.ShortMarginRatioByVolume, price, volume,
                            multiple);
    }
    out = Money(0.0);
    return false;
}

bool CAlgorithm::CalcCommission(Money& out, CVxEnumOffsetFlag offset, const Price& price,
                                const CVxTypeVolume& volume, const CVxTypeMultiple& multiple,
                                const CVxStructCommissionRate& rate) {
    switch (offset.code) {
        case CVxEnumOffsetFlag::Open:
            return RatioFormula(out, rate.OpenRatioByMoney, rate.OpenRatioByVolume, price, volume, multiple);
        case CVxEnumOffsetFlag::Close:
        case CVxEnumOffsetFlag::ForceClose:
        case CVxEnumOffsetFlag::CloseYesterday:
            return RatioFormula(out, rate.CloseRatioByMoney, rate.CloseRatioByVolume, price, volume, multiple);
        case CVxEnumOffsetFlag::CloseToday:
            return RatioFormula(out, rate.CloseTodayRatioByMoney, rate.CloseTodayRatioByVolume, price, volume,
                                multiple);
        default:
            out = Money(0.0);
            return false;
    }
}

CAlgorithm::Price CAlgorithm::MarginPrice(const Detail& detail) const {
    if (detail.PositionDate != CVxEnumPositionDate::Today) return detail.PreSettlementPrice;
    const CVxStructQuote* quote = QuoteOf(detail.InstrumentID, detail.Quote);
    switch (m_Storage.GetMarginAlgorithm().code) {
        case CVxEnumMarginAlgorithm::PreSettlement:
            return detail.PreSettlementPrice;
        case CVxEnumMarginAlgorithm::OpenPrice:
            return detail.OpenPrice;
        case CVxEnumMarginAlgorithm::LastPrice:
            if (quote && IsPriced(quote->LastPrice)) return quote->LastPrice;
            return detail.PreSettlementPrice;
        case CVxEnumMarginAlgorithm::AverageLast:
            if (quote) {
                const Price average = quote->GetAveragePrice();
                if (IsPriced(average)) return average;
            }
            return detail.PreSettlementPrice;
        case CVxEnumMarginAlgorithm::LastThenSettlement:
            if (!quote) return Price();
            return quote->SettlementPrice.IsValid() ? quote->SettlementPrice : quote->LastPrice;
        default:
            return Price();
    }
}

CAlgorithm::Price CAlgorithm::FrozenPrice(const Order& order) const {
    const CVxStructQuote* quote = QuoteOf(order.InstrumentID, order.Quote);
    if (order.Price.kind != CVxDescriptorPrice::DescType::Market) {
        Price price = order.Price.price;
        // A sell that opens is margined at no less than the best bid (or, without one,
        // the previous settlement).
        if (quote && order.Direction == CVxEnumDirection::Sell && order.Offset == CVxEnumOffsetFlag::Open) {
            const Price& floor = quote->BidPrice1.IsValid() ? quote->BidPrice1 : quote->PreSettlementPrice;
            if (floor.IsValid()) price.value = std::max(price.value, floor.value);
        }
        return price;
    }
    if (!quote) return Price();
    if (order.Direction == CVxEnumDirection::Buy && quote->UpperLimitPrice.IsValid()) return quote->UpperLimitPrice;
    if (order.Direction == CVxEnumDirection::Sell && quote->LowerLimitPrice.IsValid()) return quote->LowerLimitPrice;
    return quote->PreSettlementPrice;
}

bool CAlgorithm::CalcFrozenMargin(const Order&, Money&, double&) { return false; }

bool CAlgorithm::CalcFrozenCommission(const Order&, Money&, double&) { return false; }

bool CAlgorithmFuture::CalcFrozenMargin(const Order& order, Money& out, double& delta) {
    const double previous = Amount(order.FrozenMargin);
    bool computed = true;
    out = Money(0.0);
    if (IsWorking(order) && order.Offset == CVxEnumOffsetFlag::Open) {
        CVxStructMarginRate rate;
        const CVxStructInstrument* instrument = InstrumentOf(order.InstrumentID, order.Instrument);
        computed = m_Storage.FindMarginRate(rate, order.InstrumentID, order.HedgeFlag) && instrument &&
                   CalcMargin(out, order.Direction, FrozenPrice(order), order.VolumeTotal,
                              instrument->VolumeMultiple, rate);
    }
    delta += out.value - previous;
    return computed;
}

bool CAlgorithmFuture::CalcFrozenCommission(const Order& order, Money& out, double& delta) {
    const double previous = Amount(order.FrozenCommission);
    bool computed = true;
    out = Money(0.0);
    if (IsWorking(order)) {
        CVxStructCommissionRate rate;
        const CVxStructInstrument* instrument = InstrumentOf(order.InstrumentID, order.Instrument);
        computed = m_Storage.FindCommissionRate(rate, order.InstrumentID) && instrument &&
                   CalcCommission(out, order.Offset, FrozenPrice(order), order.VolumeTotal,
                                  instrument->VolumeMultiple, rate);
    }
    delta += out.value - previous;
    return computed;
}

bool CAlgorithm::CalcDetailMargin(const Detail& detail, Money& out, double& delta) {
    const double previous = Amount(detail.Margin);
    out = Money(0.0);
    CVxStructMarginRate rate;
    const CVxStructInstrument* instrument = InstrumentOf(detail.InstrumentID, detail.Instrument);
    const bool computed = m_Storage.FindMarginRate(rate, detail.InstrumentID, detail.HedgeFlag) && instrument &&
                          CalcMargin(out, detail.Direction, MarginPrice(detail), detail.Volume,
                                     instrument->VolumeMultiple, rate);
    // Also when nothing could be computed: the margin then drops to 0.
    delta += out.value - previous;
    return computed;
}

bool CAlgorithm::CalcTradeCommission(const Trade& trade, Money& out, double& delta) {
    const double previous = Amount(trade.Commission);
    out = Money(0.0);
    CVxStructCommissionRate rate;
    const CVxStructInstrument* instrument = InstrumentOf(trade.InstrumentID, trade.Instrument);
    const bool computed = m_Storage.FindCommissionRate(rate, trade.InstrumentID) && instrument &&
                          CalcCommission(out, trade.Offset, trade.Price, trade.Volume, instrument->VolumeMultiple,
                                         rate);
    delta += out.value - previous;
    return computed;
}

// The profit operations move the delta also when they fail: the caller stores the 0, so
// the account must drop the old value with it.
bool CAlgorithm::CalcDetailPositionProfit(const Detail& detail, Money& out, double& delta) {
    const double previous = Amount(detail.PositionProfit);
    const bool computed = ProfitFormula(out, detail.Direction, detail.Volume,
                                        InstrumentOf(detail.InstrumentID, detail.Instrument), detail.LastPrice,
                                        detail.PositionPrice);
    delta += out.value - previous;
    return computed;
}

bool CAlgorithm::CalcDetailFloatProfit(const Detail& detail, Money& out, double& delta) {
    const double previous = Amount(detail.FloatProfit);
    const bool computed = ProfitFormula(out, detail.Direction, detail.Volume,
                                        InstrumentOf(detail.InstrumentID, detail.Instrument), detail.LastPrice,
                                        detail.OpenPrice);
    delta += out.value - previous;
    return computed;
}

bool CAlgorithm::CalcPositionProfit(const Position& position, Money& out, double& delta) {
    const double previous = Amount(position.PositionProfit);
    const bool computed = ProfitFormula(out, position.Direction, position.Position,
                                        InstrumentOf(position.InstrumentID, position.Instrument),
                                        position.LastPrice, position.PositionPrice);
    delta += out.value - previous;
    return computed;
}

bool CAlgorithm::CalcPositionFloatProfit(const Position& position, Money& out, double& delta) {
    const double previous = Amount(position.FloatProfit);
    const bool computed = ProfitFormula(out, position.Direction, position.Position,
                                        InstrumentOf(position.InstrumentID, position.Instrument),
                                        position.LastPrice, position.OpenPrice);
    delta += out.value - previous;
    return computed;
}
