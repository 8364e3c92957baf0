// The exchange clock (the local clock plus each exchange's offset, published every half
// second) and the trading statuses of the exchanges and of the products apart from theirs.
#include <boost/bind/bind.hpp>

#include "core/VxCore.h"
#include "dispatcher/DispatcherAgent.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

bool IsExchange(int exchange) { return exchange >= 1 && exchange <= 4; }

CTopic ExchangeTopic(const char* name, int exchange) {
    CTopic topic(Item("CORE_MSG", name, 1));
    topic.AddItem(Item("ExchangeID", "", exchange));
    return topic;
}

}  // namespace

void CVxCore::SetExchangeTimeOffset(CVxEnumExchangeType exchange, int seconds) {
    if (IsExchange(exchange.code)) m_ExchangeTimeOffsets[exchange.code] = seconds;
}

void CVxCore::PublishExchangeTime() {
    CVxTypeDateTime& now = m_ClockRecords[0];
    now.SetNow();  // the clock every other "now" of the program reads
    for (int exchange = 1; exchange <= 4; ++exchange) {
        m_ClockRecords[exchange].time = now.time + static_cast<std::int64_t>(m_ExchangeTimeOffsets[exchange]);
    }
    for (int exchange = 1; exchange <= 4; ++exchange) {
        GetAgent()->Post(ExchangeTopic("OnExchangeTime", exchange), CVxParam(m_ClockRecords[exchange]));
    }
    GetAgent()->SetTimer(boost::bind(&CVxCore::PublishExchangeTime, this), 0.5);
}

void CVxCore::GetExchangeTime(CVxEnumExchangeType exchange, CVxTypeDateTime* out) {
    CVxTypeDateTime& now = m_ClockRecords[0];
    now.SetNow();  // the clock every other "now" of the program reads
    if (out && IsExchange(exchange.code)) {
        out->time = now.time + static_cast<std::int64_t>(m_ExchangeTimeOffsets[exchange.code]);
    }
}

// A log-in tells each exchange's status as it stands: only a change (or the first status
// heard) goes on to the panes and services, so the same phase told again sends no parked
// order and plays no sound. The exchange's return speaks for each of its products: one
// that had a status of its own follows the exchange again and is told so (the products
// still apart are told again by the returns that follow).
void CVxCore::OnExchangeStatus(CVxEnumExchangeType exchange, CVxEnumInstrumentStatus status) {
    for (auto it = m_ProductStatuses.begin(); it != m_ProductStatuses.end();) {
        if (it->second.ExchangeID != exchange) {
            ++it;
            continue;
        }
        CVxStructInstrumentStatus follows = it->second;
        it = m_ProductStatuses.erase(it);
        if (follows.InstrumentStatus == status) continue;
        follows.InstrumentStatus = status;
        GetAgent()->Post(ExchangeTopic("OnProductStatus", exchange.code), CVxParam(follows));
    }
    if (IsExchange(exchange.code)) {
        if (m_ExchangeStatuses[exchange.code] == status) return;
        m_ExchangeStatuses[exchange.code] = status;
    }
    GetAgent()->Post(ExchangeTopic("OnExchangeStatus", exchange.code), CVxParam(status));
}

void CVxCore::OnProductStatus(CVxEnumExchangeType exchange, const CVxTypeInstrumentID& product,
                              CVxEnumInstrumentStatus status) {
    CVxStructInstrumentStatus own;
    own.ExchangeID = exchange;
    own.InstrumentID = product;
    own.InstrumentStatus = status;
    m_ProductStatuses[product.ToString()] = own;
    GetAgent()->Post(ExchangeTopic("OnProductStatus", exchange.code), CVxParam(own));
}

void CVxCore::GetExchangeStatus(CVxEnumExchangeType exchange, CVxEnumInstrumentStatus* out) const {
    if (out && IsExchange(exchange.code)) *out = m_ExchangeStatuses[exchange.code];
}
