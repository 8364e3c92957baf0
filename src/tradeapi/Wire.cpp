// The message table, the frame writer and the checking frame decoder.
#include "tradeapi/Wire.h"

#include <array>
#include <cstring>

namespace TradeApi::Wire {
namespace {

// Valid numbers run from 0 to 600. Table writes its slots without a bounds check, so a message
// numbered 601 or higher needs this raised first.
constexpr std::size_t kMsgSlots = 601;

struct Entry {
    Msg msg;
    // Name for the logs, the struct the message carries, and whether it is a request that occupies
    // one of TraderApi's query slots. The flag is set on requests alone; their answers have it
    // false.
    MsgInfo info;
};

// The FieldId enumerators are named after the structs, so each row names the struct itself. Writer
// and parser both take the layout from here, so a wrong row changes what goes over the wire.
#define F(T) FieldId::T
// clang-format off
const Entry kEntries[] = {
    {Msg::ClientHello, {"ClientHello", F(ClientHelloField), false}},
    {Msg::ServerHello, {"ServerHello", F(ServerHelloField), false}},
    {Msg::Heartbeat, {"Heartbeat", FieldId::None, false}},

    {Msg::ReqAuthenticate, {"ReqAuthenticate", F(CThostFtdcReqAuthenticateField), false}},
    {Msg::ReqUserLogin, {"ReqUserLogin", F(CThostFtdcReqUserLoginField), false}},
    {Msg::ReqUserLogout, {"ReqUserLogout", F(CThostFtdcUserLogoutField), false}},
    {Msg::ReqUserPasswordUpdate, {"ReqUserPasswordUpdate", F(CThostFtdcUserPasswordUpdateField), false}},
    {Msg::ReqTradingAccountPasswordUpdate, {"ReqTradingAccountPasswordUpdate", F(CThostFtdcTradingAccountPasswordUpdateField), false}},
    {Msg::ReqOrderInsert, {"ReqOrderInsert", F(CThostFtdcInputOrderField), false}},
    {Msg::ReqOrderAction, {"ReqOrderAction", F(CThostFtdcInputOrderActionField), false}},
    {Msg::ReqQueryMaxOrderVolume, {"ReqQueryMaxOrderVolume", F(CThostFtdcQueryMaxOrderVolumeField), true}},
    {Msg::ReqSettlementInfoConfirm, {"ReqSettlementInfoConfirm", F(CThostFtdcSettlementInfoConfirmField), false}},
    {Msg::ReqQryOrder, {"ReqQryOrder", F(CThostFtdcQryOrderField), true}},
    {Msg::ReqQryTrade, {"ReqQryTrade", F(CThostFtdcQryTradeField), true}},
    {Msg::ReqQryInvestorPosition, {"ReqQryInvestorPosition", F(CThostFtdcQryInvestorPositionField), true}},
    {Msg::ReqQryTradingAccount, {"ReqQryTradingAccount", F(CThostFtdcQryTradingAccountField), true}},
    {Msg::ReqQryInvestor, {"ReqQryInvestor", F(CThostFtdcQryInvestorField), true}},
    {Msg::ReqQryInstrumentMarginRate, {"ReqQryInstrumentMarginRate", F(CThostFtdcQryInstrumentMarginRateField), true}},
    {Msg::ReqQryInstrumentCommissionRate, {"ReqQryInstrumentCommissionRate", F(CThostFtdcQryInstrumentCommissionRateField), true}},
    {Msg::ReqQryInstrument, {"ReqQryInstrument", F(CThostFtdcQryInstrumentField), true}},
    {Msg::ReqQryDepthMarketData, {"ReqQryDepthMarketData", F(CThostFtdcQryDepthMarketDataField), true}},
    {Msg::ReqQrySettlementInfo, {"ReqQrySettlementInfo", F(CThostFtdcQrySettlementInfoField), true}},
    {Msg::ReqQryNotice, {"ReqQryNotice", F(CThostFtdcQryNoticeField), true}},
    {Msg::ReqQrySettlementInfoConfirm, {"ReqQrySettlementInfoConfirm", F(CThostFtdcQrySettlementInfoConfirmField), true}},
    {Msg::ReqQryCFMMCTradingAccountKey, {"ReqQryCFMMCTradingAccountKey", F(CThostFtdcQryCFMMCTradingAccountKeyField), true}},
    {Msg::ReqQryTransferSerial, {"ReqQryTransferSerial", F(CThostFtdcQryTransferSerialField), true}},
    {Msg::ReqQryAccountregister, {"ReqQryAccountregister", F(CThostFtdcQryAccountregisterField), true}},
    {Msg::ReqQryContractBank, {"ReqQryContractBank", F(CThostFtdcQryContractBankField), true}},
    {Msg::ReqQryTradingNotice, {"ReqQryTradingNotice", F(CThostFtdcQryTradingNoticeField), true}},
    {Msg::ReqQryBrokerTradingParams, {"ReqQryBrokerTradingParams", F(CThostFtdcQryBrokerTradingParamsField), true}},
    {Msg::ReqFromBankToFutureByFuture, {"ReqFromBankToFutureByFuture", F(CThostFtdcReqTransferField), false}},
    {Msg::ReqFromFutureToBankByFuture, {"ReqFromFutureToBankByFuture", F(CThostFtdcReqTransferField), false}},
    {Msg::ReqQueryBankAccountMoneyByFuture, {"ReqQueryBankAccountMoneyByFuture", F(CThostFtdcReqQueryAccountField), false}},
    {Msg::ReqQryInvestorPositionDetail, {"ReqQryInvestorPositionDetail", F(CThostFtdcQryInvestorPositionDetailField), true}},
    {Msg::ReqQryInvestorPositionCombineDetail, {"ReqQryInvestorPositionCombineDetail", F(CThostFtdcQryInvestorPositionCombineDetailField), true}},
    {Msg::ReqQueryInvestorOpenPosition, {"ReqQueryInvestorOpenPosition", F(CThostFtdcQryInvestorOpenPositionField), true}},
    {Msg::ReqQueryInvestorOpenCombinePosition, {"ReqQueryInvestorOpenCombinePosition", F(CThostFtdcQryInvestorOpenCombinePositionField), true}},

    {Msg::MdReqUserLogin, {"MdReqUserLogin", F(CThostFtdcReqUserLoginField), false}},
    {Msg::MdReqUserLogout, {"MdReqUserLogout", F(CThostFtdcUserLogoutField), false}},
    {Msg::MdReqSubscribe, {"MdReqSubscribe", F(CThostFtdcSpecificInstrumentField), false}},
    {Msg::MdReqUnSubscribe, {"MdReqUnSubscribe", F(CThostFtdcSpecificInstrumentField), false}},

    {Msg::RspAuthenticate, {"RspAuthenticate", F(CThostFtdcRspAuthenticateField), false}},
    {Msg::RspUserLogin, {"RspUserLogin", F(CThostFtdcRspUserLoginField), false}},
    {Msg::RspUserLogout, {"RspUserLogout", F(CThostFtdcUserLogoutField), false}},
    {Msg::RspUserPasswordUpdate, {"RspUserPasswordUpdate", F(CThostFtdcUserPasswordUpdateField), false}},
    {Msg::RspTradingAccountPasswordUpdate, {"RspTradingAccountPasswordUpdate", F(CThostFtdcTradingAccountPasswordUpdateField), false}},
    {Msg::RspOrderInsert, {"RspOrderInsert", F(CThostFtdcInputOrderField), false}},
    {Msg::RspOrderAction, {"RspOrderAction", F(CThostFtdcInputOrderActionField), false}},
    {Msg::RspQueryMaxOrderVolume, {"RspQueryMaxOrderVolume", F(CThostFtdcQueryMaxOrderVolumeField), false}},
    {Msg::RspSettlementInfoConfirm, {"RspSettlementInfoConfirm", F(CThostFtdcSettlementInfoConfirmField), false}},
    {Msg::RspQryOrder, {"RspQryOrder", F(CThostFtdcOrderField), false}},
    {Msg::RspQryTrade, {"RspQryTrade", F(CThostFtdcTradeField), false}},
    {Msg::RspQryInvestorPosition, {"RspQryInvestorPosition", F(CThostFtdcInvestorPositionField), false}},
    {Msg::RspQryTradingAccount, {"RspQryTradingAccount", F(CThostFtdcTradingAccountField), false}},
    {Msg::RspQryInvestor, {"RspQryInvestor", F(CThostFtdcInvestorField), false}},
    {Msg::RspQryInstrumentMarginRate, {"RspQryInstrumentMarginRate", F(CThostFtdcInstrumentMarginRateField), false}},
    {Msg::RspQryInstrumentCommissionRate, {"RspQryInstrumentCommissionRate", F(CThostFtdcInstrumentCommissionRateField), false}},
    {Msg::RspQryInstrument, {"RspQryInstrument", F(CThostFtdcInstrumentField), false}},
    {Msg::RspQryDepthMarketData, {"RspQryDepthMarketData", F(CThostFtdcDepthMarketDataField), false}},
    {Msg::RspQrySettlementInfo, {"RspQrySettlementInfo", F(CThostFtdcSettlementInfoField), false}},
    {Msg::RspQryNotice, {"RspQryNotice", F(CThostFtdcNoticeField), false}},
    {Msg::RspQrySettlementInfoConfirm, {"RspQrySettlementInfoConfirm", F(CThostFtdcSettlementInfoConfirmField), false}},
    {Msg::RspQryCFMMCTradingAccountKey, {"RspQryCFMMCTradingAccountKey", F(CThostFtdcCFMMCTradingAccountKeyField), false}},
    {Msg::RspQryTransferSerial, {"RspQryTransferSerial", F(CThostFtdcTransferSerialField), false}},
    {Msg::RspQryAccountregister, {"RspQryAccountregister", F(CThostFtdcAccountregisterField), false}},
    {Msg::RspQryContractBank, {"RspQryContractBank", F(CThostFtdcContractBankField), false}},
    {Msg::RspQryTradingNotice, {"RspQryTradingNotice", F(CThostFtdcTradingNoticeField), false}},
    {Msg::RspQryBrokerTradingParams, {"RspQryBrokerTradingParams", F(CThostFtdcBrokerTradingParamsField), false}},
    {Msg::RspFromBankToFutureByFuture, {"RspFromBankToFutureByFuture", F(CThostFtdcReqTransferField), false}},
    {Msg::RspFromFutureToBankByFuture, {"RspFromFutureToBankByFuture", F(CThostFtdcReqTransferField), false}},
    {Msg::RspQueryBankAccountMoneyByFuture, {"RspQueryBankAccountMoneyByFuture", F(CThostFtdcReqQueryAccountField), false}},
    {Msg::RspQryInvestorPositionDetail, {"RspQryInvestorPositionDetail", F(CThostFtdcInvestorPositionDetailField), false}},
    {Msg::RspQryInvestorPositionCombineDetail, {"RspQryInvestorPositionCombineDetail", F(CThostFtdcInvestorPositionCombineDetailField), false}},
    {Msg::RspQueryInvestorOpenPosition, {"RspQueryInvestorOpenPosition", F(CThostFtdcInvestorPositionDetailField), false}},
    {Msg::RspQueryInvestorOpenCombinePosition, {"RspQueryInvestorOpenCombinePosition", F(CThostFtdcInvestorPositionCombineDetailField), false}},
    {Msg::RspError, {"RspError", FieldId::None, false}},

    {Msg::RtnOrder, {"RtnOrder", F(CThostFtdcOrderField), false}},
    {Msg::RtnTrade, {"RtnTrade", F(CThostFtdcTradeField), false}},
    {Msg::ErrRtnOrderInsert, {"ErrRtnOrderInsert", F(CThostFtdcInputOrderField), false}},
    {Msg::ErrRtnOrderAction, {"ErrRtnOrderAction", F(CThostFtdcOrderActionField), false}},
    {Msg::RtnInstrumentStatus, {"RtnInstrumentStatus", F(CThostFtdcInstrumentStatusField), false}},
    {Msg::RtnTradingNotice, {"RtnTradingNotice", F(CThostFtdcTradingNoticeInfoField), false}},
    {Msg::RtnFromBankToFutureByFuture, {"RtnFromBankToFutureByFuture", F(CThostFtdcRspTransferField), false}},
    {Msg::RtnFromFutureToBankByFuture, {"RtnFromFutureToBankByFuture", F(CThostFtdcRspTransferField), false}},
    {Msg::RtnQueryBankBalanceByFuture, {"RtnQueryBankBalanceByFuture", F(CThostFtdcNotifyQueryAccountField), false}},
    {Msg::ErrRtnBankToFutureByFuture, {"ErrRtnBankToFutureByFuture", F(CThostFtdcReqTransferField), false}},
    {Msg::ErrRtnFutureToBankByFuture, {"ErrRtnFutureToBankByFuture", F(CThostFtdcReqTransferField), false}},
    {Msg::ErrRtnQueryBankBalanceByFuture, {"ErrRtnQueryBankBalanceByFuture", F(CThostFtdcReqQueryAccountField), false}},
    {Msg::RtnErrorConditionalOrder, {"RtnErrorConditionalOrder", F(CThostFtdcErrorConditionalOrderField), false}},

    {Msg::MdRspUserLogin, {"MdRspUserLogin", F(CThostFtdcRspUserLoginField), false}},
    {Msg::MdRspUserLogout, {"MdRspUserLogout", F(CThostFtdcUserLogoutField), false}},
    {Msg::MdRspSubMarketData, {"MdRspSubMarketData", F(CThostFtdcSpecificInstrumentField), false}},
    {Msg::MdRspUnSubMarketData, {"MdRspUnSubMarketData", F(CThostFtdcSpecificInstrumentField), false}},
    {Msg::MdRspError, {"MdRspError", FieldId::None, false}},
    {Msg::MdRtnDepthMarketData, {"MdRtnDepthMarketData", F(CThostFtdcDepthMarketDataField), false}},
};
// clang-format on
#undef F

// Turns the list into an array indexed by message number, so that a lookup per frame costs one
// access. The pointers lead into kEntries, which lives as long as the program.
struct Table {
    // The braces make the slots null, and a number without a row keeps that null: this is how
    // unknown messages are recognised.
    std::array<const MsgInfo*, kMsgSlots> slots{};
    Table() {
        // Two rows with the same number would not be reported; the later one would win.
        for (const Entry& e : kEntries) slots[static_cast<std::size_t>(e.msg)] = &e.info;
    }
};

// Built at the first call; the language makes other threads calling at that moment wait until it
// is complete.
const Table& TheTable() {
    static const Table table;
    return table;
}

// Lowest byte first, whatever the machine's own order: 336, which is 0x150, becomes the bytes 50
// 01 00 00.
void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Each byte is widened to 32 unsigned bits before its shift. Left as it is, it would be promoted
// to int, and a top byte of 0x80 or more would run into the sign bit.
std::uint32_t GetU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// Takes a raw number as it came off the wire. Null means no such message, either past the end of
// the table or in a gap, and a caller that reads from a peer has to test for it.
const MsgInfo* InfoOf(std::uint16_t msg) {
    return msg < kMsgSlots ? TheTable().slots[msg] : nullptr;
}

const MsgInfo* InfoOf(Msg msg) { return InfoOf(static_cast<std::uint16_t>(msg)); }

namespace {

// Appends one frame whose field, when `hasField`, `appendField(out, fieldId)` appends.
template <class AppendField>
void AppendFrameWith(std::string& out, Msg msg, int requestId, bool isLast, std::uint32_t sequence,
                     const CThostFtdcRspInfoField* info, bool hasField, AppendField appendField) {
    const MsgInfo* mi = InfoOf(msg);
    // A message without a row appends nothing at all, so the output keeps its whole frames.
    if (!mi) return;
    // For messages that carry no struct, such as Heartbeat or RspError, a field passed in is left
    // out and its flag stays clear. ParseFrame would refuse the frame otherwise.
    const bool field = hasField && mi->field != FieldId::None;
    // An offset and not a pointer, because the string may move as it grows. It also lets frames be
    // appended one after another to the same string.
    std::size_t at = out.size();
    // Room for the header is made now and filled at the end, when the length is known.
    out.resize(at + kHeaderBytes);
    std::uint8_t flags = (isLast ? kIsLast : 0) | (info ? kHasRspInfo : 0) | (field ? kHasField : 0);
    if (info) {
        std::size_t i = out.size();
        out.resize(i + kRspInfoBytes);
        // Holds until the string grows again, so the whole error block is written before the field
        // is appended.
        auto* p = reinterpret_cast<unsigned char*>(&out[i]);
        PutU32(p, static_cast<std::uint32_t>(info->ErrorID));
        // The text may fill its array without a terminator, so the search stops at the array's
        // end. A text of 2 characters gives n = 2; a full array gives its size less 1, which cuts
        // the last character and leaves room for a zero.
        const void* end = std::memchr(info->ErrorMsg, 0, sizeof info->ErrorMsg);
        std::size_t n = end ? static_cast<const char*>(end) - info->ErrorMsg : sizeof info->ErrorMsg - 1;
        std::memcpy(p + 4, info->ErrorMsg, n);
        // Zeros up to the array's full size: the block has a fixed length, and whatever the
        // caller's array holds after the terminator does not go out.
        std::memset(p + 4 + n, 0, sizeof info->ErrorMsg - n);
    }
    if (field) appendField(out, mi->field);
    // Taken only after the last append, since an earlier pointer could refer to memory the string
    // has left.
    auto* h = reinterpret_cast<unsigned char*>(&out[at]);
    // The length leaves out its own 4 bytes. A heartbeat, being a bare header, gets kHeaderBytes -
    // 4, the smallest value ParseFrame accepts.
    PutU32(h, static_cast<std::uint32_t>(out.size() - at - 4));
    h[4] = static_cast<unsigned char>(static_cast<std::uint16_t>(msg));
    h[5] = static_cast<unsigned char>(static_cast<std::uint16_t>(msg) >> 8);
    h[6] = flags;
    // An unused byte that must be zero; ParseFrame refuses any other value.
    h[7] = 0;
    // A negative id survives the trip: -1 goes out as FF FF FF FF and is read back as -1.
    PutU32(h + 8, static_cast<std::uint32_t>(requestId));
    PutU32(h + 12, sequence);
}

}  // namespace

// The field has lost its type here: it must point to the struct that the table lists for this
// message, as EncodeField reads it by that id. Null sends the frame without a field.
void AppendFrame(std::string& out, Msg msg, int requestId, bool isLast, std::uint32_t sequence,
                 const CThostFtdcRspInfoField* info, const void* field) {
    AppendFrameWith(out, msg, requestId, isLast, sequence, info, field != nullptr,
                    [field](std::string& o, FieldId id) { EncodeField(id, field, o); });
}

// For a field already in wire form, so one encoding can serve several frames. The pointer must
// have the full wire size of the message's field behind it, because the size is taken from the
// schema and not from the caller.
void AppendEncodedFrame(std::string& out, Msg msg, int requestId, bool isLast, std::uint32_t sequence,
                        const CThostFtdcRspInfoField* info, const unsigned char* fieldWire) {
    AppendFrameWith(out, msg, requestId, isLast, sequence, info, fieldWire != nullptr,
                    [fieldWire](std::string& o, FieldId id) {
                        // The schema is used unchecked: this runs only for messages whose table
                        // row names a field.
                        o.append(reinterpret_cast<const char*>(fieldWire), SchemaOf(id)->wireSize);
                    });
}

void FrameDecoder::Feed(const void* data, std::size_t size) {
    // After an error further bytes are ignored until Reset, as the start of the next frame can no
    // longer be found.
    if (!error_.empty() || size == 0) return;
    // Drop what was consumed before growing, so the buffer stays as small as one
    // partial frame plus what just arrived.
    if (pos_ > 0 && (pos_ == buffer_.size() || pos_ > 64 * 1024)) {
        // With 100 bytes held and 100 consumed the buffer is emptied; with 100 of 150 consumed it
        // is left alone, which saves moving the other 50. Past 65536 consumed bytes the rest is
        // moved to the front even if a frame is incomplete.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        // The last frame's place is forgotten as well, so WipeLast has to come before the next
        // Feed. The field pointer of a decoded frame also ends there, since the buffer may move.
        pos_ = last_ = 0;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
}

// Needed before the decoder takes a new stream: it drops a partial frame of the old one and is the
// way out of an error.
void FrameDecoder::Reset() {
    buffer_.clear();
    pos_ = last_ = 0;
    error_.clear();
}

// The error sticks, and Next repeats it until Reset. The remaining bytes are dropped because no
// frame boundary after a bad one can be relied on.
FrameDecoder::Result FrameDecoder::Fail(std::string why) {
    error_ = std::move(why);
    buffer_.clear();
    pos_ = last_ = 0;
    return Result::Error;
}

// Reads one frame at h without consuming it. NeedMore means that what has arrived so far is
// acceptable but incomplete. The frame and its length are filled in for the Frame result alone,
// and frame.field points into the caller's bytes, so it lasts no longer than they do.
ParseResult ParseFrame(const unsigned char* h, std::size_t avail, DecodedFrame& frame, std::size_t& frameLength,
                       std::string& error) {
    if (avail < 4) return ParseResult::NeedMore;
    std::uint32_t length = GetU32(h);
    // Checked as soon as the first 4 bytes are there. A length that is too large is refused at
    // once, and the caller does not go on buffering for a frame that would not be accepted.
    if (length < kHeaderBytes - 4 || length > kMaxFrameBytes) {
        error = "frame length " + std::to_string(length) + " out of range";
        return ParseResult::Error;
    }
    if (avail < kHeaderBytes) return ParseResult::NeedMore;
    std::uint16_t msg = static_cast<std::uint16_t>(h[4] | h[5] << 8);
    std::uint8_t flags = h[6];
    const MsgInfo* info = InfoOf(msg);
    if (!info) {
        error = "unknown message " + std::to_string(msg);
        return ParseResult::Error;
    }
    // Bits without a meaning here are refused instead of skipped, so a new flag has to be known to
    // the receiver before a sender may use it.
    if ((flags & ~(kIsLast | kHasRspInfo | kHasField)) != 0 || h[7] != 0) {
        error = "bad flags in " + std::string(info->name);
        return ParseResult::Error;
    }
    // The length is worked out a second time from the flags and the table. A bare header gives
    // kHeaderBytes - 4; a field of 100 wire bytes adds 100, and an error block adds kRspInfoBytes.
    std::size_t expected = kHeaderBytes - 4;
    if (flags & kHasRspInfo) expected += kRspInfoBytes;
    std::size_t fieldSize = 0;
    if (flags & kHasField) {
        const FieldSchema* s = SchemaOf(info->field);
        // A field flag on a message that carries none, such as a heartbeat, ends here, since there
        // is no size to reckon with.
        if (!s) {
            error = std::string(info->name) + " carries no field";
            return ParseResult::Error;
        }
        fieldSize = s->wireSize;
        expected += fieldSize;
    }
    // Has to match exactly. If the two ends disagree on a struct's wire size, it shows here as an
    // error, before any field is read at the wrong offset.
    if (length != expected) {
        error = "bad length of " + std::string(info->name);
        return ParseResult::Error;
    }
    // The wait for the body comes after the header checks, so a bad header is reported without its
    // body. Past this line the reads stay inside the available bytes.
    if (avail < 4 + length) return ParseResult::NeedMore;

    frame.msg = static_cast<Msg>(msg);
    frame.isLast = (flags & kIsLast) != 0;
    frame.requestId = static_cast<int>(GetU32(h + 8));
    frame.sequence = GetU32(h + 12);
    frame.hasRspInfo = (flags & kHasRspInfo) != 0;
    frame.rspInfo = CThostFtdcRspInfoField{};
    const unsigned char* p = h + kHeaderBytes;
    if (frame.hasRspInfo) {
        frame.rspInfo.ErrorID = static_cast<int>(GetU32(p));
        std::memcpy(frame.rspInfo.ErrorMsg, p + 4, sizeof frame.rspInfo.ErrorMsg);
        // The peer's text may lack its terminator, so one is put in the last place.
        frame.rspInfo.ErrorMsg[sizeof frame.rspInfo.ErrorMsg - 1] = 0;
        p += kRspInfoBytes;
    }
    frame.field = fieldSize ? p : nullptr;
    frame.fieldSize = fieldSize;
    // The whole frame with its 4 length bytes, which is how far the caller must advance to reach
    // the next one.
    frameLength = 4 + length;
    return ParseResult::Frame;
}

// To be called until it gives NeedMore, as one Feed may bring several frames. A frame's field
// stays readable until the next Feed or Reset, or until WipeLast.
FrameDecoder::Result FrameDecoder::Next(DecodedFrame& frame) {
    if (!error_.empty()) return Result::Error;
    std::size_t length = 0;
    std::string why;
    switch (ParseFrame(buffer_.data() + pos_, buffer_.size() - pos_, frame, length, why)) {
    case ParseResult::NeedMore: return Result::NeedMore;
    case ParseResult::Error: return Fail(std::move(why));
    case ParseResult::Frame: break;
    }
    // last_ and pos_ now enclose the frame just returned, which is the range WipeLast clears.
    // NeedMore moves neither.
    last_ = pos_;
    pos_ += length;
    return Result::Frame;
}

// Zeroes the last frame in the buffer, header included, so it belongs after the frame's field has
// been used. Unlike a plain memset, explicit_bzero is not dropped by the compiler when the memory
// is not read again. Before the first frame the range is empty and nothing happens.
void FrameDecoder::WipeLast() { ::explicit_bzero(buffer_.data() + last_, pos_ - last_); }

}  // namespace TradeApi::Wire
