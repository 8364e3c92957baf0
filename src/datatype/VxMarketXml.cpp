// The forms of instruments and rates in the trading core's cache file.
#include "datatype/VxMarket.h"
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

void CVxStructMarginRate::BindXml(Utility::TieList& ties) {
    Utility::AddTie(ties, "InstrumentID", InstrumentID, CVxTypeInstrumentID());
    Utility::AddTie(ties, "HedgeFlag", HedgeFlag, CVxEnumHedgeFlag(CVxEnumHedgeFlag::Speculation));
    Utility::AddTie(ties, "LongMarginRatioByMoney", LongMarginRatioByMoney, CVxTypeSRatioByMoney(-kNoValue));
    Utility::AddTie(ties, "LongMarginRatioByVolume", LongMarginRatioByVolume, CVxTypeSRatioByVolume(-kNoValue));
    Utility::AddTie(ties, "ShortMarginRatioByMoney", ShortMarginRatioByMoney, CVxTypeSRatioByMoney(-kNoValue));
    Utility::AddTie(ties, "ShortMarginRatioByVolume", ShortMarginRatioByVolume, CVxTypeSRatioByVolume(-kNoValue));
}

void CVxStructCommissionRate::BindXml(Utility::TieList& ties) {
    Utility::AddTie(ties, "InstrumentID", InstrumentID, CVxTypeInstrumentID());
    Utility::AddTie(ties, "OpenCommissionRatioByMoney", OpenRatioByMoney, CVxTypeSRatioByMoney(-kNoValue));
    Utility::AddTie(ties, "OpenCommissionRatioByVolume", OpenRatioByVolume, CVxTypeSRatioByVolume(-kNoValue));
    Utility::AddTie(ties, "CloseCommissionRatioByMoney", CloseRatioByMoney, CVxTypeSRatioByMoney(-kNoValue));
    Utility::AddTie(ties, "CloseCommissionRatioByVolume", CloseRatioByVolume, CVxTypeSRatioByVolume(-kNoValue));
    Utility::AddTie(ties, "CloseTodayCommissionRatioByMoney", CloseTodayRatioByMoney,
                    CVxTypeSRatioByMoney(-kNoValue));
    Utility::AddTie(ties, "CloseTodayCommissionRatioByVolume", CloseTodayRatioByVolume,
                    CVxTypeSRatioByVolume(-kNoValue));
}

}  // namespace VxDataType
