// Price and volume descriptors: texts, parsing, equality.
#include "datatype/VxDescriptors.h"

#include <gtest/gtest.h>

using namespace VxDataType;

namespace {

CVxDescriptorPrice Price(int kind, int adjustment, double price, bool fixed) {
    CVxDescriptorPrice d;
    d.kind = kind;
    d.adjustment = adjustment;
    d.price.value = price;
    d.fixed = fixed;
    return d;
}

}  // namespace

TEST(PriceDescriptor, Texts) {
    struct Case {
        CVxDescriptorPrice d;
        const char* text;
    };
    const Case cases[] = {
        {CVxDescriptorPrice(), "市价"},
        {Price(0, 3, 3500, true), "市价"},
        {Price(3, 2, kNoValue, false), "对手价+2T"},
        {Price(3, 0, kNoValue, false), "对手价"},
        {Price(3, 2, 3500, true), "3500.00"},
        {Price(1, 0, 3500, false), "3500.00"},
        {Price(1, 1, 3500, false), "限价+1T"},
        {Price(1, 0, kNoValue, true), "-"},
        {Price(5, -1, kNoValue, false), "买一价-1T"},
        {Price(8, 0, kNoValue, false), "持仓成本价"},
        {Price(12, 0, kNoValue, false), "12"},
        {CVxDescriptorPrice(CVxTypePrice(3412.5, 1)), "3412.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(c.d), c.text);
}

// For an order's direction: a price taken from one side of the book moves down for a
// sell and says so; 对手价, fixed prices and buys read as they are.
TEST(PriceDescriptor, TextsForTheOrdersDirection) {
    const int buy = CVxEnumDirection::Buy, sell = CVxEnumDirection::Sell;
    const struct {
        CVxDescriptorPrice d;
        int direction;
        const char* text;
    } cases[] = {
        {Price(5, 2, kNoValue, false), sell, "买一价-2T"},
        {Price(5, 2, kNoValue, false), buy, "买一价+2T"},
        {Price(6, -1, kNoValue, false), sell, "卖一价+1T"},
        {Price(2, 3, kNoValue, false), sell, "最新价-3T"},
        {Price(5, 0, kNoValue, false), sell, "买一价"},
        {Price(3, 2, kNoValue, false), sell, "对手价+2T"},
        {Price(5, 2, 3500, true), sell, "3500.00"},
        {CVxDescriptorPrice(), sell, "市价"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.d.ToString(c.direction), c.text);
}

TEST(PriceDescriptor, Parse) {
    CVxDescriptorPrice d = Price(1, 4, 10, true);
    EXPECT_TRUE(FromText("最新价", d));
    EXPECT_EQ(d.kind, 2);
    EXPECT_FALSE(d.fixed);
    EXPECT_EQ(d.adjustment, 4);
    EXPECT_EQ(d.price.value, 10.0);

    EXPECT_TRUE(d.FromString("3412.5"));
    EXPECT_EQ(d.kind, 1);
    EXPECT_EQ(d.price.value, 3412.5);
    EXPECT_TRUE(d.fixed);

    d.FromString("abc");
    EXPECT_EQ(d.kind, 1);
    EXPECT_EQ(d.price.value, 0.0);
    EXPECT_TRUE(d.fixed);

    int code = 0;
    EXPECT_TRUE(CVxDescriptorPrice::DescTypeFromString("停板价", code));
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(CVxDescriptorPrice::DescTypeFromString("9", code));
    EXPECT_EQ(code, 9);
    EXPECT_EQ(CVxDescriptorPrice::DescTypeToString(9), "9");
    EXPECT_EQ(CVxDescriptorPrice::DescTypeToString(7), "开仓成本价");
}

TEST(PriceDescriptor, Equality) {
    EXPECT_TRUE(Price(1, 0, 10.0001, true) == Price(1, 3, 10.0, false));
    EXPECT_FALSE(Price(1, 0, 10.002, true) == Price(1, 0, 10.0, true));
    EXPECT_FALSE(Price(3, 1, 5, true) == Price(3, 2, 5, true));
    EXPECT_TRUE(Price(3, 1, 5, true) == Price(3, 1, 9, false));
    EXPECT_FALSE(Price(2, 0, 5, true) == Price(3, 0, 5, true));
}

TEST(VolumeDescriptor, TextsAndParse) {
    CVxDescriptorVolume d;
    d.kind = 1;
    EXPECT_EQ(d.ToString(), "预设");
    d.kind = 0;
    d.volume.value = 5;
    EXPECT_EQ(d.ToString(), "5");
    d.kind = 2;
    d.volume.value = 3;
    d.fixed = true;
    EXPECT_EQ(d.ToString(), "3");
    d.fixed = false;
    EXPECT_EQ(d.ToString(), "全部");
    EXPECT_EQ(CVxDescriptorVolume(CVxTypeVolume(7)).ToString(), "7");

    EXPECT_TRUE(FromText("全部", d));
    EXPECT_EQ(d.kind, 2);
    EXPECT_FALSE(d.fixed);
    EXPECT_TRUE(FromText("12", d));
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.volume.value, 12.0);
    EXPECT_TRUE(d.fixed);
    EXPECT_EQ(CVxDescriptorVolume::KindToString(1), "预设");
}

TEST(PositionDescriptor, KindTexts) {
    const char* texts[] = {"指定持仓", "全部持仓", "指定合约", "指定买卖", "指定合约+买卖"};
    for (int code = 0; code < 5; ++code) EXPECT_EQ(CVxDescriptorPosition::KindToString(code), texts[code]);
    CVxDescriptorPosition d;
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.direction, 1);
    EXPECT_TRUE(d.positions.empty());
}
