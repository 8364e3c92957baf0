// The member tables describe every structure exactly, and the wire form keeps values.
#include "tradeapi/FieldSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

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

// Every structure, its members read one by one as the wire defines them: texts up to
// their first zero (cut to leave room for one) and zeros after, numbers little-endian in
// their declared order. Structures full of noise, each text ending at a random place or
// not at all, catch a member copied from the wrong place or a text that leaks or runs on.
TEST(FieldSchema, EveryStructureTravelsMemberByMemberWhateverItsBytes) {
    std::mt19937 random(20240102);
    auto noise = [&](std::vector<unsigned char>& bytes) {
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random() % 255 + 1);  // no zeros
    };
    auto little = [](const unsigned char* p, int bytes) {
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
        return v;
    };
    for (int id = 1; id < static_cast<int>(FieldId::Count); ++id) {
        const FieldSchema& s = *SchemaOf(static_cast<FieldId>(id));
        for (int round = 0; round < 20; ++round) {
            std::vector<unsigned char> field(s.size);
            noise(field);
            for (std::uint16_t m = 0; m < s.count; ++m) {
                const FieldMember& mem = s.members[m];
                const std::size_t end = random() % (mem.size + 2u);  // past the field: no zero at all
                if (mem.kind == MemberKind::Text && end < mem.size) field[mem.offset + end] = 0;
            }
            std::string wire;
            EncodeField(static_cast<FieldId>(id), field.data(), wire);
            ASSERT_EQ(wire.size(), s.wireSize) << s.name;
            const auto* w = reinterpret_cast<const unsigned char*>(wire.data());
            for (std::uint16_t m = 0; m < s.count; w += s.members[m].size, ++m) {
                const FieldMember& mem = s.members[m];
                const unsigned char* p = field.data() + mem.offset;
                if (mem.kind != MemberKind::Text) {
                    std::uint64_t value = 0;
                    std::memcpy(&value, p, mem.size);
                    EXPECT_EQ(little(w, mem.size), value) << s.name << " member " << m;
                    continue;
                }
                const std::size_t n = std::min<std::size_t>(strnlen(reinterpret_cast<const char*>(p), mem.size), mem.size - 1u);
                EXPECT_EQ(std::memcmp(w, p, n), 0) << s.name << " member " << m;
                EXPECT_EQ(std::count(w + n, w + mem.size, 0), static_cast<long>(mem.size - n)) << s.name << " member " << m;
            }

            std::vector<unsigned char> sent(s.wireSize), decoded(s.size, 0x55);
            noise(sent);
            ASSERT_TRUE(DecodeField(static_cast<FieldId>(id), sent.data(), sent.size(), decoded.data()));
            std::vector<bool> member(s.size, false);
            w = sent.data();
            for (std::uint16_t m = 0; m < s.count; w += s.members[m].size, ++m) {
                const FieldMember& mem = s.members[m];
                const unsigned char* p = decoded.data() + mem.offset;
                std::fill(member.begin() + mem.offset, member.begin() + mem.offset + mem.size, true);
                if (mem.kind != MemberKind::Text) {
                    std::uint64_t value = 0;
                    std::memcpy(&value, p, mem.size);
                    EXPECT_EQ(value, little(w, mem.size)) << s.name << " member " << m;
                    continue;
                }
                EXPECT_EQ(std::memcmp(p, w, mem.size - 1u), 0) << s.name << " member " << m;
                EXPECT_EQ(p[mem.size - 1u], 0) << s.name << " member " << m;
            }
            for (std::size_t i = 0; i < s.size; ++i) {
                if (!member[i]) {
                    EXPECT_EQ(decoded[i], 0) << s.name << " padding byte " << i;
                }
            }
        }
    }
}

TEST(FieldSchema, WrongSizeOrUnknownStructureIsRefused) {
    std::string wire(10, '\0');
    CThostFtdcRspInfoField out{};
    EXPECT_FALSE(DecodeField(FieldId::CThostFtdcRspInfoField,
                             reinterpret_cast<const unsigned char*>(wire.data()), wire.size(), &out));
    EXPECT_FALSE(DecodeField(FieldId::None, nullptr, 0, &out));
    EXPECT_FALSE(DecodeField(static_cast<FieldId>(9999), nullptr, 0, &out));
}
