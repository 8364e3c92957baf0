// The panes' shared helpers.
#include "views/PaneSupport.h"

#include <boost/tuple/tuple.hpp>

#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/VxNodeFactory.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace Views {

namespace {

// Gives the panes shared access to the core's services, and keeps two process-wide settings, the
// order road and the node manager, in function-local statics. Requests go out as a topic with a
// tuple, and a service answers by writing through the references or pointers in it.
// PrepareOrderPack and the look-ups read that answer right after Send, so they depend on it being
// written before Send returns.
COrderRoad& Road() {
    static COrderRoad road;
    return road;
}

// Hands out the pointer itself by reference so that SetNodeManager can assign through it. Null
// stands for the default factory; a manager set here is not owned and must outlive its use.
CVxNodeManager*& InstalledNodeManager() {
    static CVxNodeManager* manager = nullptr;
    return manager;
}

}  // namespace

CVxNodeManager& NodeManager() {
    CVxNodeManager* manager = InstalledNodeManager();
    return manager ? *manager : *CVxNodeFactory::GetInstance();
}

void SetNodeManager(CVxNodeManager* manager) { InstalledNodeManager() = manager; }

CTopic RefreshTopic(const std::string& kind) { return CTopic(Item("GUI_REFRESHDATA", kind, kServiceInt)); }

CTopic ServiceTopic(const std::string& key, const std::string& value) { return CTopic(Item(key, value, kServiceInt)); }

void SetOrderRoad(const COrderRoad& road) { Road() = road; }

const COrderRoad& GetOrderRoad() { return Road(); }

bool PrepareOrderPack(Dispatcher::CDispatcherAgent& agent, CVxOrderActionPack& pack, const CVxTypeInstrumentID& instrument,
                      CVxEnumDirection direction, CVxEnumOffsetFlag offset, const CVxDescriptorPrice& price,
                      const CVxDescriptorVolume& volume, CVxEnumHedgeFlag hedge) {
    using Args = boost::tuple<CVxOrderActionPack&, const CVxTypeInstrumentID&, CVxEnumDirection, CVxEnumOffsetFlag,
                              const CVxDescriptorPrice&, const CVxDescriptorVolume&, CVxEnumHedgeFlag>;
    // Starting from an empty pack keeps requests or an error text of an earlier call from passing
    // for this one's answer.
    pack = CVxOrderActionPack();
    const long answered = agent.Send(ServiceTopic("APP_ORDERACTION", "PrepareMakeOrder"),
                                     CVxParam(Args(pack, instrument, direction, offset, price, volume, hedge)));
    // The fallback text needs both no answer and an untouched pack, so a service's own error text
    // is kept.
    if (answered == 0 && pack.m_Actions.empty() && pack.m_ErrorText.empty()) pack.m_ErrorText = "下单服务不可用!";
    return !pack.m_Actions.empty();
}

const CVxStructQuote* LookupQuote(Dispatcher::CDispatcherAgent& agent, const CVxTypeInstrumentID& id) {
    const CVxStructQuote* quote = nullptr;
    // The service gets the address of `quote`; if nothing writes to it, the caller receives null
    // and must check for it.
    agent.Send(ServiceTopic("CORE_DATA", "GetQuotePtr"),
               CVxParam(boost::tuple<const CVxTypeInstrumentID&, const CVxStructQuote**>(id, &quote)));
    return quote;
}

const CVxStructInstrument* LookupInstrument(Dispatcher::CDispatcherAgent& agent, const CVxTypeInstrumentID& id) {
    const CVxStructInstrument* instrument = nullptr;
    agent.Send(ServiceTopic("CORE_DATA", "GetInstrumentPtr"),
               CVxParam(boost::tuple<const CVxTypeInstrumentID&, const CVxStructInstrument**>(id, &instrument)));
    return instrument;
}

void ShowError(Dispatcher::CDispatcherAgent& agent, const std::string& text) {
    // This tuple holds its own strings, unlike the reference tuples above, so the posted message
    // does not depend on the caller's `text` lasting.
    agent.Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
               CVxParam(boost::tuple<std::string, std::string>(text, "错误")));
}

}  // namespace Views
