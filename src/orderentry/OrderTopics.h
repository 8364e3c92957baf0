// The topic names the order entry publishes, sends and subscribes.
#pragma once

#include <climits>

namespace OrderTopics {

// The item int of the core's services, the refreshes and "APP_ORDERACTION" (0x80000000).
constexpr int kServiceInt = INT_MIN;

constexpr const char* kOrderAction = "APP_ORDERACTION";
constexpr const char* kPrepareMakeOrder = "PrepareMakeOrder";
constexpr const char* kMakeOrderByPanel = "MakeOrderByPanel";
constexpr const char* kCancelOrderByDescriptor = "CancelOrderByDescriptor";

constexpr const char* kCoreTrading = "CORE_TRADING";
constexpr const char* kGateway = "CThostApiGateway";
constexpr const char* kOnRtnOrder = "OnRtnOrder";

constexpr const char* kGuiMessage = "GUI_Message";
constexpr const char* kStartMakeOrder = "StartMakeOrder";

constexpr const char* kMessageBox = "GUI_MESSAGEBOX";  // "ShowText", item int 2
constexpr const char* kOrderPanel = "GUI_ORDERPANEL";  // "FillOrder", item int 1
// To the panels: the double click that came at the time given (a steady-clock time point)
// went no further.
constexpr const char* kUndoGesture = "UndoGesture";
constexpr const char* kInsertOrder = "GUI_InsertOrder";
constexpr const char* kCurrentInstrument = "GUI_CurrentInstrument";
constexpr const char* kRefreshData = "GUI_REFRESHDATA";

// The error message box's title.
constexpr const char* kErrorTitle = "错误";

}  // namespace OrderTopics
