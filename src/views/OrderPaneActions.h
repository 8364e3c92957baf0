// What the working-orders and all-orders panes share: the cancel of the selected orders,
// the cancel of every working order, both through the order service's
// ("APP_ORDERACTION", "CancelOrderByDescriptor"), and the subscription of the order refresh.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "listctrl/TradingLists.h"

namespace Dispatcher {
class CDispatcherAgent;
}

namespace OrderPaneActions {

// The cancellable orders among the selected rows, named by unique id (kind 7); nothing
// when none of them can be cancelled. Returns whether a cancel was asked for.
bool CancelSelected(Dispatcher::CDispatcherAgent& agent, const CVxListCtrlOrder& list);
// Every cancellable ordinary order whose cancel lock is clear (kind 1), whatever the list
// shows; nothing while the list shows no row.
bool CancelAll(Dispatcher::CDispatcherAgent& agent, const CVxListCtrlOrder& list);
// The changed orders of a refresh in the order they reached the trading core (by
// sequence number, then unique id), so a list fed at start-up shows the day's orders in
// their sequence, not in the order of the records' addresses.
std::vector<const VxDataType::CVxStructOrder*> InSequence(const std::set<const VxDataType::CVxStructOrder*>& orders);
// ("GUI_REFRESHDATA", "Order") to the handler, the orders in sequence.
void SubscribeOrders(Dispatcher::CDispatcherAgent& agent,
                     std::function<void(const std::vector<const VxDataType::CVxStructOrder*>&)> handler);

}  // namespace OrderPaneActions
