// Which figures the trading core worked out before every rate they need was in: the
// margins of held lots and of working orders without their margin rate, the commissions
// of the day's trades and of working orders without their commission rate. The account,
// the positions and the details say so, and the views show those figures as provisional
// until the rates come (a log-in asks for them one a second).
//
// The instruments still waiting are kept: a snapshot, a new day or cleared rates look at
// every record once; an order or trade return looks at its own instrument, and rates that
// came at the instruments waiting. An order return never walks the day's records.
#include <set>
#include <tuple>

#include "core/DataCenter.h"

using namespace VxDataType;

namespace {

// Only futures have rates of their own to wait for.
bool HasOwnRates(const CVxStructInstrument* instrument) {
    return instrument && instrument->ProductClass == CVxEnumProductClass::Futures;
}

bool Holds(const CVxTypeVolume& volume) { return volume.IsValid() && volume.value > 1e-10; }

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

void CVxDataCenter::NoteRatesOf(const InstrumentID& id, CVxEnumHedgeFlag hedge, bool margin) {
    if (m_bRescanRates) return;
    // Returns nobody published yet are many: looking at everything once is then cheaper.
    if (m_RatesToCheck.size() >= kMostRatesToCheck) {
        m_bRescanRates = true;
        m_RatesToCheck.clear();
        return;
    }
    m_RatesToCheck.push_back({id, hedge, margin});
}

void CVxDataCenter::MarkHeldRecords(const InstrumentID& id, CVxEnumHedgeFlag hedge, bool awaited) {
    for (Detail* detail : InstrumentPositionDetails(id)) {
        if (detail->HedgeFlag != hedge) continue;
        const bool marked = awaited && Holds(detail->Volume);
        if (detail->MarginRateAwaited != marked) {
            detail->MarginRateAwaited = marked;
            MarkDetailChanged(detail);
        }
        Position* position =
            FindPosition(Position::Key(detail->InstrumentID, detail->Direction, detail->HedgeFlag, detail->ExchangeID));
        const bool held = position && awaited && Holds(position->Position);
        if (position && position->MarginRateAwaited != held) {
            position->MarginRateAwaited = held;
            MarkPositionChanged(position);
        }
    }
}

void CVxDataCenter::CheckRatesOf(const InstrumentID& id, CVxEnumHedgeFlag hedge, bool margin) {
    if (margin && AwaitsMarginRate(id, hedge)) {
        m_MarginRatesAwaited.insert(MarginRate::Key(id, hedge));
        MarkHeldRecords(id, hedge, true);
    }
    if (AwaitsCommissionRate(id)) m_CommissionRatesAwaited.insert(id);
}

void CVxDataCenter::RescanRatesAwaited() {
    m_MarginRatesAwaited.clear();
    m_CommissionRatesAwaited.clear();
    for (const auto& [key, position] : Positions()) {
        if (Holds(position.Position) && AwaitsMarginRate(position.InstrumentID, position.HedgeFlag))
            m_MarginRatesAwaited.insert(MarginRate::Key(position.InstrumentID, position.HedgeFlag));
    }
    for (const auto& [key, detail] : Details()) {
        const bool awaited = Holds(detail.Volume) && m_MarginRatesAwaited.count(MarginRate::Key(detail.InstrumentID, detail.HedgeFlag));
        if (awaited != detail.MarginRateAwaited) MarkHeldRecords(detail.InstrumentID, detail.HedgeFlag, awaited);
    }
    for (const auto& [key, position] : Positions()) {
        const bool awaited = Holds(position.Position) &&
                             m_MarginRatesAwaited.count(MarginRate::Key(position.InstrumentID, position.HedgeFlag));
        if (awaited == position.MarginRateAwaited) continue;
        Position* stored = FindPosition(key);
        stored->MarginRateAwaited = awaited;
        MarkPositionChanged(stored);
    }
    // A day's many orders and trades are of a few instruments: each is looked at once.
    std::set<std::tuple<InstrumentID, int, bool>> ordersSeen;
    for (const auto& [key, order] : Orders()) {
        if (!order.IsWorking()) continue;
        const bool opens = order.Offset == CVxEnumOffsetFlag::Open;
        if (ordersSeen.emplace(order.InstrumentID, order.HedgeFlag.code, opens).second)
            CheckRatesOf(order.InstrumentID, order.HedgeFlag, opens);
    }
    std::set<InstrumentID> tradesSeen;
    for (const auto& [key, trade] : Trades()) {
        if (tradesSeen.insert(trade.InstrumentID).second && AwaitsCommissionRate(trade.InstrumentID))
            m_CommissionRatesAwaited.insert(trade.InstrumentID);
    }
}

void CVxDataCenter::MarkFiguresAwaitingRates() {
    if (m_RateClears != RateClearCount()) {
        m_RateClears = RateClearCount();
        m_bRescanRates = true;
    }
    if (m_bRescanRates) {
        m_bRescanRates = false;
        m_bRatesArrived = false;
        m_RatesToCheck.clear();
        RescanRatesAwaited();
    } else if (m_bRatesArrived || !m_RatesToCheck.empty()) {
        // Rates that came end the wait of their instruments.
        if (m_bRatesArrived) {
            m_bRatesArrived = false;
            for (auto it = m_MarginRatesAwaited.begin(); it != m_MarginRatesAwaited.end();) {
                const auto& [id, hedge] = *it;
                if (AwaitsMarginRate(id, hedge)) {
                    ++it;
                    continue;
                }
                MarkHeldRecords(id, hedge, false);
                it = m_MarginRatesAwaited.erase(it);
            }
            for (auto it = m_CommissionRatesAwaited.begin(); it != m_CommissionRatesAwaited.end();)
                it = AwaitsCommissionRate(*it) ? std::next(it) : m_CommissionRatesAwaited.erase(it);
        }
        // The instruments of the returns since: what they brought may wait for a rate.
        std::vector<RatesToCheck> returns;
        returns.swap(m_RatesToCheck);
        for (const RatesToCheck& check : returns) CheckRatesOf(check.id, check.hedge, check.margin);
    } else {
        return;  // a quote changes none of it: a tick costs a test
    }
    Account& account = MutableAccount();
    const bool margins = !m_MarginRatesAwaited.empty(), commissions = !m_CommissionRatesAwaited.empty();
    if (account.MarginRatesAwaited == margins && account.CommissionRatesAwaited == commissions) return;
    account.MarginRatesAwaited = margins;
    account.CommissionRatesAwaited = commissions;
    MarkAccountChanged();
}
