// Frames: what is written reads back; a byte stream is split at any point; anything
// malformed puts the decoder in error for good.
#include "tradeapi/Wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace TradeApi;
using namespace TradeApi::Wire;

namespace {

// Writes frames with AppendFrame and reads them back through FrameDecoder: several at once, byte
// by byte, and with a header spoiled on purpose. The decoder keeps its state between calls: Feed
// adds bytes, Next takes out one frame or answers NeedMore or Error, and Reset starts over. Order
// frames built here carry a sequence number that tells one from another. The last test leaves the
// stream alone and walks the message table that the frames depend on.
std::string OrderFrame(int requestId, std::uint32_t seq) {
    CThostFtdcOrderField order{};
    std::strcpy(order.InstrumentID, "IF2406");
    order.VolumeTotal = 3;
    std::string out;
    AppendFrame(out, Msg::RtnOrder, requestId, true, seq, nullptr, &order);
    return out;
}

// Overwrites four bytes in place, lowest byte first, whatever the machine's own order: 3 becomes
// 03 00 00 00. The string must already reach at + 4, as nothing is appended.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

TEST(Wire, FramesReadBackWithTheirHeaderErrorAndField) {
    std::string bytes;
    CThostFtdcRspInfoField info{31, "CTP:\xD7\xCA\xBD\xF0\xB2\xBB\xD7\xE3"};
    CThostFtdcInputOrderField order{};
    std::strcpy(order.OrderRef, "16385");
    // The three frames cover an error with a field, an error alone and a field alone, so each
    // optional part is seen both present and absent.
    AppendFrame(bytes, Msg::RspOrderInsert, 16385, true, 0, &info, &order);
    AppendFrame(bytes, Msg::RspError, 12, false, 0, &info, nullptr);
    bytes += OrderFrame(0, 42);

    FrameDecoder d;
    d.Feed(bytes.data(), bytes.size());
    DecodedFrame f;
    ASSERT_EQ(d.Next(f), FrameDecoder::Result::Frame);
    EXPECT_EQ(f.msg, Msg::RspOrderInsert);
    EXPECT_EQ(f.requestId, 16385);
    EXPECT_TRUE(f.isLast);
    ASSERT_TRUE(f.hasRspInfo);
    EXPECT_EQ(f.rspInfo.ErrorID, 31);
    EXPECT_STREQ(f.rspInfo.ErrorMsg, info.ErrorMsg);
    CThostFtdcInputOrderField back{};
    ASSERT_TRUE(f.Field(back));
    EXPECT_STREQ(back.OrderRef, "16385");
    // Field checks the structure asked for against the one the message carries; an order is not an
    // input order, so nothing is handed out.
    CThostFtdcOrderField wrongType{};
    EXPECT_FALSE(f.Field(wrongType));

    ASSERT_EQ(d.Next(f), FrameDecoder::Result::Frame);
    EXPECT_EQ(f.msg, Msg::RspError);
    EXPECT_FALSE(f.isLast);
    EXPECT_EQ(f.field, nullptr);

    ASSERT_EQ(d.Next(f), FrameDecoder::Result::Frame);
    EXPECT_EQ(f.msg, Msg::RtnOrder);
    EXPECT_EQ(f.sequence, 42u);
    EXPECT_FALSE(f.hasRspInfo);
    // Running out of bytes at a frame's end is no error, only a wait for more.
    EXPECT_EQ(d.Next(f), FrameDecoder::Result::NeedMore);
}

TEST(Wire, AStreamSplitAnywhereGivesTheSameFrames) {
    std::string bytes = OrderFrame(0, 1) + OrderFrame(0, 2) + OrderFrame(0, 3);
    FrameDecoder d;
    DecodedFrame f;
    std::vector<std::uint32_t> seen;
    // Only one byte is handed over at a time, so the decoder has to keep the unfinished frame
    // itself. An error would end the inner loop too, and then show as missing numbers in `seen`.
    for (char c : bytes) {
        d.Feed(&c, 1);
        while (d.Next(f) == FrameDecoder::Result::Frame) seen.push_back(f.sequence);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(Wire, MalformedFramesAreErrorsThatStay) {
    std::string good = OrderFrame(0, 1);
    // Each spoiler breaks one rule of the header: the length is in bytes 0 to 3, the message in 4
    // and 5 (low byte first, so 0x77 and 0x7 make 0x0777), the flags in 6 and the reserved byte in
    // 7. Writing s.size() counts as wrong because the stored length is not that of the whole
    // frame.
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
    } cases[] = {
        {"length too large", [](std::string& s) { PutU32(s, 0, 1u << 30); }},
        {"length below the header", [](std::string& s) { PutU32(s, 0, 3); }},
        {"length not matching the parts", [](std::string& s) { PutU32(s, 0, static_cast<std::uint32_t>(s.size())); }},
        {"unknown message", [](std::string& s) { s[4] = 0x77; s[5] = 0x7; }},
        {"unknown flag bit", [](std::string& s) { s[6] |= 0x40; }},
        {"reserved byte set", [](std::string& s) { s[7] = 1; }},
        {"field flag on a message without field", [](std::string& s) { s[4] = 3; s[5] = 0; }},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        c.spoil(bad);
        FrameDecoder d;
        d.Feed(bad.data(), bad.size());
        DecodedFrame f;
        EXPECT_EQ(d.Next(f), FrameDecoder::Result::Error) << c.what;
        EXPECT_FALSE(d.Error().empty()) << c.what;
        // A good frame does not mend the stream: after a bad length there is no telling where the
        // next frame starts.
        d.Feed(good.data(), good.size());
        EXPECT_EQ(d.Next(f), FrameDecoder::Result::Error) << c.what << ": the error must stay";
        // Reset has to drop the spoiled bytes along with the error, or the good frame would be
        // read from behind them.
        d.Reset();
        d.Feed(good.data(), good.size());
        EXPECT_EQ(d.Next(f), FrameDecoder::Result::Frame) << c.what << ": reset starts over";
    }
}

TEST(Wire, EveryMessageNamesAStructureThatExists) {
    int count = 0;
    for (unsigned m = 0; m < 1000; ++m) {
        const MsgInfo* info = InfoOf(static_cast<std::uint16_t>(m));
        if (!info) continue;
        ++count;
        if (info->field != FieldId::None) {
            EXPECT_NE(SchemaOf(info->field), nullptr) << info->name;
        }
        // The largest form of a message, with both an error and its field, must still fit in one
        // frame.
        EXPECT_LE(kHeaderBytes + kRspInfoBytes +
                      (info->field == FieldId::None ? 0 : SchemaOf(info->field)->wireSize),
                  kMaxFrameBytes)
            << info->name;
    }
    // Keeps the loop from passing on an empty table, where every number would be skipped.
    EXPECT_GT(count, 90);
    // Request 100 + i is answered by 300 + i.
    EXPECT_STREQ(InfoOf(static_cast<std::uint16_t>(static_cast<unsigned>(Msg::ReqQryInstrument) + 200))->name,
                 "RspQryInstrument");
    EXPECT_STREQ(InfoOf(static_cast<std::uint16_t>(static_cast<unsigned>(Msg::ReqQueryInvestorOpenCombinePosition) + 200))->name,
                 "RspQueryInvestorOpenCombinePosition");
}
