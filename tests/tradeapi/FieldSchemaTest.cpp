// The member tables describe every structure exactly, and the wire form keeps values.
#include "tradeapi/FieldSchema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace TradeApi;
using namespace TradeApi::Wire;

namespace {

std::size_t AlignOf(MemberKind k) {
    switch (k) {
    case MemberKind::Int: return 4;
    case MemberKind::Double: return 8;
    default: return 1;
    }
}

}  // namespace

// The tables are written by hand beside the structures: a member left out or listed out
// of order shows as an offset or size that the natural layout does not give.
TEST(FieldSchema, EveryTableMatchesTheNaturalLayoutOfItsStructure) {
    for (int i = 1; i < static_cast<int>(FieldId::Count); ++i) {
        const FieldSchema* s = SchemaOf(static_cast<FieldId>(i));
        ASSERT_NE(s, nullptr);
        std::size_t offset = 0, maxAlign = 1, wire = 0;
        for (std::uint16_t m = 0; m < s->count; ++m) {
            const FieldMember& mem = s->members[m];
            std::size_t a = AlignOf(mem.kind);
            maxAlign = std::max(maxAlign, a);
            offset = (offset + a - 1) / a * a;
            EXPECT_EQ(mem.offset, offset) << s->name << " member " << m;
            offset += mem.size;
            wire += mem.size;
        }
        EXPECT_EQ(s->size, (offset + maxAlign - 1) / maxAlign * maxAlign) << s->name;
        EXPECT_EQ(s->wireSize, wire) << s->name;
    }
    EXPECT_EQ(SchemaOf(FieldId::None), nullptr);
    EXPECT_EQ(SchemaOf(FieldId::Count), nullptr);
}

TEST(FieldSchema, ValuesSurviveTheWire) {
    CThostFtdcOrderField in{};
    std::strcpy(in.InstrumentID, "rb2405");
    std::strcpy(in.StatusMsg, "\xC8\xAB\xB2\xBF\xB3\xC9\xBD\xBB");  // GBK "全部成交"
    in.Direction = '1';
    in.LimitPrice = 3850.5;
    in.StopPrice = 1e50;
    in.SessionID = -123456789;
    in.VolumeTotalOriginal = 7;
    std::string wire;
    EncodeField(FieldId::CThostFtdcOrderField, &in, wire);
    ASSERT_EQ(wire.size(), SchemaOf(FieldId::CThostFtdcOrderField)->wireSize);
    CThostFtdcOrderField out;
    std::memset(&out, 0x55, sizeof out);
    ASSERT_TRUE(DecodeField(FieldId::CThostFtdcOrderField,
                            reinterpret_cast<const unsigned char*>(wire.data()), wire.size(), &out));
    EXPECT_STREQ(out.InstrumentID, "rb2405");
    EXPECT_STREQ(out.StatusMsg, in.StatusMsg);
    EXPECT_EQ(out.Direction, '1');
    EXPECT_EQ(out.LimitPrice, 3850.5);
    EXPECT_EQ(out.StopPrice, 1e50);
    EXPECT_EQ(out.SessionID, -123456789);
    EXPECT_EQ(out.VolumeTotalOriginal, 7);
    EXPECT_EQ(out.OrderSysID[0], 0);
}

TEST(FieldSchema, DecodedTextIsAlwaysTerminatedAndNothingAfterTheEndIsSent) {
    CThostFtdcSpecificInstrumentField in;
    std::memset(&in, 'x', sizeof in);  // no terminating zero at all
    std::string wire;
    EncodeField(FieldId::CThostFtdcSpecificInstrumentField, &in, wire);
    EXPECT_EQ(wire.back(), '\0');

    std::string raw(sizeof in.InstrumentID, 'y');  // a peer that sends no zero
    CThostFtdcSpecificInstrumentField out;
    ASSERT_TRUE(DecodeField(FieldId::CThostFtdcSpecificInstrumentField,
                            reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), &out));
    EXPECT_EQ(std::strlen(out.InstrumentID), sizeof out.InstrumentID - 1);

    CThostFtdcRspInfoField info{};
    std::strcpy(info.ErrorMsg, "ab");
    info.ErrorMsg[5] = 'z';  // garbage behind the end of the text
    wire.clear();
    EncodeField(FieldId::CThostFtdcRspInfoField, &info, wire);
    EXPECT_EQ(wire.find('z'), std::string::npos);
}

TEST(FieldSchema, WrongSizeOrUnknownStructureIsRefused) {
    std::string wire(10, '\0');
    CThostFtdcRspInfoField out{};
    EXPECT_FALSE(DecodeField(FieldId::CThostFtdcRspInfoField,
                             reinterpret_cast<const unsigned char*>(wire.data()), wire.size(), &out));
    EXPECT_FALSE(DecodeField(FieldId::None, nullptr, 0, &out));
    EXPECT_FALSE(DecodeField(static_cast<FieldId>(9999), nullptr, 0, &out));
}
