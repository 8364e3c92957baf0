// The XML form of user-defined combinations and their legs.
#include "datatype/VxPosition.h"
#include "xmltie/TiXmlTie.h"

namespace VxDataType {

void CVxCustomCombineInstrumentItem::BindXml(Utility::TieList& ties) {
    Utility::AddTie(ties, "LegInstrumentID", LegInstrumentID, CVxTypeInstrumentID());
    Utility::AddTie(ties, "LegDirection", LegDirection, CVxEnumDirection(CVxEnumDirection::Buy));
    Utility::AddTie(ties, "LegMultiple", LegMultiple, CVxTypeMultiple());
}

void CVxCustomCombineInstrument::BindXml(Utility::TieList& ties) {
    Utility::AddTie(ties, "CombineInstrumentID", CombineInstrumentID, CVxTypeInstrumentID());
    Utility::AddTie(ties, "Legs", Legs, CVxCustomCombineLegList());
    Utility::AddTie(ties, "SingleStepVolume", SingleStepVolume, CVxTypeVolume());
    Utility::AddTie(ties, "PriceInRange", PriceInRange, CVxTypePrice());
    Utility::AddTie(ties, "NoTradeSeconds", NoTradeSeconds, CVxTypeSecond());
}

}  // namespace VxDataType
