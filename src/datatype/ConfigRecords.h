// The small records of the settings and constants files (pane settings, instrument
// groups, per-product defaults, stop-loss settings, fast keys, order-panel items, list
// columns, product aliases) with their keys and XML forms, and the XML form of the
// stop-loss price descriptor.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "datatype/MultiKey.h"
#include "datatype/VxDescriptors.h"
#include "datatype/VxEnums.h"
#include "datatype/VxList.h"
#include "datatype/VxTypes.h"

namespace Utility {
class TieList;
}

namespace VxDataType {

// How one pane is shown; keyed by pane name.
struct CVxStructPaneConfig {
    std::string PaneName;
    bool IsVisible = false;
    bool HideTitle = false;
    CMultiKey FastKey;  // the key that shows the pane
    std::string Alias;  // title shown instead of the name
    std::string GetKey() const { return PaneName; }
    void BindXml(Utility::TieList& ties);
};

// A user's instrument group; keyed by group name.
struct CVxStructCustomInstrument {
    std::string GroupName;
    CMultiKey FastKey;
    std::vector<CVxTypeInstrumentID> Instruments;  // in the user's order
    std::set<CVxTypeInstrumentID> Exceptions;      // instruments left out of the group
    std::string GetKey() const { return GroupName; }
    void BindXml(Utility::TieList& ties);
};

// Per-product (or per-instrument) defaults; kept in file order.
struct CVxStructInstrumentConfig {
    CVxTypeInstrumentID InstrumentID;
    CVxTypeVolume DefaultVolume;  // no value, 0 decimals
    CVxTypeString ShortCode;
    std::string GetKey() const;  // the id in lower case
    void BindXml(Utility::TieList& ties);
};

// Automatic stop settings of one instrument, in price ticks; keyed by the id in lower case.
struct CVxStructAutoStopLoss {
    CVxTypeInstrumentID InstrumentID;
    int StopLoss = 0;
    int StopProfit = 0;
    int TraceStopLoss = 0;
    std::string GetKey() const;
    void BindXml(Utility::TieList& ties);
};

// A key that multiplies the order volume; keyed by its key.
struct CVxStructOptionKeyVolumeMultiple {
    CMultiKey KeyCode;
    CVxTypeVolumeMultiple VolumeMultiple = 1.0;
    CMultiKey GetKey() const { return KeyCode; }
    void BindXml(Utility::TieList& ties);
};

// One item of the vertical order panel; kept in display order.
struct CVxStructOptionNameItem {
    CVxTypeString ItemName;
    std::string GetKey() const { return ItemName; }
    void BindXml(Utility::TieList& ties);
};

// The order panel's own keys.
struct CVxStructOrderPanelFastKey {
    CMultiKey OrderPanelBuy;
    CMultiKey OrderPanelSell;
    CMultiKey OrderPanelOpen;
    CMultiKey OrderPanelCloseToday;
    CMultiKey OrderPanelClose;
    CMultiKey OrderPanelAuto;
    void BindXml(Utility::TieList& ties);
};

// A key that fills or sends an order; keyed by its key.
struct CVxStructOrderFastKey {
    CMultiKey KeyCode;
    CVxEnumDirection Direction = CVxEnumDirection::Buy;
    COptionEnumPriceSelector PriceSelector = COptionEnumPriceSelector::Last;
    CVxTypePriceAdjustLevel PriceAdjust = 0;
    CVxEnumUserAction Action = CVxEnumUserAction::NoAction;
    COptionEnumOrderFastKeyArea EffectiveArea = COptionEnumOrderFastKeyArea::QuoteList;
    CMultiKey GetKey() const { return KeyCode; }
    void BindXml(Utility::TieList& ties);
};

// A key that cancels or modifies orders; keyed by its key.
struct CVxStructOrderActionFastKey {
    CMultiKey KeyCode;
    CVxEnumUserOrderAction Action = CVxEnumUserOrderAction::NoAction;
    CMultiKey GetKey() const { return KeyCode; }
    void BindXml(Utility::TieList& ties);
};

// One column of a list: caption and width in pixels.
struct CVxListColumnDisplay {
    std::string Name;
    int Width = 0;
    void BindXml(Utility::TieList& ties);
    bool operator==(const CVxListColumnDisplay& o) const { return Name == o.Name && Width == o.Width; }
};

// A product code with a Chinese short name or an alias the user may type.
struct CVxStructProductAlias {
    std::string ProductName;
    std::string Alias;
    void BindXml(Utility::TieList& ties);
};

// The stop-loss price as a settings record: the attributes "DescType", "PriceAdjust" and
// "Price"; the fixed flag is not stored.
void BindXml(CVxDescriptorPrice& descriptor, Utility::TieList& ties);

using CVxPaneConfigList = CVxList<CVxStructPaneConfig, std::string, &CVxStructPaneConfig::GetKey>;
using CVxCustomInstrumentList = CVxList<CVxStructCustomInstrument, std::string, &CVxStructCustomInstrument::GetKey>;
using CVxAutoStopLossList = CVxList<CVxStructAutoStopLoss, std::string, &CVxStructAutoStopLoss::GetKey>;
using CVxKeyVolumeMultipleList =
    CVxList<CVxStructOptionKeyVolumeMultiple, CMultiKey, &CVxStructOptionKeyVolumeMultiple::GetKey>;
using CVxOrderFastKeyList = CVxList<CVxStructOrderFastKey, CMultiKey, &CVxStructOrderFastKey::GetKey>;
using CVxOrderActionFastKeyList = CVxList<CVxStructOrderActionFastKey, CMultiKey, &CVxStructOrderActionFastKey::GetKey>;

}  // namespace VxDataType
