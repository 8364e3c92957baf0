// Typed numbers, plain numbers, fixed-width texts and the text adapters.
#include "datatype/VxTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <string>

#include "platform/TextCodec.h"

using namespace VxDataType;

TEST(TypedNumbers, DefaultsAndTexts) {
    EXPECT_EQ(CVxTypePrice().ToString(), "-");
    EXPECT_EQ(CVxTypePrice(3500).ToString(), "3500.00");
    EXPECT_EQ(CVxTypeMoney().ToString(), "0.00");
    EXPECT_EQ(CVxTypeMoney(1234.5).ToString(), "1,234.50");
    EXPECT_EQ(CVxTypeVolume().ToString(), "-");
    EXPECT_EQ(CVxTypeVolume(7).ToString(), "7");
    EXPECT_EQ(CVxTypeMultiple(10).ToString(), "10");
    EXPECT_EQ(CVxTypePercent(0.1234).ToString(), "12.34%");
    EXPECT_EQ(CVxTypePercent(-1).ToString(), "-100.00%");
    EXPECT_EQ(CVxTypePercent().ToString(), "-%");  // no value
    EXPECT_EQ(CVxTypePercent(2e20).ToString(), "-%");
}

TEST(TypedNumbers, FromStringKeepsTheFormat) {
    CVxTypePrice price(0, 1);
    EXPECT_TRUE(price.FromString("3412.56"));
    EXPECT_EQ(price.value, 3412.56);
    EXPECT_EQ(price.ToString(), "3412.6");
    CVxTypeMoney money;
    money.FromString("abc");
    EXPECT_EQ(money.value, 0.0);
    EXPECT_TRUE(money.grouping);
}

TEST(TypedNumbers, ValidityAndZero) {
    EXPECT_TRUE(IsValidNumber(-1e20 * 0.999));
    EXPECT_FALSE(IsValidNumber(1e20));
    EXPECT_FALSE(IsValidNumber(-1e20));
    EXPECT_FALSE(IsValidNumber(kNoValue));
    EXPECT_FALSE(IsValidNumber(-kNoValue));
    EXPECT_TRUE(CVxTypeVolume(0.5e-10).IsZero());
    EXPECT_FALSE(CVxTypeVolume(1e-10).IsZero());
    EXPECT_FALSE(CVxTypePrice().IsValid());
}

TEST(TypedNumbers, ArithmeticKeepsTheLeftFormat) {
    CVxTypePrice a(10.5, 1), b(3.25, 3);
    CVxTypePrice d = a - b;
    EXPECT_EQ(d.value, 7.25);
    EXPECT_EQ(d.decimals, 1);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > 10.0);
    EXPECT_FALSE(a > 10.5);

    CVxTypeMoney m = CVxTypeMoney(100, 0, false) + CVxTypeMoney(0.5);
    EXPECT_EQ(m.value, 100.5);
    EXPECT_EQ(m.ToString(), "101");
    EXPECT_EQ((CVxTypeMoney(1) - CVxTypeMoney(2.5)).ToString(), "-1.50");

    CVxTypeVolume v = CVxTypeVolume(3, 1) + 2.0;
    EXPECT_EQ(v.value, 5.0);
    EXPECT_EQ(v.decimals, 1);

    CVxTypeMoney scaled = CVxTypeMoney(2000, 2, true) * 1.5;
    EXPECT_EQ(scaled.ToString(), "3,000.00");

    CVxTypePrice product = MultiplyValues(CVxTypePrice(2.5, 2), CVxTypeVolume(3));
    EXPECT_EQ(product.value, 7.5);
    EXPECT_EQ(product.ToString(), "8");

    CVxTypeMoney amount(CVxTypePrice(3500, 1), CVxTypeVolume(10));
    EXPECT_EQ(amount.ToString(), "35,000.00");
}

TEST(TypedNumbers, DivisionByZeroGivesNoValue) {
    EXPECT_EQ(DivideNumber(CVxTypeMoney(5), CVxTypeMoney(0)).ToString(), "-");
    EXPECT_EQ(DivideNumber(CVxTypeMoney(5), CVxTypeVolume(1e-11)).value, kNoValue);
    CVxTypeMoney q = DivideNumber(CVxTypeMoney(10, 0, true), CVxTypeVolume(4));
    EXPECT_EQ(q.value, 2.5);
    EXPECT_EQ(q.ToString(), "2.50");
    EXPECT_FALSE(q.grouping);
}

TEST(TypedNumbers, SignedByDirection) {
    CVxTypePrice p(12.345, 3);
    EXPECT_EQ(SignedByDirection(1, p).ToString(), "12.345");
    EXPECT_EQ(SignedByDirection(2, p).ToString(), "-12.35");
    EXPECT_EQ(SignedByDirection(2, CVxTypeMoney(1234, 0, false)).ToString(), "-1,234.00");
}

TEST(TypedNumbers, VolumeAndPriceToleranceOfOneThousandth) {
    EXPECT_FALSE(CVxTypeVolume(3.0) != CVxTypeVolume(3.0009));
    EXPECT_TRUE(CVxTypeVolume(3.0) != CVxTypeVolume(3.002));
    EXPECT_TRUE(CVxTypePrice(10.0001) == CVxTypePrice(10.0));
    EXPECT_FALSE(CVxTypePrice(10.002) == CVxTypePrice(10.0));
}

TEST(TypedNumbers, MultiplyVolumeTakesTheWholeNumber) {
    EXPECT_EQ(MultiplyVolume(1.5, CVxTypeVolume(3)).value, 4.0);
    EXPECT_EQ(MultiplyVolume(0.5, CVxTypeVolume(3)).value, 1.0);
    EXPECT_EQ(MultiplyVolume(0.7, CVxTypeVolume(10)).value, 7.0);  // 6.9999… + 0.1
    EXPECT_EQ(MultiplyVolume(2, CVxTypeVolume()).value, kNoValue);
}

TEST(PlainNumbers, IntsFlagsAndDoubles) {
    CVxTypePriceAdjustLevel level;
    EXPECT_TRUE(FromText("-3", level));
    EXPECT_EQ(level, -3);
    EXPECT_EQ(ToText(level), "-3");
    CVxTypeBool flag(7);
    EXPECT_EQ(ToText(flag), "1");
    EXPECT_EQ(ToText(CVxTypeBool(0)), "0");
    EXPECT_EQ(ToText(CVxTypeIsDiscountCZCE(1)), "1");
    CVxTypeVolumeMultiple multiple;
    FromText("2.5", multiple);
    EXPECT_EQ(ToText(multiple), "2.5");
    EXPECT_EQ(ToText(CVxTypeDouble(1234567)), "1234567");
}

TEST(PlainNumbers, RateTexts) {
    struct Case {
        double value;
        const char* byMoney;
        const char* byVolume;
    };
    const Case cases[] = {
        {0.0005, "0.05%", "0.0005"}, {0, "", ""},       {5e-11, "", ""},          {-5e-11, "", ""},
        {-1e-10, "-", "-"},          {kNoValue, "-", "-"}, {1e20, "-", "-"},     {12.5, "1250%", "12.5"},
        {1234567, "1.23457e+08%", "1.23457e+06"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVxTypeSRatioByMoney(c.value).ToString(), c.byMoney) << c.value;
        EXPECT_EQ(CVxTypeSRatioByVolume(c.value).ToString(), c.byVolume) << c.value;
    }
    EXPECT_EQ(CVxTypeSRatioByMoney().ToString(), "-");
}

TEST(PlainNumbers, AccountRiskFollowsTheOldRiskFlag) {
    struct Case {
        bool oldRule;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {false, 0.25, "25.0%"},      {false, 0, "0.0%"},     {false, kNoValue, "-"},
        {true, 0.25, "400.0%"},      {true, 0, ""},          {true, kNoValue, "-"},
        {true, 4, "25.0%"},          {false, 1.23456, "123.5%"},
    };
    for (const Case& c : cases) {
        OldRiskAlgFlag = c.oldRule;
        EXPECT_EQ(CVxTypeAccountRisk(c.value).ToString(), c.text) << c.oldRule << ' ' << c.value;
    }
    OldRiskAlgFlag = false;
}

TEST(FixedTexts, BoundedCopyIntoAZeroFilledField) {
    CVxTypeInstrumentID id(std::string(40, 'x'));
    EXPECT_EQ(id.ToString(), std::string(30, 'x'));
    id.Assign("IF1709");
    EXPECT_EQ(id.View(), "IF1709");
    // Nothing of the longer text is left behind the terminator.
    for (std::size_t i = 6; i < CVxTypeInstrumentID::kSize; ++i) EXPECT_EQ(id.c_str()[i], '\0') << i;
    CVxTypeDate date("202401019999");
    EXPECT_EQ(date.ToString(), "20240101");
    CVxTypeBrokerID broker;
    EXPECT_TRUE(broker.IsEmpty());
    EXPECT_TRUE(FromText("9999", broker));
    EXPECT_EQ(ToText(broker), "9999");
}

TEST(FixedTexts, CutsOnlyAtCharacterBoundaries) {
    // 10 bytes allowed: "ab" and two 3-byte characters fit, the third does not.
    CVxTypeUserProductInfo info("ab合约代码");
    EXPECT_EQ(info.View(), "ab合约");
    // Chinese names count GBK bytes (20): ten characters fit, the eleventh does not.
    std::string name;
    for (int i = 0; i < 11; ++i) name += "螺";
    CVxTypeInstrumentName instrumentName(name);
    EXPECT_EQ(Platform::GbkLength(instrumentName.View()), 20u);
    EXPECT_EQ(instrumentName.View().size(), 30u);
    CVxTypeInstrumentName mixed("螺纹钢2410abcdefghijklmnop");
    EXPECT_EQ(mixed.View(), "螺纹钢2410abcdefghij");
    EXPECT_EQ(CVxTypeInstrumentName("螺纹钢2410abcdefg").View(), "螺纹钢2410abcdefg");  // 20 bytes, 17 in GBK
    EXPECT_EQ(CVxTypeInstrumentName("螺纹钢2410abcdefghijk").View(), "螺纹钢2410abcdefghij");  // 24 bytes, 21 in GBK
    // A message of 80 GBK bytes keeps 40 Chinese characters.
    std::string message;
    for (int i = 0; i < 50; ++i) message += "错";
    EXPECT_EQ(CVxTypeErrmsg(message).View().size(), 40 * 3u);
}

// A password's copies (in parameters, messages, dialogs) overwrite their text when they
// go; an id does not need to.
TEST(FixedTexts, APasswordIsOverwrittenWhenItGoes) {
    alignas(CVxTypePassword) unsigned char storage[sizeof(CVxTypePassword)];
    const CVxTypePassword typed("the-password");
    auto* copy = new (storage) CVxTypePassword(typed);
    EXPECT_EQ(copy->View(), "the-password");
    copy->~CVxTypePassword();
    for (std::size_t i = 0; i < sizeof storage; ++i) ASSERT_EQ(storage[i], 0) << i;
}

TEST(FixedTexts, InstrumentDisplayOfCombinations) {
    struct Case {
        const char* id;
        const char* shown;
    };
    const Case cases[] = {
        {"SP m1709&m1801", "m1709/m1801"}, {"m1709&m1801", "m1709&m1801"}, {"IF1709", "IF1709"},
        {"SP a&b", "a/b"},                 {"a&b c", "a&b c"},             {"SP a1", "SP a1"},
        {" a&b", "a/b"},                   {"SPC a1&", "a1/"},
    };
    for (const Case& c : cases) EXPECT_EQ(CVxTypeInstrumentID(c.id).ToString(), c.shown) << c.id;
    EXPECT_EQ(CVxTypeInstrumentID("SP m1709&m1801").View(), "SP m1709&m1801");
}

TEST(FixedTexts, InstrumentIdsOrderByteWise) {
    std::set<CVxTypeInstrumentID> ids = {"b", "a2", "a10", "A", "a"};
    std::string order;
    for (const auto& id : ids) order += id.ToString() + ",";
    EXPECT_EQ(order, "A,a,a10,a2,b,");
    EXPECT_TRUE(CVxTypeInstrumentID("rb2410") == CVxTypeInstrumentID("rb2410"));
    EXPECT_FALSE(CVxTypeInstrumentID("rb2410") == CVxTypeInstrumentID("rb2410 "));
}

// Whole fields compare as their texts do as unsigned bytes, wherever in the field two
// texts first differ (in its first eight bytes, further on, in its last bytes), in fields
// shorter than eight bytes, one word long and a word and a bit.
template <class Field>
void ExpectOrderedAsTexts(const std::string& a, const std::string& b) {
    const int texts = a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    const Field x(a), y(b);
    const int fields = Field::Compare(x, y) < 0 ? -1 : Field::Compare(x, y) > 0 ? 1 : 0;
    EXPECT_EQ(fields, texts) << a << " / " << b;
    EXPECT_EQ(x < y, texts < 0) << a << " / " << b;
    EXPECT_EQ(y < x, texts > 0) << a << " / " << b;
    EXPECT_EQ(x == y, texts == 0) << a << " / " << b;
}

TEST(FixedTexts, WholeFieldsCompareAsTheirTextsDo) {
    const std::string longest(CVxTypeInstrumentID::kLimit, 'x');
    const std::pair<std::string, std::string> ids[] = {
        {"rb2410", "rb2410"},
        {"rb2410", "rb2411"},
        {"SP a2409&a2501", "SP a2409&a2505"},         // apart past the first word
        {"SP a2409&a2501", "SP a2409&a2501 "},        // one longer than the other
        {longest, longest.substr(0, 30 - 1) + "y"},   // apart in the last byte
        {longest.substr(0, 23) + "a", longest.substr(0, 23) + "b"},  // where the last word overlaps
        {longest.substr(0, 26) + "a", longest.substr(0, 26) + "b"},  // in the last word only
        {"\xe8\x9e\xba\xe7\xba\xb9", "zz"},             // bytes above 0x7f come last
        {"", "a"},
    };
    for (const auto& [a, b] : ids) {
        ExpectOrderedAsTexts<CVxTypeInstrumentID>(a, b);
        ExpectOrderedAsTexts<CVxTypeInstrumentID>(b, a);
    }
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"20240105", "20240106"}, {"20240105", "2024010"},
                               {"20231231", "20240101"}, {"20240105", "20240105"}}) {
        ExpectOrderedAsTexts<CVxTypeDate>(a, b);  // nine bytes
        ExpectOrderedAsTexts<CVxTypeDate>(b, a);
    }
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"001", "002"}, {"01", "001"}, {"\xe9\x93\xb6", "1"}}) {
        ExpectOrderedAsTexts<CVxTypeBankID>(a, b);  // four bytes
        ExpectOrderedAsTexts<CVxTypeBankID>(b, a);
    }
}

TEST(FixedTexts, ExchangeNumbersSortByValueAndDropBlanks) {
    EXPECT_TRUE(CVxTypeOrderSysID("99") < CVxTypeOrderSysID("123"));
    EXPECT_TRUE(CVxTypeOrderSysID("123") < CVxTypeOrderSysID("124"));
    EXPECT_FALSE(CVxTypeOrderSysID("124") < CVxTypeOrderSysID("123"));
    EXPECT_TRUE(CVxTypeTradeID("     99") < CVxTypeTradeID("    123"));  // blanks before digits
    EXPECT_EQ(CVxTypeTradeID("      123").ToString(), "123");
    EXPECT_EQ(CVxTypeOrderSysID(std::string(20, ' ')).ToString(), "");
    std::map<CVxTypeTradeID, int> byNumber = {{"10", 1}, {"9", 2}, {"100", 3}};
    EXPECT_EQ(byNumber.begin()->second, 2);
    EXPECT_EQ(byNumber.rbegin()->second, 3);
}

TEST(Texts, StringsAndMessages) {
    CVxTypeString s;
    EXPECT_TRUE(FromText("螺纹", s));
    EXPECT_EQ(ToText(s), "螺纹");
    CVxTypeMsg msg("下单失败", 31);
    EXPECT_EQ(msg.title, "");
    EXPECT_EQ(msg.text, "下单失败");
    EXPECT_EQ(msg.code, 31);
    CVxTypeMsg copy = msg;
    EXPECT_EQ(copy.text, msg.text);
    EXPECT_EQ(CVxTypeMsg().code, -1);
}
