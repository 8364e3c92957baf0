// Which figures the trading core worked out before every rate they need was in: the
// margins of held lots and of working orders without their margin rate, the commissions
// of the day's trades and of working orders without their commission rate. The account,
// the positions and the details say so, and the views show those figures as provisional
// until the rates come (a log-in asks for them one a second).
#include "core/DataCenter.h"

using namespace VxDataType;

namespace {

// Only futures have rates of their own to wait for.
bool HasOwnRates(const CVxStructInstrument* instrument) {
    return instrument && instrument->ProductClass == CVxEnumProductClass::Futures;
}

}  // namespace

bool CVxDataCenter::AwaitsMarginRate(const InstrumentID& id, CVxEnumHedgeFlag hedge) {
    if (!HasOwnRates(FindInstrument(id))) return false;
    // A look-up that finds none also puts the rate on the list to ask for.
    const MarginRate* rate = FindMarginRate(id, hedge);
    return !rate || !rate->IsValid;
}

bool CVxDataCenter::AwaitsCommissionRate(const InstrumentID& id) {
    if (!HasOwnRates(FindInstrument(id))) return false;
    CommissionRate rate;
    return !FindCommissionRate(rate, id) || !rate.IsValid;
}

void CVxDataCenter::MarkFiguresAwaitingRates() {
    // Only returns, snapshots and rates change it, never a quote: a tick costs a test.
    if (!m_bRatesAwaitedStale && m_RatesAwaitedGeneration == MarginRateGeneration()) return;
    m_bRatesAwaitedStale = false;
    m_RatesAwaitedGeneration = MarginRateGeneration();

    bool margins = false, commissions = false;
    for (const auto& [key, position] : Positions()) {
        const bool awaited = position.Position.IsValid() && position.Position.value > 1e-10 &&
                             AwaitsMarginRate(position.InstrumentID, position.HedgeFlag);
        margins = margins || awaited;
        if (awaited == position.MarginRateAwaited) continue;
        Position* stored = FindPosition(key);
        stored->MarginRateAwaited = awaited;
        MarkPositionChanged(stored);
    }
    for (const auto& [key, detail] : Details()) {
        const bool awaited = detail.Volume.IsValid() && detail.Volume.value > 1e-10 &&
                             AwaitsMarginRate(detail.InstrumentID, detail.HedgeFlag);
        margins = margins || awaited;
        if (awaited == detail.MarginRateAwaited) continue;
        Detail* stored = FindPositionDetail(key);
        stored->MarginRateAwaited = awaited;
        MarkDetailChanged(stored);
    }
    for (const auto& [key, order] : Orders()) {
        if (!order.IsWorking()) continue;
        margins = margins || (order.Offset == CVxEnumOffsetFlag::Open && AwaitsMarginRate(order.InstrumentID, order.HedgeFlag));
        commissions = commissions || AwaitsCommissionRate(order.InstrumentID);
    }
    for (const auto& [key, trade] : Trades()) {
        if (commissions) break;
        commissions = AwaitsCommissionRate(trade.InstrumentID);
    }
    Account& account = MutableAccount();
    if (account.MarginRatesAwaited == margins && account.CommissionRatesAwaited == commissions) return;
    account.MarginRatesAwaited = margins;
    account.CommissionRatesAwaited = commissions;
    MarkAccountChanged();
}
