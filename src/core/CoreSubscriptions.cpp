// Market-data subscriptions: each subscriber's wished instruments by name, reconciled
// against what the market-data front confirmed, so that only the difference is asked.
#include <algorithm>
#include <iterator>

#include "api/ApiGateway.h"
#include "core/VxCore.h"

using namespace VxDataType;

void CVxCore::SubscribeQuotes(const std::string& subscriber, const std::set<InstrumentID>& ids) {
    m_QuoteSubscribers[subscriber] = ids;
    UpdateMarketDataSubscriptions();
}

void CVxCore::UpdateMarketDataSubscriptions() {
    std::set<InstrumentID> wanted;
    for (const auto& [name, ids] : m_QuoteSubscribers) {
        for (const InstrumentID& id : ids) {
            wanted.insert(id);
            // A combination's quote is made from its legs' quotes.
            auto it = Instruments().find(id);
            if (it != Instruments().end() && it->second.ProductClass == CVxEnumProductClass::Combination) {
                if (!it->second.Leg1InstrumentID.IsEmpty()) wanted.insert(it->second.Leg1InstrumentID);
                if (!it->second.Leg2InstrumentID.IsEmpty()) wanted.insert(it->second.Leg2InstrumentID);
            }
        }
    }
    std::set<InstrumentID> subscribe, unsubscribe;
    std::set_difference(wanted.begin(), wanted.end(), m_SubscribedInstruments.begin(), m_SubscribedInstruments.end(),
                        std::inserter(subscribe, subscribe.end()));
    std::set_difference(m_SubscribedInstruments.begin(), m_SubscribedInstruments.end(), wanted.begin(), wanted.end(),
                        std::inserter(unsubscribe, unsubscribe.end()));
    // The confirmed set follows the front's answers only.
    if (!subscribe.empty()) m_pGateway->SubscribeMarketData(Dispatcher::CTopic(), subscribe);
    if (!unsubscribe.empty()) m_pGateway->UnSubscribeMarketData(Dispatcher::CTopic(), unsubscribe);
}

void CVxCore::RefreshPositionSubscriber() {
    std::set<InstrumentID> held;
    for (const auto& [key, position] : Positions()) {
        if (!position.Position.IsZero()) held.insert(position.InstrumentID);
    }
    SubscribeQuotes("POSITION", held);
}
