// The gestures every record list publishes on the dispatcher and how subscribers name
// them. A gesture is posted from the list's agent on ("ListCtrl", "MouseAction") with
// ("ColName", the clicked column's caption) and one gesture item whose value names the
// row type: "ListLeftClicked", "ListDoubleClicked" and "ListModified" carry a copy of
// the row (T), "ListRightClicked" the selected rows (std::vector<T>) with ("RowCount",
// "", number of rows). Publisher and subscribers form the type names with the helpers
// below, so only their equality matters. No Qt here: the order services and the
// context menus include this without the list controls.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "dispatcher/Topic.h"

namespace ListGesture {

constexpr const char* kLeftClicked = "ListLeftClicked";
constexpr const char* kDoubleClicked = "ListDoubleClicked";
constexpr const char* kRightClicked = "ListRightClicked";
constexpr const char* kModified = "ListModified";

// The item value naming the row type of a gesture with one row.
template <class T>
std::string RowTypeName() {
    return typeid(T).name();
}

// The item value naming the row type of the right-click gesture.
template <class T>
std::string RowsTypeName() {
    return typeid(std::vector<T>).name();
}

// The topic to subscribe to for a gesture on rows of type T; with an agent name, only
// that list's gestures.
template <class T>
Dispatcher::CTopic Topic(const std::string& gesture, const std::string& agentName = std::string()) {
    Dispatcher::CTopic topic(Dispatcher::Item("ListCtrl", "MouseAction"));
    topic.AddItem(Dispatcher::Item(gesture, gesture == kRightClicked ? RowsTypeName<T>() : RowTypeName<T>()));
    if (!agentName.empty()) topic.AddItem(Dispatcher::Item("_AgentName", agentName));
    return topic;
}

}  // namespace ListGesture
