// Trades: their commission, the details an opening trade makes, the details a closing
// trade consumes (in the order its exchange closes them) with their close profit and
// closed-slice records, the position's counters of today's opens that are closed again
// the same day, and (DCE) the opens such a close makes day trades, charged anew.
#include <algorithm>
#include <deque>
#include <vector>

#include "core/Algorithm.h"
#include "core/AlgorithmRegistry.h"
#include "core/Amount.h"
#include "core/CoreStorage.h"

using namespace VxDataType;

namespace {

// The details a close takes, as groups by position date taken one after the other (-1:
// every date, oldest first), by the exchange's rules:
// - SHFE keeps today's and earlier positions apart: 平今 takes only details opened today,
//   any other close only earlier ones.
// - DCE, CZCE and CFFEX close first opened, first closed, whatever the offset. For CFFEX
//   real statements decided it: their 平仓明细 show the oldest lot closed while a lot
//   opened that day is still held (IM2410, 24 September 2024, 81 closes compared one by
//   one in a public analysis of real statements); how many lots are charged as closed
//   today is counted apart from which lots go (the end of ClosePosition).
std::vector<int> CloseDatePasses(const CVxStructTrade& trade) {
    if (trade.ExchangeID == CVxEnumExchangeType::SHFE) {
        return {trade.Offset == CVxEnumOffsetFlag::CloseToday ? CVxEnumPositionDate::Today
                                                               : CVxEnumPositionDate::History};
    }
    return {-1};
}

// How many lots of a close count as closed today, by the exchange (the end of
// ClosePosition): CFFEX counts close-today volume trade by trade in time order, "先平当日
// 新开仓，再平历史仓" (CFFEX's answer on how close-today volume is counted, its FAQ no.
// 21454), and DCE counts its day trades (日内交易) the same way, the day's closes matched
// to the day's opens in time order (先开先平): as many of the lots closed as are left of
// the day's opens on that side, whichever were taken. SHFE and CZCE count the lots taken
// by the day each was opened.
bool CountsTheDaysOpens(const CVxEnumExchangeType& exchange) {
    return exchange == CVxEnumExchangeType::CFFEX || exchange == CVxEnumExchangeType::DCE;
}

// DCE charges both legs of a day trade at its day-trade rate (its fee notices set 日内
// and 非日内 rates apart, e.g. 大商所发〔2020〕286号), which is the close-today rate of a
// DCE instrument: an open counted by a later close of the day is charged at it too.
bool ChargesDayTradeOpens(const CVxEnumExchangeType& exchange) { return exchange == CVxEnumExchangeType::DCE; }

// (price − reference) × multiple × volume for a long, the other way round for a short.
// In whole fen, as the statement books each closed lot.
double CloseProfit(CVxEnumDirection direction, double price, double reference, double multiple, double volume) {
    const double difference = direction == CVxEnumDirection::Buy ? price - reference : reference - price;
    return WholeFen(difference * multiple * volume);
}

}  // namespace

CAlgorithm::Trade* CAlgorithm::ApplyTrade(const Trade& trade, bool applyPositions) {
    Account delta;
    Trade copy = trade;
    // A close is charged by the lots it takes: they are taken first.
    const bool closing = copy.Offset != CVxEnumOffsetFlag::Open;
    if (applyPositions && closing) ClosePosition(copy);
    // An open's fee may change later the same day: none of its lots is a day trade yet.
    if (!closing && ChargesDayTradeOpens(copy.ExchangeID)) copy.DayTradeVolume = CVxTypeVolume(0.0);
    CalcTradeCommission(copy, copy.Commission, delta.Commission.value);
    Trade* stored = m_Storage.StoreTrade(copy);
    if (applyPositions && !closing) OpenPosition(copy);

    // Today's opens, and how much of them was closed again today.
    const double volume = Amount(copy.Volume);
    if (copy.Offset == CVxEnumOffsetFlag::Open) {
        const Position::Key key(copy.InstrumentID, copy.Direction, copy.HedgeFlag, copy.ExchangeID);
        Position* position = m_Storage.GetOrCreatePosition(key);
        position->TodayOpenRemain.value += volume;
        m_Storage.MarkPositionChanged(position);
        if (ChargesDayTradeOpens(copy.ExchangeID)) m_Storage.DaysUnmatchedOpens(key).push_back(stored);
    } else if (Position* position = m_Storage.FindPosition(Position::Key(
                   copy.InstrumentID, copy.Direction.Opposite(), copy.HedgeFlag, copy.ExchangeID))) {
        const double matched = std::min(volume, position->TodayOpenRemain.value);
        if (matched > 0 && ChargesDayTradeOpens(copy.ExchangeID)) {
            ChargeDayTradeOpens(position->GetKey(), matched, delta.Commission.value);
        }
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

void CAlgorithm::ChargeDayTradeOpens(const Position::Key& key, double volume, double& delta) {
    std::deque<Trade*>& opens = m_Storage.DaysUnmatchedOpens(key);
    while (volume > 0 && !opens.empty()) {
        Trade* open = opens.front();
        const double counted = Amount(open->DayTradeVolume);
        const double c = std::min(volume, Amount(open->Volume) - counted);
        open->DayTradeVolume = CVxTypeVolume(counted + c);
        Money fee;
        CalcTradeCommission(*open, fee, delta);
        m_Storage.SetTradeCommission(open, fee);
        volume -= c;
        if (Amount(open->DayTradeVolume) >= Amount(open->Volume)) opens.pop_front();
    }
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

bool CAlgorithm::ClosePosition(Trade& trade) {
    double remaining = Amount(trade.Volume);
    double today = 0.0, earlier = 0.0;
    const CVxStructInstrument* instrument = InstrumentOf(trade.InstrumentID, trade.Instrument);
    const double multiple = instrument ? instrument->VolumeMultiple.value : 1.0;
    const CVxEnumDirection held = trade.Direction.Opposite();
    std::vector<Detail*> candidates;
    for (int date : CloseDatePasses(trade)) {
        const std::vector<Detail*> group =
            m_Storage.SelectOpenDetails(trade.InstrumentID, held.code, trade.HedgeFlag.code, date);
        candidates.insert(candidates.end(), group.begin(), group.end());
    }
    for (Detail* detail : candidates) {
        if (IsZeroNumber(remaining)) break;
        const double closed = std::min(remaining, detail->Volume.value);
        (detail->PositionDate == CVxEnumPositionDate::Today ? today : earlier) += closed;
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
    // CFFEX and DCE count the lots closed today by the day's opens (CountsTheDaysOpens).
    if (CountsTheDaysOpens(trade.ExchangeID)) {
        const Position* position =
            m_Storage.FindPosition(Position::Key(trade.InstrumentID, held, trade.HedgeFlag, trade.ExchangeID));
        const double opens = position ? position->TodayOpenRemain.value : 0.0;
        const double closed = today + earlier;
        today = std::min(closed, std::max(opens, 0.0));
        earlier = closed - today;
    }
    trade.ClosedTodayVolume = CVxTypeVolume(today);
    trade.ClosedEarlierVolume = CVxTypeVolume(earlier);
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
