// What the trading panes share: the item int of the core's services and refreshes, the
// refresh topics, the order road the application manager connects them to (the order
// service's MakeOrderPack and MakeOrder), the order preparation service, the look-ups
// of the core's records by its services, and the error message box.
#pragma once

#include <climits>
#include <functional>
#include <string>

#include "datatype/VxMarket.h"
#include "datatype/VxOrder.h"
#include "dispatcher/Topic.h"
#include "listctrl/ListGestures.h"

namespace Dispatcher {
class CDispatcherAgent;
}
class CVxNodeManager;

namespace Views {

// 0x80000000, the item int of the core's services, its refreshes and "APP_ORDERACTION".
constexpr int kServiceInt = INT_MIN;

// ("GUI_REFRESHDATA", kind, 0x80000000).
Dispatcher::CTopic RefreshTopic(const std::string& kind);
// (key, value, 0x80000000).
Dispatcher::CTopic ServiceTopic(const std::string& key, const std::string& value);

// The order service's two direct operations (ServiceUserOrderAction::MakeOrderPack and
// ::MakeOrder), installed by the application manager.
struct COrderRoad {
    // Hands a pack to an order channel (packAction 0: every request at once; 1: one after
    // another). `confirm` asks for the confirmation dialog and is cleared by its
    // "以后不再确认". False when the pack did not go out (the service told the trader why).
    std::function<bool(const VxDataType::CVxOrderActionPack& pack, const std::string& description, bool* confirm,
                       int packAction)>
        MakeOrderPack;
    // The common gesture path: *action 1 sends with confirmation (becoming 2 when the
    // confirmation is switched off), 2 without; closeOnly leaves out what the automatic
    // split would open.
    std::function<void(const VxDataType::CVxDescriptorPrice& price, const VxDataType::CVxDescriptorVolume& volume,
                       const VxDataType::CVxTypeInstrumentID& instrument, VxDataType::CVxEnumUserAction* action,
                       VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumOffsetFlag offset,
                       VxDataType::CVxEnumHedgeFlag hedge, bool closeOnly)>
        MakeOrder;
};
void SetOrderRoad(const COrderRoad& road);
const COrderRoad& GetOrderRoad();

// Sends ("APP_ORDERACTION", "PrepareMakeOrder", 0x80000000) with the tuple (pack by
// reference, instrument, direction, offset, price, volume, hedge). True when the pack
// holds a request; without an answering service the pack gets an error text.
bool PrepareOrderPack(Dispatcher::CDispatcherAgent& agent, VxDataType::CVxOrderActionPack& pack,
                      const VxDataType::CVxTypeInstrumentID& instrument, VxDataType::CVxEnumDirection direction,
                      VxDataType::CVxEnumOffsetFlag offset, const VxDataType::CVxDescriptorPrice& price,
                      const VxDataType::CVxDescriptorVolume& volume, VxDataType::CVxEnumHedgeFlag hedge);

// ("CORE_DATA", "GetQuotePtr") and ("CORE_DATA", "GetInstrumentPtr"): the core's record or null.
const VxDataType::CVxStructQuote* LookupQuote(Dispatcher::CDispatcherAgent& agent,
                                              const VxDataType::CVxTypeInstrumentID& id);
const VxDataType::CVxStructInstrument* LookupInstrument(Dispatcher::CDispatcherAgent& agent,
                                                        const VxDataType::CVxTypeInstrumentID& id);

// The node manager the panes create graph instances with: the process's node factory
// unless another was set (tests).
CVxNodeManager& NodeManager();
void SetNodeManager(CVxNodeManager* manager);

// Posts ("GUI_MESSAGEBOX", "ShowText", 2) with (text, "错误").
void ShowError(Dispatcher::CDispatcherAgent& agent, const std::string& text);

// The "ListRightClicked" topic of a pane without a list ("ListCtrl", "MouseAction") with
// the row-vector type name of T, for the popup-menu manager.
template <class T>
Dispatcher::CTopic RightClickTopic() {
    Dispatcher::CTopic topic(Dispatcher::Item("ListCtrl", "MouseAction"));
    topic.AddItem(Dispatcher::Item(ListGesture::kRightClicked, ListGesture::RowsTypeName<T>()));
    return topic;
}

}  // namespace Views
