// Storing orders and details with their contributions: positions and account totals are
// never recomputed from scratch; replacing a record first removes exactly what the stored
// record added, then adds what the new one adds.
#include "core/Algorithm.h"
#include "core/Amount.h"
#include "core/CoreStorage.h"
#include "core/RecalcPasses.h"
#include "core/RecordLink.h"

using namespace VxDataType;

namespace {

CVxStructPosition PositionChange(const CVxTypeInstrumentID& id, CVxEnumDirection direction, CVxEnumHedgeFlag hedge,
                                 CVxEnumExchangeType exchange) {
    CVxStructPosition change;
    change.InstrumentID = id;
    change.Direction = direction;
    change.HedgeFlag = hedge;
    change.ExchangeID = exchange;
    return change;
}

}  // namespace

CAlgorithm::Order* CAlgorithm::ApplyOrder(const Order& order, Order* stored, bool skipFinished) {
    // A stored order of the same id is the one replaced, whether the caller found it
    // or not: its contribution must go before the new one comes.
    if (!stored) stored = m_Storage.FindOrder(order.UniqueID);
    if (stored && skipFinished && stored->IsFinished()) return stored;

    Order copy = order;
    if (stored) OrderContribution(*stored, -1);
    double unused = 0.0;
    Money value = copy.FrozenMargin;
    CalcFrozenMargin(copy, value, unused);
    copy.FrozenMargin = value;
    value = copy.FrozenCommission;
    CalcFrozenCommission(copy, value, unused);
    copy.FrozenCommission = value;

    Order* result = m_Storage.StoreOrder(copy);
    OrderContribution(*result, +1);
    return result;
}

CAlgorithm::Detail* CAlgorithm::ApplyDetail(const Detail& detail, Detail* stored) {
    Detail copy = detail;
    LinkRecord(m_Storage, copy);
    if (!stored) stored = m_Storage.FindPositionDetail(copy.GetKey());

    double unused = 0.0;
    CalcDetailPositionProfit(copy, copy.PositionProfit, unused);
    CalcDetailFloatProfit(copy, copy.FloatProfit, unused);
    CalcDetailMargin(copy, copy.Margin, unused);

    m_Storage.GetOrCreatePosition(Position::Key(copy.InstrumentID, copy.Direction, copy.HedgeFlag, copy.ExchangeID));
    if (stored) DetailContribution(*stored, -1);
    Detail* result = m_Storage.StoreDetail(copy, stored);
    DetailContribution(*result, +1);
    return result;
}

void CAlgorithm::OrderContribution(const Order& order, int sign) {
    if (order.OrderStatus != CVxEnumOrderStatus::PartTraded && order.OrderStatus != CVxEnumOrderStatus::NoTrade) {
        return;
    }
    Account delta;
    delta.FrozenCommission.value = sign * Amount(order.FrozenCommission);
    std::vector<Position> changes;
    if (order.Offset == CVxEnumOffsetFlag::Open) {
        AccumFrozenMargin(sign, order, delta);
    } else {
        AccumPendingClose(sign, order, changes);
    }
    m_Storage.ApplyAccountDelta(delta);
    m_Storage.ApplyPositionChanges(changes);
}

bool CAlgorithm::AccumFrozenMargin(int sign, const Order& order, Account& delta) {
    delta.FrozenMargin.value += sign * Amount(order.FrozenMargin);
    return true;
}

bool CAlgorithm::AccumPendingClose(int sign, const Order& order, std::vector<Position>& changes) {
    const double volume = sign * Amount(order.VolumeTotal);
    if (order.OrderType == CVxEnumOrderType::Combination) {
        // Closing a combination holds volume on both legs: the first leg's position lies
        // opposite the order, the second's in its direction.
        const CVxStructInstrument* instrument = InstrumentOf(order.InstrumentID, order.Instrument);
        if (!instrument || instrument->Leg1InstrumentID.IsEmpty() || instrument->Leg2InstrumentID.IsEmpty()) {
            return false;
        }
        Position leg1 = PositionChange(instrument->Leg1InstrumentID, order.Direction.Opposite(), order.HedgeFlag,
                                       order.ExchangeID);
        Position leg2 = PositionChange(instrument->Leg2InstrumentID, order.Direction, order.HedgeFlag,
                                       order.ExchangeID);
        for (Position* leg : {&leg1, &leg2}) {
            leg->PendingClose.value = volume;
            leg->CombineFrozen.value = volume;
            changes.push_back(*leg);
        }
        return true;
    }
    Position change = PositionChange(order.InstrumentID, order.Direction.Opposite(), order.HedgeFlag, order.ExchangeID);
    if (order.ExchangeID == CVxEnumExchangeType::SHFE && order.Offset == CVxEnumOffsetFlag::CloseToday) {
        change.PendingCloseToday.value = volume;
    } else {
        change.PendingClose.value = volume;
    }
    changes.push_back(change);
    return true;
}

void CAlgorithm::DetailContribution(const Detail& detail, int sign) {
    // The detail's own today flag (set when it was linked) decides, not today's trading
    // day: removing a detail must take away exactly what storing it added.
    const bool today = detail.PositionDate == CVxEnumPositionDate::Today;
    const double held = Amount(detail.Volume);
    const double volume = sign * held;

    Position change = PositionChange(detail.InstrumentID, detail.Direction, detail.HedgeFlag, detail.ExchangeID);
    (today ? change.TodayVolume : change.YdVolume).value = volume;
    change.Position.value = volume;
    change.OpenCost.value = sign * Amount(detail.OpenPrice) * held;
    change.PositionCost.value = sign * Amount(detail.PositionPrice) * held;
    change.PositionProfit.value = sign * Amount(detail.PositionProfit);
    change.FloatProfit.value = sign * Amount(detail.FloatProfit);
    change.Margin.value = sign * Amount(detail.Margin);
    change.CloseProfit.value = sign * Amount(detail.CloseProfit);
    change.TodayCloseVolume.value = sign * Amount(detail.CloseVolume);
    change.TodayOpenVolume.value = sign * Amount(detail.OpenVolume);
    const bool closableToday = today && detail.ExchangeID == CVxEnumExchangeType::SHFE;
    (closableToday ? change.ClosableToday : change.ClosableOlder).value = volume;
    m_Storage.ApplyPositionChange(change);

    Account delta;
    delta.CloseProfit.value = sign * Amount(detail.CloseProfit);
    delta.PositionProfit.value = sign * Amount(detail.PositionProfit);
    delta.CurrMargin.value = sign * Amount(detail.Margin);
    if (sign > 0) UpdateCZCEMarginDiscount(m_Storage);
    m_Storage.ApplyAccountDelta(delta);
}
