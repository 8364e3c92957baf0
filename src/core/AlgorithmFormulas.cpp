// The margin, commission, frozen-amount and profit formulas of the algorithms.
#include <algorithm>

#include "core/Algorithm.h"
#include "core/AlgorithmValues.h"
#include "core/Amount.h"
#include "core/CoreStorage.h"

using namespace VxDataType;
using namespace AlgorithmValues;

namespace {

bool IsWorking(const CVxStructOrder& order) {
    return order.OrderStatus == CVxEnumOrderStatus::PartTraded || order.OrderStatus == CVxEnumOrderStatus::NoTrade;
}

// The commission of `volume` contracts at the ratios of the offset (open, close today,
// or close for any other close), before rounding; false for an automatic or unknown
// offset and as RatioValue.
bool CommissionValue(CVxEnumOffsetFlag offset, const CVxTypePrice& price, double volume, double multiple,
                     const CVxStructCommissionRate& rate, double& value) {
    switch (offset.code) {
        case CVxEnumOffsetFlag::Open:
            return RatioValue(rate.OpenRatioByMoney, rate.OpenRatioByVolume, price, volume, multiple, value);
        case CVxEnumOffsetFlag::Close:
        case CVxEnumOffsetFlag::ForceClose:
        case CVxEnumOffsetFlag::CloseYesterday:
            return RatioValue(rate.CloseRatioByMoney, rate.CloseRatioByVolume, price, volume, multiple, value);
        case CVxEnumOffsetFlag::CloseToday:
            return RatioValue(rate.CloseTodayRatioByMoney, rate.CloseTodayRatioByVolume, price, volume, multiple,
                              value);
        default:
            value = 0.0;
            return false;
    }
}

bool ProfitFormula(CVxTypeMoney& out, CVxEnumDirection direction, const CVxTypeVolume& volume,
                   const CVxStructInstrument* instrument, const CVxTypePrice& last, const CVxTypePrice& reference) {
    return ProfitInto(instrument && IsPriced(last), direction == CVxEnumDirection::Buy,
                      volume.value * MultipleOf(instrument), last.value, reference, out);
}

// ProfitChange for a detail valued on its own.
inline bool OwnDetailProfit(const CVxStructPositionDetail& detail, const CVxStructInstrument* instrument,
                            const CVxTypePrice& reference, const CVxTypeMoney& held, CVxTypeMoney& out,
                            double& delta) {
    return ProfitChange(instrument && IsPriced(detail.LastPrice), detail.Direction == CVxEnumDirection::Buy,
                        detail.Volume.value * MultipleOf(instrument), detail.LastPrice.value, reference, held, out,
                        delta);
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
    double value = 0.0;
    const bool computed = MarginValue(direction, price, volume.value, multiple.value, rate, value);
    return Result(out, computed, value);
}

bool CAlgorithm::CalcCommission(Money& out, CVxEnumOffsetFlag offset, const Price& price,
                                const CVxTypeVolume& volume, const CVxTypeMultiple& multiple,
                                const CVxStructCommissionRate& rate) {
    double value = 0.0;
    const bool computed = CommissionValue(offset, price, volume.value, multiple.value, rate, value);
    return Result(out, computed, WholeFen(value));
}

CAlgorithm::CMarginPriceRule CAlgorithm::MarginPriceRule(const CVxStructQuote* quote) const {
    CMarginPriceRule rule;
    switch (m_Storage.GetMarginAlgorithm().code) {
        case CVxEnumMarginAlgorithm::PreSettlement:
            rule.today = CMarginPriceRule::PreSettlement;
            break;
        case CVxEnumMarginAlgorithm::OpenPrice:
            rule.today = CMarginPriceRule::OpenPrice;
            break;
        case CVxEnumMarginAlgorithm::LastPrice:
            if (quote && IsPriced(quote->LastPrice)) {
                rule.quoted = quote->LastPrice;
            } else {
                rule.today = CMarginPriceRule::PreSettlement;
            }
            break;
        case CVxEnumMarginAlgorithm::AverageLast:
            if (quote) rule.quoted = quote->GetAveragePrice();
            if (!quote || !IsPriced(rule.quoted)) rule.today = CMarginPriceRule::PreSettlement;
            break;
        case CVxEnumMarginAlgorithm::LastThenSettlement:
            if (quote) rule.quoted = quote->SettlementPrice.IsValid() ? quote->SettlementPrice : quote->LastPrice;
            break;
        default:
            break;
    }
    return rule;
}

CAlgorithm::Price CAlgorithm::MarginPrice(const Detail& detail) const {
    if (detail.PositionDate != CVxEnumPositionDate::Today) return detail.PreSettlementPrice;
    return MarginPriceRule(QuoteOf(detail.InstrumentID, detail.Quote)).Of(detail);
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
        const CVxStructMarginRate* rate = m_Storage.FindMarginRate(order.InstrumentID, order.HedgeFlag);
        const CVxStructInstrument* instrument = InstrumentOf(order.InstrumentID, order.Instrument);
        computed = rate && instrument &&
                   CalcMargin(out, order.Direction, FrozenPrice(order), order.VolumeTotal,
                              instrument->VolumeMultiple, *rate);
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
    return DetailMargin(detail, InstrumentOf(detail.InstrumentID, detail.Instrument),
                        m_Storage.FindMarginRate(detail.InstrumentID, detail.HedgeFlag), MarginPrice(detail), out,
                        delta);
}

bool CAlgorithm::DetailMargin(const Detail& detail, const CVxStructInstrument* instrument,
                              const CVxStructMarginRate* rate, const Price& price, Money& out, double& delta) {
    return PlainDetailMargin(detail, instrument, rate, price, out, delta);
}

CAlgorithm::CDetailValuation CAlgorithm::ValuationOf(const Position& position, const Price& price,
                                                     const CValuationRecords& records) const {
    CDetailValuation shared;
    shared.instrument = records.instrument;
    shared.rate = records.rate;
    shared.priced = shared.instrument && IsPriced(price);
    shared.multiple = records.multiple;
    shared.marginPrice = MarginPriceRule(QuoteOf(position.InstrumentID, position.Quote));
    return shared;
}

bool CAlgorithm::CalcTradeCommission(const Trade& trade, Money& out, double& delta) {
    const double previous = Amount(trade.Commission);
    out = Money(0.0);
    CVxStructCommissionRate rate;
    const CVxStructInstrument* instrument = InstrumentOf(trade.InstrumentID, trade.Instrument);
    bool computed = m_Storage.FindCommissionRate(rate, trade.InstrumentID) && instrument;
    if (computed) {
        // A close is charged by the lots it took: those counted as opened on the trading
        // day at the close-today ratios, earlier ones at the close ratios, whatever its
        // offset flag (which only tells SHFE which lots to take); volume that took no lot,
        // and a close whose lots are not known, at the ratios of its offset. A DCE open's
        // lots that became day trades are charged at the close-today (day-trade) ratios.
        // One fee per trade, in whole fen.
        const bool open = trade.Offset == CVxEnumOffsetFlag::Open;
        const bool split = !open && trade.ClosedTodayVolume.IsValid() && trade.ClosedEarlierVolume.IsValid();
        const double today = split                                     ? trade.ClosedTodayVolume.value
                             : open && trade.DayTradeVolume.IsValid() ? trade.DayTradeVolume.value
                                                                       : 0.0;
        const double earlier = split ? trade.ClosedEarlierVolume.value : 0.0;
        const struct {
            int offset;
            double volume;
        } parts[] = {{CVxEnumOffsetFlag::CloseToday, today},
                     {CVxEnumOffsetFlag::Close, earlier},
                     {trade.Offset.code, trade.Volume.value - today - earlier}};
        const double multiple = instrument->VolumeMultiple.value;
        double value = 0.0;
        for (const auto& part : parts) {
            double partValue = 0.0;
            if (IsZeroNumber(part.volume)) continue;
            computed = computed && CommissionValue(part.offset, trade.Price, part.volume, multiple, rate, partValue);
            value += partValue;
        }
        Result(out, computed, WholeFen(value));
    }
    delta += out.value - previous;
    return computed;
}

// The profit operations move the delta also when they fail: the caller stores the 0, so
// the account must drop the old value with it.
bool CAlgorithm::CalcDetailPositionProfit(const Detail& detail, Money& out, double& delta) {
    return OwnDetailProfit(detail, InstrumentOf(detail.InstrumentID, detail.Instrument), detail.PositionPrice,
                           detail.PositionProfit, out, delta);
}

bool CAlgorithm::CalcDetailFloatProfit(const Detail& detail, Money& out, double& delta) {
    return OwnDetailProfit(detail, InstrumentOf(detail.InstrumentID, detail.Instrument), detail.OpenPrice,
                           detail.FloatProfit, out, delta);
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
