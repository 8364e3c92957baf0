// Keys and XML forms of the configuration records.
#include "datatype/ConfigRecords.h"

#include <cctype>

#include "xmltie/TiXmlTie.h"

namespace VxDataType {

using Utility::AddAttributeTie;
using Utility::AddTie;

namespace {

std::string LowerCase(std::string_view text) {
    std::string key(text);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

void CVxStructPaneConfig::BindXml(Utility::TieList& ties) {
    AddAttributeTie(ties, "PaneName", PaneName, std::string());
    AddAttributeTie(ties, "IsVisible", IsVisible, false);
    AddAttributeTie(ties, "HideTitle", HideTitle, false);
    AddAttributeTie(ties, "FastKey", FastKey, CMultiKey());
    AddAttributeTie(ties, "Alias", Alias, std::string());
}

void CVxStructCustomInstrument::BindXml(Utility::TieList& ties) {
    AddAttributeTie(ties, "GroupName", GroupName, std::string());
    AddAttributeTie(ties, "FastKey", FastKey, CMultiKey());
    AddTie(ties, "Instruments", Instruments, std::vector<CVxTypeInstrumentID>());
    AddTie(ties, "Exceptions", Exceptions, std::set<CVxTypeInstrumentID>());
}

std::string CVxStructInstrumentConfig::GetKey() const { return LowerCase(InstrumentID.View()); }

void CVxStructInstrumentConfig::BindXml(Utility::TieList& ties) {
    AddTie(ties, "InstrumentID", InstrumentID, CVxTypeInstrumentID());
    AddTie(ties, "DefaultVolume", DefaultVolume, CVxTypeVolume());
    AddTie(ties, "ShortCode", ShortCode, CVxTypeString());
}

std::string CVxStructAutoStopLoss::GetKey() const { return LowerCase(InstrumentID.View()); }

void CVxStructAutoStopLoss::BindXml(Utility::TieList& ties) {
    AddTie(ties, "InstrumentID", InstrumentID, CVxTypeInstrumentID());
    AddTie(ties, "StopLoss", StopLoss, 0);
    AddTie(ties, "StopProfit", StopProfit, 0);
    AddTie(ties, "TraceStopLoss", TraceStopLoss, 0);
}

void CVxStructOptionKeyVolumeMultiple::BindXml(Utility::TieList& ties) {
    AddTie(ties, "KeyCode", KeyCode, CMultiKey());
    AddTie(ties, "VolumeMultiple", VolumeMultiple, CVxTypeVolumeMultiple(1.0));
}

void CVxStructOptionNameItem::BindXml(Utility::TieList& ties) {
    AddAttributeTie(ties, "ItemName", ItemName, CVxTypeString());
}

void CVxStructOrderPanelFastKey::BindXml(Utility::TieList& ties) {
    AddTie(ties, "OrderPanelBuy", OrderPanelBuy, CMultiKey());
    AddTie(ties, "OrderPanelSell", OrderPanelSell, CMultiKey());
    AddTie(ties, "OrderPanelOpen", OrderPanelOpen, CMultiKey());
    AddTie(ties, "OrderPanelCloseToday", OrderPanelCloseToday, CMultiKey());
    AddTie(ties, "OrderPanelClose", OrderPanelClose, CMultiKey());
    AddTie(ties, "OrderPanelAuto", OrderPanelAuto, CMultiKey());
}

void CVxStructOrderFastKey::BindXml(Utility::TieList& ties) {
    AddTie(ties, "KeyCode", KeyCode, CMultiKey());
    AddTie(ties, "Direction", Direction, CVxEnumDirection(CVxEnumDirection::Buy));
    AddTie(ties, "PriceSelector", PriceSelector, COptionEnumPriceSelector(COptionEnumPriceSelector::Last));
    AddTie(ties, "PriceAdjust", PriceAdjust, CVxTypePriceAdjustLevel(0));
    AddTie(ties, "Action", Action, CVxEnumUserAction(CVxEnumUserAction::NoAction));
    AddTie(ties, "EffectiveArea", EffectiveArea, COptionEnumOrderFastKeyArea(COptionEnumOrderFastKeyArea::QuoteList));
}

void CVxStructOrderActionFastKey::BindXml(Utility::TieList& ties) {
    AddTie(ties, "KeyCode", KeyCode, CMultiKey());
    AddTie(ties, "Action", Action, CVxEnumUserOrderAction(CVxEnumUserOrderAction::NoAction));
}

void CVxListColumnDisplay::BindXml(Utility::TieList& ties) {
    AddAttributeTie(ties, "Name", Name, std::string());
    AddAttributeTie(ties, "Width", Width, 0);
}

void CVxStructProductAlias::BindXml(Utility::TieList& ties) {
    AddAttributeTie(ties, "ProductName", ProductName, std::string());
    AddAttributeTie(ties, "Alias", Alias, std::string());
}

void BindXml(CVxDescriptorPrice& descriptor, Utility::TieList& ties) {
    AddAttributeTie(ties, "DescType", descriptor.kind, CVxDescriptorPrice::DescType(CVxDescriptorPrice::DescType::Market));
    AddAttributeTie(ties, "PriceAdjust", descriptor.adjustment, CVxTypePriceAdjustLevel(0));
    AddAttributeTie(ties, "Price", descriptor.price, CVxTypePrice());
}

}  // namespace VxDataType
