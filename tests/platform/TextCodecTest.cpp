// UTF-8 <-> GBK conversion, GBK byte counts and cuts on character boundaries.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(TextCodec, ChineseTextsRoundTripThroughGbk) {
    const char* texts[] = {"异常: 索引未找到", "读取系统配置文件失败", "平今仓位不足", "买　",
                           "下单失败, 委托单被交易所拒绝", "plain ASCII", "", "结算单_20261212"};
    for (const char* t : texts) {
        std::string gbk = Utf8ToGbk(t);
        EXPECT_EQ(GbkToUtf8(gbk), t) << t;
    }
    // Known GBK bytes: 买 = C2 F2, the ideographic space = A1 A1.
    EXPECT_EQ(Utf8ToGbk("买　"), "\xC2\xF2\xA1\xA1");
    EXPECT_EQ(GbkToUtf8("\xC2\xF2"), "买");
}

TEST(TextCodec, UnconvertibleAndBrokenInputBecomesQuestionMarks) {
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z");  // an emoji has no GBK form
    EXPECT_EQ(Utf8ToGbk("a\xFF" "b"), "a?b");           // not UTF-8
    EXPECT_EQ(GbkToUtf8("a\xC2"), "a?");               // lead byte without trail byte
}

TEST(TextCodec, GbkLengthCountsTwoBytesPerChineseCharacter) {
    EXPECT_EQ(GbkLength("ABC"), 3u);
    EXPECT_EQ(GbkLength("合约"), 4u);
    EXPECT_EQ(GbkLength("IF合约"), 6u);
    EXPECT_EQ(GbkLength(""), 0u);
}

TEST(TextCodec, CutsNeverSplitACharacter) {
    std::string s = "ab合约";  // 2 + 3 + 3 bytes
    EXPECT_EQ(Utf8PrefixLength(s, 8), 8u);
    EXPECT_EQ(Utf8PrefixLength(s, 7), 5u);
    EXPECT_EQ(Utf8PrefixLength(s, 4), 2u);
    EXPECT_EQ(Utf8PrefixLength(s, 0), 0u);

    char field[6];
    CopyToField(field, sizeof field, s);
    EXPECT_STREQ(field, "ab合");
    CopyToField(field, 3, s);
    EXPECT_STREQ(field, "ab");

    std::string g = Utf8ToGbk("ab合约");  // 2 + 2 + 2 bytes
    EXPECT_EQ(GbkPrefixLength(g, 5), 4u);
    CopyToField(field, 6, g, true);
    EXPECT_EQ(std::string(field), g.substr(0, 4));
}
