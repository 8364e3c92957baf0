// Market-data subscriptions: each subscriber's wished instruments by name, reconciled
// against what the market-data front confirmed, so that only the difference is asked.
#include <algorithm>
#include <iterator>

#include "api/ApiGateway.h"
#include "core/KeyOrder.h"
#include "core/VxCore.h"

using namespace VxDataType;

void CVxCore::UpdateMarketDataSubscriptions() {
    const bool wishesChanged = m_WantedStale || m_WantedGeneration != InstrumentGeneration();
    if (!wishesChanged && m_InSync) return;
    if (wishesChanged) {
        m_Wanted.clear();
        for (const auto& [name, ids] : m_QuoteSubscribers) {
            for (const InstrumentID& id : ids) {
                m_Wanted.insert(id);
                // A combination's quote is made from its legs' quotes (a dropped
                // instrument is no longer listed and brings nothing).
                const Instrument* instrument = FindInstrument(id);
                if (instrument && instrument->ProductClass == CVxEnumProductClass::Combination &&
                    Instruments().count(id)) {
                    if (!instrument->Leg1InstrumentID.IsEmpty()) m_Wanted.insert(instrument->Leg1InstrumentID);
                    if (!instrument->Leg2InstrumentID.IsEmpty()) m_Wanted.insert(instrument->Leg2InstrumentID);
                }
            }
        }
        m_WantedStale = false;
        m_WantedGeneration = InstrumentGeneration();
    }
    std::set<InstrumentID> subscribe, unsubscribe;
    const CInstrumentIDLess less;
    std::set_difference(m_Wanted.begin(), m_Wanted.end(), m_SubscribedInstruments.begin(),
                        m_SubscribedInstruments.end(), std::inserter(subscribe, subscribe.end()), less);
    std::set_difference(m_SubscribedInstruments.begin(), m_SubscribedInstruments.end(), m_Wanted.begin(),
                        m_Wanted.end(), std::inserter(unsubscribe, unsubscribe.end()), less);
    m_InSync = subscribe.empty() && unsubscribe.empty();
    // The confirmed set follows the front's answers only.
    if (!subscribe.empty()) m_pGateway->SubscribeMarketData(Dispatcher::CTopic(), subscribe);
    if (!unsubscribe.empty()) m_pGateway->UnSubscribeMarketData(Dispatcher::CTopic(), unsubscribe);
}

void CVxCore::RefreshPositionSubscriber() {
    if (m_HeldKnown && m_HeldSeen == HeldGeneration()) {
        UpdateMarketDataSubscriptions();
        return;
    }
    m_HeldKnown = true;
    m_HeldSeen = HeldGeneration();
    // Positions come in id order, so the held ids come sorted and grouped.
    m_Held.clear();
    for (const auto& [key, position] : Positions()) {
        if (position.Position.IsZero()) continue;
        if (m_Held.empty() || !SameInstrumentID(m_Held.back(), position.InstrumentID)) {
            m_Held.push_back(position.InstrumentID);
        }
    }
    InstrumentSet& current = m_QuoteSubscribers["POSITION"];
    if (!std::equal(current.begin(), current.end(), m_Held.begin(), m_Held.end(), SameInstrumentID)) {
        current = InstrumentSet(m_Held.begin(), m_Held.end());
        m_WantedStale = true;
    }
    UpdateMarketDataSubscriptions();
}
