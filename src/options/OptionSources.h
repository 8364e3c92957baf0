// What the option pages read from other parts of the program, behind replaceable
// functions: the application shell installs the pane names of its split layout and
// the order entry the item names of its vertical order panel; the trading core answers
// the rest by default. Tests install their own. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datatype/VxTypes.h"

class CConfig;

namespace Option {

struct COptionSources {
    // Pane names the split layout registered, in registration order.
    std::function<std::vector<std::string>()> paneNames;
    // Item names of the vertical order panel, in the panel's order.
    std::function<std::vector<std::string>()> orderPanelItems;
    // The first market-data front address of the current connection ("" when none).
    std::function<std::string()> firstMarketDataFront;
    // Replaces a product or instrument code by the form the trading core holds; false
    // (code unchanged) when the core knows no such code.
    std::function<bool(VxDataType::CVxTypeInstrumentID&)> normalizeInstrumentID;
};

// The installed functions (empty ones fall back as the functions below say).
COptionSources& Sources();

// Without an installed function: the pane names of the settings' pane list, so that
// no stored pane setting is lost.
std::vector<std::string> PaneNames(const CConfig& config);
// Without one: "合约", "价格", "开平", "买卖", "手数" (the panel's labels in GBK byte order).
std::vector<std::string> OrderPanelItems();
// Without one: the first market-data front the trading core's gateway was given.
std::string FirstMarketDataFront();
// Without one: the trading core's data centre (false when there is no core).
bool NormalizeInstrumentID(VxDataType::CVxTypeInstrumentID& id);

}  // namespace Option
