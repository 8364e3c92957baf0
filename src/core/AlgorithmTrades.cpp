// Trades: their commission, the details an opening trade makes, the details a closing
// trade consumes with their close profit and closed-slice records, and the position's
// counters of today's opens that are closed again the same day.
#include <algorithm>

#include "core/Algorithm.h"
#include "core/AlgorithmRegistry.h"
#include "core/Amount.h"
#include "core/CoreStorage.h"

using namespace VxDataType;

namespace {

// Which details a close may take, by the position-date code, or -1 for all.
int CloseDateFilter(const CVxStructTrade& trade) {
    if (trade.ExchangeID != CVxEnumExchangeType::SHFE) return -1;
    return trade.Offset == CVxEnumOffsetFlag::CloseToday ? CVxEnumPositionDate::Today : CVxEnumPositionDate::History;
}

// (price − reference) × multiple × volume for a long, the other way round for a short.
double CloseProfit(CVxEnumDirection direction, double price, double reference, double multiple, double volume) {
    const double difference = direction == CVxEnumDirection::Buy ? price - reference : reference - price;
    return difference * multiple * volume;
}

}  // namespace

CAlgorithm::Trade* CAlgorithm::ApplyTrade(const Trade& trade, bool applyPositions) {
    Account delta;
    Trade copy = trade;
    CalcTradeCommission(copy, copy.Commission, delta.Commission.value);
    Trade* stored = m_Storage.StoreTrade(copy);
    if (applyPositions) {
        if (copy.Offset != CVxEnumOffsetFlag::Open) {
            ClosePosition(copy);
        } else {
            OpenPosition(copy);
        }
    }

    // Today's opens, and how much of them was closed again today.
    const double volume = Amount(copy.Volume);
    if (copy.Offset == CVxEnumOffsetFlag::Open) {
        Position* position = m_Storage.GetOrCreatePosition(
            Position::Key(copy.InstrumentID, copy.Direction, copy.HedgeFlag, copy.ExchangeID));
        position->TodayOpenRemain.value += volume;
        m_Storage.MarkPositionChanged(position);
    } else if (Position* position = m_Storage.FindPosition(Position::Key(
                   copy.InstrumentID, copy.Direction.Opposite(), copy.HedgeFlag, copy.ExchangeID))) {
        const double matched = std::min(volume, position->TodayOpenRemain.value);
        if (matched > 0) {
            position->RoundTripVolume.value += matched;
            if (copy.ExchangeID == CVxEnumExchangeType::CFFEX) {
                const CVxStructInstrument* instrument = InstrumentOf(copy.InstrumentID, copy.Instrument);
                const double multiple = instrument ? instrument->VolumeMultiple.value : 1.0;
                position->RoundTripAmount.value += matched * multiple * Amount(copy.Price);
            }
            position->TodayOpenRemain.value -= matched;
            m_Storage.MarkPositionChanged(position);
        }
    }
    m_Storage.ApplyAccountDelta(delta);
    return stored;
}

bool CAlgorithm::OpenPosition(const Trade& trade) {
    Detail detail;
    detail.InstrumentID = trade.InstrumentID;
    detail.Instrument = trade.Instrument;
    detail.ExchangeID = trade.ExchangeID;
    detail.TradeID = trade.TradeID;
    detail.OrderSysID = trade.OrderID;
    detail.Direction = trade.Direction;
    detail.HedgeFlag = trade.HedgeFlag;
    detail.OpenDateTime = trade.TradeDateTime;
    detail.OpenDateTime.kind = CVxTypeDateTime::KindDateTime;
    detail.Volume = trade.Volume;
    detail.OpenVolume = trade.Volume;
    detail.OpenPrice = trade.Price;
    detail.CombineType = CVxEnumPositionDetailCombineType::Plain;
    ApplyDetail(detail, nullptr);
    return true;
}

bool CAlgorithm::ClosePosition(const Trade& trade) {
    double remaining = Amount(trade.Volume);
    const CVxStructInstrument* instrument = InstrumentOf(trade.InstrumentID, trade.Instrument);
    const double multiple = instrument ? instrument->VolumeMultiple.value : 1.0;
    const CVxEnumDirection held = trade.Direction.Opposite();
    const std::vector<Detail*> candidates =
        m_Storage.SelectOpenDetails(trade.InstrumentID, held.code, trade.HedgeFlag.code, CloseDateFilter(trade));
    for (Detail* detail : candidates) {
        if (IsZeroNumber(remaining)) break;
        const double closed = std::min(remaining, detail->Volume.value);
        if (detail->CombineType == CVxEnumPositionDetailCombineType::CombinationLeg) {
            BreakCombination(*detail, closed);
        }
        // The price the detail is held at: its open price when opened today, else the
        // previous settlement (its open price when there is none).
        const Price reference = detail->PositionPrice.IsValid() ? detail->PositionPrice : detail->OpenPrice;
        const double price = Amount(trade.Price);
        const double byDate = CloseProfit(detail->Direction, price, Amount(reference), multiple, closed);
        const double byTrade = CloseProfit(detail->Direction, price, Amount(detail->OpenPrice), multiple, closed);

        VxDataType::CVxStructCloseDetail slice;
        slice.InstrumentID = detail->InstrumentID;
        slice.Direction = detail->Direction;
        slice.HedgeFlag = detail->HedgeFlag;
        slice.OpenDate = detail->OpenDateTime;
        slice.TradeIDs[0] = detail->TradeID;
        slice.OpenPrice = detail->OpenPrice;
        slice.PreSettlementPrice = reference;
        slice.TradePrice = trade.Price;
        slice.Volume = CVxTypeVolume(closed);
        slice.TradeIDs[1] = trade.TradeID;
        slice.CloseDate = trade.TradeDateTime;
        slice.CloseProfit = CVxTypeMoney(byDate);
        slice.CloseProfitByTrade = CVxTypeMoney(byTrade);

        Detail reduced = *detail;
        reduced.Volume.value -= closed;
        reduced.CloseVolume.value = Amount(reduced.CloseVolume) + closed;
        reduced.CloseProfit.value = Amount(reduced.CloseProfit) + byDate;
        ApplyDetail(reduced, detail);
        m_Storage.StoreCloseDetail(slice);
        remaining -= closed;
    }
    return IsZeroNumber(remaining);
}

CAlgorithm::Detail* CAlgorithm::ApplyDetailOfKind(const Detail& detail, Detail* stored) {
    return m_pRegistry ? RegistryApplyDetail(*m_pRegistry, detail, stored) : ApplyDetail(detail, stored);
}

void CAlgorithm::BreakCombination(const Detail& leg, double volume) {
    Detail* partner = m_Storage.FindPairedLegDetail(leg);
    if (!partner) return;

    // The partner's closed volume becomes a plain detail, joining one already split off
    // from it. Its open volume moves with it, so that the day's opened volume is counted
    // once.
    Detail plain = *partner;
    plain.Volume.value = volume;
    plain.OpenVolume.value = std::min(volume, Amount(partner->OpenVolume));
    plain.CloseVolume.value = 0;
    plain.CloseProfit = Money(0.0);
    plain.CombineType = CVxEnumPositionDetailCombineType::Plain;
    plain.CombTradeID = CVxTypeTradeID();
    plain.CombInstrumentID = CVxTypeInstrumentID();
    Detail* existing = m_Storage.FindPositionDetail(plain.GetKey());
    if (existing) {
        plain.Volume.value += Amount(existing->Volume);
        plain.OpenVolume.value += Amount(existing->OpenVolume);
        plain.CloseVolume.value += Amount(existing->CloseVolume);
        plain.CloseProfit.value += Amount(existing->CloseProfit);
    }
    const double movedOpen = std::min(volume, Amount(partner->OpenVolume));
    Detail reduced = *partner;
    reduced.Volume.value -= volume;
    reduced.OpenVolume.value = Amount(partner->OpenVolume) - movedOpen;
    ApplyDetailOfKind(plain, existing);
    ApplyDetailOfKind(reduced, partner);

    // The combined position is keyed by its first leg's direction.
    const CVxEnumDirection direction = leg.LegID == 0 ? leg.Direction : leg.Direction.Opposite();
    if (CVxStructPositionCombine* combine =
            m_Storage.FindCombine(leg.CombInstrumentID, direction.code, leg.HedgeFlag.code)) {
        m_Storage.AddCombineVolume(combine, -volume);
    }
}
