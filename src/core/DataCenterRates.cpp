// Margin and commission rate changes: the changed rates are stored, and the margins of
// details, positions and working orders, the frozen commissions and the commissions of
// trades priced with them are recomputed; the account takes the differences as one delta.
#include "core/Algorithm.h"
#include "core/DataCenter.h"
#include "core/RecalcPasses.h"

using namespace VxDataType;

void CVxDataCenter::ApplyMarginRates(const std::vector<MarginRate>& rates) {
    m_bRatesArrived = true;
    const std::vector<MarginRate> changed = StoreChangedMarginRates(rates);
    if (changed.empty()) return;
    Account delta;
    for (const MarginRate& rate : changed) {
        // The details of the rate's instrument and hedge flag, and their positions.
        double detailSum = 0.0;
        for (Detail* detail : InstrumentPositionDetails(rate.InstrumentID)) {
            if (detail->HedgeFlag != rate.HedgeFlag) continue;
            CAlgorithm* algorithm =
                m_Registry.FindOrLog(DetailAlgorithmKey(*detail), "持仓明细", detail->InstrumentID);
            if (!algorithm) continue;
            const double previous = detail->Margin.value;
            CVxTypeMoney value;
            algorithm->CalcDetailMargin(*detail, value, detailSum);
            SetDetailMargin(detail, value);
            if (Position* position = FindPosition(
                    Position::Key(detail->InstrumentID, detail->Direction, detail->HedgeFlag, detail->ExchangeID))) {
                SetPositionMargin(position, CVxTypeMoney(position->Margin.value + (value.value - previous),
                                                         position->Margin.decimals, position->Margin.grouping));
            }
        }
        delta.CurrMargin.value += detailSum;

        // Working orders of the instrument, and combination orders with it as a leg.
        auto freeze = [&](Order* order) {
            if (order->HedgeFlag != rate.HedgeFlag) return;
            CAlgorithm* algorithm = m_Registry.FindOrLog(OrderAlgorithmKey(*order), "委托", order->InstrumentID);
            if (!algorithm) return;
            CVxTypeMoney value;
            algorithm->CalcFrozenMargin(*order, value, delta.FrozenMargin.value);
            SetOrderFrozenMargin(order, value);
        };
        for (Order* order : InstrumentOrders(rate.InstrumentID)) freeze(order);
        for (Order* order : CombinationOrdersWithLeg(rate.InstrumentID)) freeze(order);
    }
    ApplyAccountDelta(delta);
    UpdateCZCEMarginDiscount(*this);
}

void CVxDataCenter::ApplyCommissionRates(const std::vector<CommissionRate>& rates) {
    m_bRatesArrived = true;
    const std::vector<CommissionRate> changed = StoreChangedCommissionRates(rates);
    if (changed.empty()) return;
    Account delta;
    for (const CommissionRate& rate : changed) {
        auto freeze = [&](Order* order) {
            CAlgorithm* algorithm = m_Registry.FindOrLog(OrderAlgorithmKey(*order), "委托", order->InstrumentID);
            if (!algorithm) return;
            CVxTypeMoney value;
            algorithm->CalcFrozenCommission(*order, value, delta.FrozenCommission.value);
            SetOrderFrozenCommission(order, value);
        };
        for (Order* order : InstrumentOrders(rate.InstrumentID)) freeze(order);
        for (Order* order : CombinationOrdersWithLeg(rate.InstrumentID)) freeze(order);

        for (Trade* trade : InstrumentTrades(rate.InstrumentID)) {
            CAlgorithm* algorithm = m_Registry.FindOrLog(TradeAlgorithmKey(*trade), "成交", trade->InstrumentID);
            if (!algorithm) continue;
            CVxTypeMoney value;
            algorithm->CalcTradeCommission(*trade, value, delta.Commission.value);
            SetTradeCommission(trade, value);
        }
    }
    ApplyAccountDelta(delta);
}
