// The instrument's form in the trading core's cache file.
#include "datatype/VxMarket.h"
#include "datatype/XmlForms.h"
#include "xmltie/TiXmlTie.h"

namespace VxDataType {

void CVxStructInstrument::BindXml(Utility::TieList& ties) {
    Utility::AddTie(ties, "InstrumentID", InstrumentID, CVxTypeInstrumentID());
    Utility::AddTie(ties, "VolumeMultiple", VolumeMultiple, CVxTypeMultiple(1.0, 0));
    Utility::AddTie(ties, "PriceTick", PriceTick, CVxTypePrice(kNoValue, 2));
    Utility::AddTie(ties, "ProductClass", ProductClass, CVxEnumProductClass(CVxEnumProductClass::Futures));
    Utility::AddTie(ties, "ExchangeID", ExchangeID, CVxEnumExchangeType(CVxEnumExchangeType::SHFE));
    Utility::AddTie(ties, "ProductID", ProductID, CVxTypeInstrumentID());
}

}  // namespace VxDataType
