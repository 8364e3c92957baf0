// One entry of a pop-up menu built at run time by the list context menus and the order
// panels: its caption (empty: a separator), what a click does (the kind), a check mark,
// and the data the action needs, by name.
#pragma once

#include <map>
#include <string>

#include "datatype/VxParam.h"

namespace VxDataType {

struct MenuItem {
    // Kinds of action.
    enum : int {
        CallFunction = 0,        // "func": boost::function<void()>
        PostTopic = 1,           // "Topic": Dispatcher::CTopic, "Param": CVxParam
        SetCustomInstruments = 2,
        CancelOrders = 3,        // "OrderKeys"
        CancelAll = 4,
        CancelAndFill = 5,       // "FillOrder", "OrderKeys"
        ModifyToCounterPrice = 6,// "Orders"
        NoAction = 7,
        ReversePosition = 8,     // "position"
        ExportList = 9,          // "ListAgentName"
        AutoSizeColumns = 10,    // "ListAgentName"
        ColumnSettings = 11,     // "ListAgentName"
    };

    std::string text;
    int kind = CallFunction;
    bool marked = false;
    std::map<std::string, CVxParam> params;
};

}  // namespace VxDataType
