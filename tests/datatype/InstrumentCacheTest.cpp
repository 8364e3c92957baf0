// The instrument's form in the cache file, written and read through the binding layer.
#include <gtest/gtest.h>

#include <string>

#include "datatype/VxMarket.h"
#include "datatype/VxPosition.h"
#include "xmltie/TiXmlTie.h"

using namespace VxDataType;

namespace {

using InstrumentList = CVxList<CVxStructInstrument, CVxTypeInstrumentID, &CVxStructInstrument::GetKey>;

std::string Save(InstrumentList& list) {
    Utility::TieList ties;
    Utility::AddTie(ties, "m_Instruments", list, InstrumentList());
    std::string text;
    Utility::SaveTiesToString(ties, "root", text);
    return text;
}

InstrumentList Load(const std::string& text) {
    InstrumentList list;
    Utility::TieList ties;
    Utility::AddTie(ties, "m_Instruments", list, InstrumentList());
    EXPECT_TRUE(Utility::LoadTiesFromString(text, ties));
    for (auto& entry : list) entry.second.Normalize();
    return list;
}

}  // namespace

TEST(InstrumentCache, RoundTripKeepsTheStoredFieldsOnly) {
    CVxStructInstrument rb;
    rb.InstrumentID = "rb2410";
    rb.ProductID = "rb";
    rb.VolumeMultiple.value = 10;
    rb.PriceTick.value = 1;
    rb.InstrumentName = "螺纹钢2410";
    rb.IsTrading = 1;
    rb.Normalize();
    CVxStructInstrument spread;
    spread.InstrumentID = "SP m2409&m2501";
    spread.ProductID = "m";
    spread.ExchangeID = CVxEnumExchangeType::DCE;
    spread.ProductClass = CVxEnumProductClass::Combination;
    spread.PriceTick.value = 0.2;
    spread.Normalize();
    InstrumentList list;
    list.Set(rb);
    list.Set(spread);

    std::string text = Save(list);
    EXPECT_NE(text.find("<InstrumentID>SP m2409&amp;m2501</InstrumentID>"), std::string::npos) << text;
    EXPECT_NE(text.find("<ExchangeID>大商所</ExchangeID>"), std::string::npos) << text;
    EXPECT_NE(text.find("<ProductClass>组合</ProductClass>"), std::string::npos) << text;
    EXPECT_NE(text.find("<PriceTick>0.2</PriceTick>"), std::string::npos) << text;
    EXPECT_EQ(text.find("InstrumentName"), std::string::npos);

    InstrumentList back = Load(text);
    ASSERT_EQ(back.size(), 2u);
    const CVxStructInstrument& r = back.At(CVxTypeInstrumentID("rb2410"));
    EXPECT_EQ(r.ProductID.ToString(), "rb");
    EXPECT_EQ(r.VolumeMultiple.value, 10.0);
    EXPECT_EQ(r.PriceTick.value, 1.0);
    EXPECT_EQ(r.PriceDecimals, 0);
    EXPECT_EQ(r.ExchangeID, CVxEnumExchangeType::SHFE);
    EXPECT_EQ(r.ProductClass, CVxEnumProductClass::Futures);
    EXPECT_TRUE(r.InstrumentName.IsEmpty());  // not stored
    EXPECT_EQ(r.IsTrading, 0);
    const CVxStructInstrument& s = back.At(CVxTypeInstrumentID("SP m2409&m2501"));
    EXPECT_EQ(s.ExchangeID, CVxEnumExchangeType::DCE);
    EXPECT_EQ(s.NotSHFE, 1);
    EXPECT_EQ(s.ProductClass, CVxEnumProductClass::Combination);
    EXPECT_EQ(s.PriceDecimals, 1);
    EXPECT_EQ(Save(back), text);
}

TEST(InstrumentCache, MissingAndOddElements) {
    InstrumentList back = Load(
        "<root><m_Instruments>"
        "<item><InstrumentID>IF2412</InstrumentID><ExchangeID>4</ExchangeID></item>"
        "<item><InstrumentID>zz</InstrumentID><VolumeMultiple>0</VolumeMultiple><ProductClass>期货</ProductClass>"
        "<PriceTick>abc</PriceTick></item>"
        "</m_Instruments></root>");
    ASSERT_EQ(back.size(), 2u);
    const CVxStructInstrument& f = back.At(CVxTypeInstrumentID("IF2412"));
    EXPECT_EQ(f.VolumeMultiple.value, 1.0);     // the tie's default
    EXPECT_EQ(f.PriceTick.value, kNoValue);     // the tie's default: no value
    EXPECT_EQ(f.ExchangeID, CVxEnumExchangeType::CFFEX);  // a number reads as the code
    const CVxStructInstrument& z = back.At(CVxTypeInstrumentID("zz"));
    EXPECT_EQ(z.VolumeMultiple.value, 1.0);     // a multiple of 0 is never kept
    EXPECT_EQ(z.PriceTick.value, 0.0);          // present but unreadable: 0
    EXPECT_EQ(z.PriceDecimals, 4);
}

TEST(CustomCombination, DeclaredFormRoundTrips) {
    CVxCustomCombineInstrument combination;
    combination.CombineInstrumentID = "MY rb-hc";
    CVxCustomCombineInstrumentItem leg;
    leg.LegInstrumentID = "rb2410";
    leg.LegMultiple.value = 2;
    combination.Legs.Set(leg);
    leg.LegInstrumentID = "hc2410";
    leg.LegDirection = CVxEnumDirection::Sell;
    leg.LegMultiple.value = 3;
    combination.Legs.Set(leg);
    combination.NoTradeSeconds = 30;

    Utility::TieList ties;
    combination.BindXml(ties);
    std::string text;
    Utility::SaveTiesToString(ties, "item", text);
    EXPECT_NE(text.find("<LegDirection>　卖</LegDirection>"), std::string::npos) << text;

    CVxCustomCombineInstrument back;
    Utility::TieList backTies;
    back.BindXml(backTies);
    ASSERT_TRUE(Utility::LoadTiesFromString(text, backTies));
    EXPECT_EQ(back.CombineInstrumentID.ToString(), "MY rb-hc");
    ASSERT_EQ(back.Legs.size(), 2u);
    EXPECT_EQ(back.Legs.At(CVxTypeInstrumentID("hc2410")).LegDirection, CVxEnumDirection::Sell);
    EXPECT_EQ(back.Legs.At(CVxTypeInstrumentID("rb2410")).LegMultiple.value, 2.0);
    EXPECT_EQ(back.NoTradeSeconds, 30);
}
