// Enumeration texts: exact bytes, round trips, shared texts and unknown codes.
#include "datatype/VxEnums.h"

#include <gtest/gtest.h>

#include <string>

#include "datatype/VxConvert.h"
#include "datatype/VxTypes.h"

using namespace VxDataType;

namespace {

// Every code shows its table text and reads back to the smallest code sharing it; an
// unknown code shows as its number and reads back through that number.
template <class E>
void ExpectRoundTrip(const char* name) {
    // Every enum runs the same assertions, so this puts the enum's name into each failure message.
    SCOPED_TRACE(name);
    const CVxTextMap& map = E::GetTextMap();
    for (const auto& [code, text] : map) {
        EXPECT_EQ(E::ToString(code), text);
        // The expected code is found by scanning the whole table, independent of the order in
        // which FromString looks. For a text shared by two codes, both passes of the outer loop
        // must arrive at the same smaller code.
        int smallest = code;
        for (const auto& [other, otherText] : map)
            if (otherText == text && other < smallest) smallest = other;
        // The start value must be overwritten. Starting at 0 would let an untouched result pass
        // wherever 0 is the expected code.
        int parsed = -99;
        EXPECT_TRUE(E::FromString(text, parsed));
        EXPECT_EQ(parsed, smallest);
        // The same mapping is checked again through the free functions ToText and FromText, which
        // work on an enum object instead of a bare code.
        E value(code);
        EXPECT_EQ(ToText(value), text);
        E back;
        EXPECT_TRUE(FromText(text, back));
        EXPECT_EQ(back.code, smallest);
    }
    // The ASSERT guards the samples themselves: should a table gain one of these codes, the helper
    // stops for that enum, because the checks below hold only for codes outside the table.
    for (int unknown : {-7, 1000, 12345}) {
        ASSERT_EQ(map.count(unknown), 0u);
        EXPECT_EQ(E::ToString(unknown), IntToText(unknown));
        int parsed = 0;
        // False means "no such text in the table", not "nothing stored": "-7" returns false and
        // still leaves -7 in the result.
        EXPECT_FALSE(E::FromString(IntToText(unknown), parsed));
        EXPECT_EQ(parsed, unknown);
    }
    // Text that is neither in the table nor a number resets the result to 0. The 5 shows that the
    // old value does not survive.
    int parsed = 5;
    EXPECT_FALSE(E::FromString("not a text", parsed));
    EXPECT_EQ(parsed, 0);
}

}  // namespace

// A new enum has to be added here by hand to be covered. For an enum with an empty table the first
// loop of the helper does nothing, and only the unknown-code part tests it.
TEST(Enums, EveryTableRoundTrips) {
    ExpectRoundTrip<CVxEnumDirection>("Direction");
    ExpectRoundTrip<CVxEnumOffsetFlag>("OffsetFlag");
    ExpectRoundTrip<CVxEnumHedgeFlag>("HedgeFlag");
    ExpectRoundTrip<CVxEnumExchangeType>("ExchangeType");
    ExpectRoundTrip<CVxEnumOrderPriceType>("OrderPriceType");
    ExpectRoundTrip<CVxEnumOrderTimeConditionType>("OrderTimeConditionType");
    ExpectRoundTrip<CVxEnumOrderType>("OrderType");
    ExpectRoundTrip<CVxEnumForceCloseReason>("ForceCloseReason");
    ExpectRoundTrip<CVxEnumPositionDate>("PositionDate");
    ExpectRoundTrip<CVxEnumTradeCode>("TradeCode");
    ExpectRoundTrip<CVxEnumFloatProfitAlgorithm>("FloatProfitAlgorithm");
    ExpectRoundTrip<CVxEnumMarginAlgorithm>("MarginAlgorithm");
    ExpectRoundTrip<CVxEnumInstrumentStatus>("InstrumentStatus");
    ExpectRoundTrip<CVxEnumParkedStatus>("ParkedStatus");
    ExpectRoundTrip<CVxEnumCompareType>("CompareType");
    ExpectRoundTrip<CVxEnumUserAction>("UserAction");
    ExpectRoundTrip<CVxEnumUserOrderAction>("UserOrderAction");
    ExpectRoundTrip<COptionEnumPriceSelector>("PriceSelector");
    ExpectRoundTrip<COptionEnumPositionPriceSelector>("PositionPriceSelector");
    ExpectRoundTrip<COptionEnumOrderFastKeyArea>("OrderFastKeyArea");
    ExpectRoundTrip<CVxEnumTradeType>("TradeType");
    ExpectRoundTrip<CVxEnumProductClass>("ProductClass");
    ExpectRoundTrip<CVxEnumPositionDetailCombineType>("PositionDetailCombineType");
    ExpectRoundTrip<CVxEnumOrderKind>("OrderKind");
    ExpectRoundTrip<CVxEnumOrderStatus>("OrderStatus");
    ExpectRoundTrip<CVxEnumOrderSubmitStatus>("OrderSubmitStatus");
    ExpectRoundTrip<CVxEnumOrderAction>("OrderAction");
}

// The round trip walks whatever rows exist, so a lost row would pass there unnoticed. These sizes
// catch it.
TEST(Enums, TableSizes) {
    EXPECT_EQ(CVxEnumOrderPriceType::GetTextMap().size(), 15u);
    EXPECT_EQ(CVxEnumMarginAlgorithm::GetTextMap().size(), 5u);
    EXPECT_EQ(CVxEnumInstrumentStatus::GetTextMap().size(), 8u);
    EXPECT_EQ(CVxEnumUserAction::GetTextMap().size(), 10u);
    EXPECT_EQ(CVxEnumUserOrderAction::GetTextMap().size(), 11u);
    EXPECT_TRUE(CVxEnumOrderStatus::GetTextMap().empty());
}

TEST(Enums, DirectionTextsCarryTheIdeographicSpace) {
    EXPECT_EQ(CVxEnumDirection::ToString(1), "\xE4\xB9\xB0\xE3\x80\x80");  // 买 U+3000
    EXPECT_EQ(CVxEnumDirection::ToString(2), "\xE3\x80\x80\xE5\x8D\x96");  // U+3000 卖
    EXPECT_EQ(CVxEnumDirection::ToString(0), "0");
    EXPECT_EQ(CVxEnumDirection::ToString(7), "7");
    int code = 9;
    // The match is exact: the character without its trailing U+3000 is not found, and as it is no
    // number either, the code falls to 0.
    EXPECT_FALSE(CVxEnumDirection::FromString("买", code));
    EXPECT_EQ(code, 0);
    // "2" is the number of a known code but not its text, so the result is false although the code
    // stored is right.
    EXPECT_FALSE(CVxEnumDirection::FromString("2", code));
    EXPECT_EQ(code, 2);
}

TEST(Enums, ExactTexts) {
    EXPECT_EQ(CVxEnumForceCloseReason::ToString(6), "其它");
    EXPECT_EQ(CVxEnumForceCloseReason::ToString(1), "资金不足");
    // 'G' has the value 71 and no row here, so it shows as that decimal number, not as the letter.
    // 'F', one below it, is in the table.
    EXPECT_EQ(CVxEnumOrderPriceType::ToString('G'), "71");
    EXPECT_EQ(CVxEnumOrderPriceType::ToString('F'), "买一价+3T");
    EXPECT_EQ(CVxEnumCompareType::ToString(0), "＞");
    EXPECT_EQ(CVxEnumCompareType::ToString(3), "≤");
    EXPECT_EQ(CVxEnumFloatProfitAlgorithm::ToString('2'), "浮盈不计，浮亏计");
    EXPECT_EQ(CVxEnumUserAction::ToString(8), "8");
    EXPECT_EQ(CVxEnumUserOrderAction::ToString(0), " ");
    EXPECT_EQ(CVxEnumTradeCode::ToString(0), "未知交易编码");
    EXPECT_EQ(CVxEnumOrderKind::ToString(5), "条件单(服务器)");
}

// Some codes are small numbers and others are characters, and both can sit in one table. The
// character '3' has the value 51, so dropping or adding the quotes silently selects another row.
TEST(Enums, SharedAndLookAlikeCodes) {
    // The number 3 and the character '3' are different margin rules.
    EXPECT_EQ(CVxEnumMarginAlgorithm::ToString(3), "盘中按最新价计算, 盘后按结算价计算");
    EXPECT_EQ(CVxEnumMarginAlgorithm::ToString('3'), "按最新均价计算");
    int code = 0;
    EXPECT_TRUE(CVxEnumMarginAlgorithm::FromString("盘中按最新价计算, 盘后按结算价计算", code));
    EXPECT_EQ(code, 3);
    // Two codes share one text: the smaller is found.
    EXPECT_TRUE(CVxEnumParkedStatus::FromString("已发送", code));
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(CVxEnumOrderKind::FromString("预埋单", code));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(CVxEnumUserAction::FromString(" ", code));
    EXPECT_EQ(code, 0);
}

TEST(Enums, OperationsOnCodes) {
    EXPECT_EQ(CVxEnumDirection(2).Opposite(), CVxEnumDirection::Buy);
    EXPECT_EQ(CVxEnumDirection(1).Opposite(), CVxEnumDirection::Sell);
    // The unset direction 0 is treated like Sell and turns into Buy, so Opposite gives a usable
    // direction even here.
    EXPECT_EQ(CVxEnumDirection(0).Opposite(), CVxEnumDirection::Buy);
    EXPECT_EQ(CVxEnumExchangeType(1).ToExchangeID(), "SHFE");
    EXPECT_EQ(CVxEnumExchangeType(2).ToExchangeID(), "DCE");
    EXPECT_EQ(CVxEnumExchangeType(3).ToExchangeID(), "CZCE");
    EXPECT_EQ(CVxEnumExchangeType(4).ToExchangeID(), "CFFEX");
    // Codes just outside 1 to 4 give an empty id instead of a number, unlike ToString.
    EXPECT_EQ(CVxEnumExchangeType(0).ToExchangeID(), "");
    EXPECT_EQ(CVxEnumExchangeType(5).ToExchangeID(), "");
    EXPECT_TRUE(CVxEnumHedgeFlag('1') < CVxEnumHedgeFlag('3'));
    EXPECT_TRUE(CVxEnumHedgeFlag() != CVxEnumHedgeFlag::Speculation);
    CVxEnumOffsetFlag offset;
    // The member form writes into the object's own code, and does so even when it returns false:
    // the offset now holds 7, which a caller ignoring the result would carry on with.
    EXPECT_FALSE(offset.FromString("7"));
    EXPECT_EQ(offset.code, 7);
}
