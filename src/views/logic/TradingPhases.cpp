// The trading phases heard: an exchange's status takes back its products' own.
#include "views/logic/TradingPhases.h"

#include "datatype/VxEnums.h"

namespace {

// Answers whether a product's orders trade now from two maps: a product's own entry counts for the
// exchange it was recorded with and hides that exchange's status until the exchange's next status
// erases it.
bool IsTrading(int status) {
    return status == VxDataType::CVxEnumInstrumentStatus::Continuous ||
           status == VxDataType::CVxEnumInstrumentStatus::AuctionOrdering;
}

}  // namespace

void CTradingPhases::SetExchange(int exchange, int status) {
    m_Exchanges[exchange] = status;
    // erase returns the iterator after the removed entry, so each pass advances exactly once.
    for (auto it = m_Products.begin(); it != m_Products.end();)
        it = it->second.exchange == exchange ? m_Products.erase(it) : std::next(it);
}

void CTradingPhases::SetProduct(int exchange, const std::string& product, int status) {
    m_Products[product] = Own{exchange, status};
}

bool CTradingPhases::Trades(int exchange, const std::string& product) const {
    const auto own = m_Products.find(product);
    // Products are keyed by name alone, so an entry recorded under another exchange is passed over
    // and the exchange's status decides.
    if (own != m_Products.end() && own->second.exchange == exchange) return IsTrading(own->second.status);
    const auto heard = m_Exchanges.find(exchange);
    return heard != m_Exchanges.end() && IsTrading(heard->second);
}
