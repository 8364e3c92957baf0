// The trading core's data services, asked with synchronous sends of one-item service
// topics; the core writes its answer through the pointer the parameter holds.
#include "skin/CoreQueries.h"

#include <boost/tuple/tuple.hpp>
#include <climits>

#include "dispatcher/DispatcherAgent.h"

namespace Skin {

using namespace VxDataType;

namespace {

Dispatcher::CTopic Service(const char* name) { return Dispatcher::CTopic(Dispatcher::Item("CORE_DATA", name, INT_MIN)); }

}  // namespace

const CVxStructInstrument* QueryInstrument(Dispatcher::CDispatcherAgent& agent, const CVxTypeInstrumentID& id) {
    const CVxStructInstrument* record = nullptr;
    agent.Send(Service("GetInstrumentPtr"), CVxParam(boost::make_tuple(id, &record)));
    return record;
}

const CVxStructQuote* QueryQuote(Dispatcher::CDispatcherAgent& agent, const CVxTypeInstrumentID& id) {
    const CVxStructQuote* quote = nullptr;
    agent.Send(Service("GetQuotePtr"), CVxParam(boost::make_tuple(id, &quote)));
    return quote;
}

const CVxInstrumentList* QueryInstrumentList(Dispatcher::CDispatcherAgent& agent) {
    const CVxInstrumentList* list = nullptr;
    agent.Send(Service("GetInstruemntListPtr"), CVxParam(&list));
    return list;
}

}  // namespace Skin
