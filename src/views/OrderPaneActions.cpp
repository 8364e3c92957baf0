// The order panes' cancels and refresh subscription.
#include "views/OrderPaneActions.h"

#include <algorithm>
#include <boost/function.hpp>

#include "dispatcher/DispatcherAgent.h"
#include "views/PaneSupport.h"

using namespace VxDataType;

namespace OrderPaneActions {

namespace {

// Turns the panes' cancel commands into one descriptor each, sent to a single service topic, and
// feeds order refreshes to handlers as a sorted list. The two cancels differ in how the descriptor
// names its orders: by ids gathered from rows, or by its kind alone. A refresh arrives as a set of
// pointers, passes through InSequence and reaches the handler as a vector.
void SendCancel(Dispatcher::CDispatcherAgent& agent, const CVxDescriptorOrderAlive& descriptor) {
    agent.Send(Views::ServiceTopic("APP_ORDERACTION", "CancelOrderByDescriptor"), CVxParam(descriptor));
}

}  // namespace

bool CancelSelected(Dispatcher::CDispatcherAgent& agent, const CVxListCtrlOrder& list) {
    std::vector<CVxStructOrder> rows;
    list.GetSelectedRows(rows);
    CVxDescriptorOrderAlive descriptor;
    descriptor.kind = CVxDescriptorOrderAlive::DescType::GivenIds;
    for (const CVxStructOrder& row : rows) {
        // A mixed selection is narrowed, not refused: of three rows with one not cancelable, two
        // ids go out.
        if (row.IsCancelable()) descriptor.ids.push_back(row.UniqueID);
    }
    if (descriptor.ids.empty()) return false;
    SendCancel(agent, descriptor);
    return true;
}

bool CancelAll(Dispatcher::CDispatcherAgent& agent, const CVxListCtrlOrder& list) {
    if (list.GetCount() == 0) return false;
    CVxDescriptorOrderAlive descriptor;
    descriptor.kind = CVxDescriptorOrderAlive::DescType::All;
    SendCancel(agent, descriptor);
    return true;
}

std::vector<const CVxStructOrder*> InSequence(const std::set<const CVxStructOrder*>& orders) {
    std::vector<const CVxStructOrder*> sorted;
    for (const CVxStructOrder* order : orders) {
        // Nulls are dropped here because the comparison below dereferences both sides.
        if (order) sorted.push_back(order);
    }
    std::sort(sorted.begin(), sorted.end(), [](const CVxStructOrder* a, const CVxStructOrder* b) {
        // Sequence numbers 5, 3, 5 with unique ids 9, 8, 2 come out as (3, 8), (5, 2), (5, 9).
        if (a->OrderSeqID.value != b->OrderSeqID.value) return a->OrderSeqID.value < b->OrderSeqID.value;
        return a->UniqueID.value < b->UniqueID.value;
    });
    return sorted;
}

void SubscribeOrders(Dispatcher::CDispatcherAgent& agent,
                     std::function<void(const std::vector<const CVxStructOrder*>&)> handler) {
    agent.Subscribe(Views::RefreshTopic("Order"), boost::function<void(const std::set<const CVxStructOrder*>&)>(
                                                      [handler = std::move(handler)](const std::set<const CVxStructOrder*>& o) {
                                                          // The vector is a temporary that lasts for the
                                                          // handler's call, so a handler that needs the list
                                                          // later must copy it.
                                                          handler(InSequence(o));
                                                      }));
}

}  // namespace OrderPaneActions
