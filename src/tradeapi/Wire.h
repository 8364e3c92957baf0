// The frames that the client library and the fronts exchange over TCP.
//
// A frame is a 16-byte header followed by an optional error block and an optional
// field structure (in the wire form of FieldSchema.h):
//   u32 length      bytes after this length word (12 + the optional parts)
//   u16 message     what the frame carries (Msg below)
//   u8  flags       kIsLast, kHasRspInfo, kHasField; other bits must be zero
//   u8  reserved    zero
//   i32 request id  the request an answer belongs to; 0 for pushed data
//   u32 sequence    position in the private or public flow; 0 outside the flows, but
//                   in a login's answer: the position of the return of the private
//                   flow before the first the session is sent, 0 for none (where a
//                   reconnection resumes at the earliest)
// All numbers are little-endian. Every message names the one structure its field is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tradeapi/FieldSchema.h"

namespace TradeApi::Wire {

enum class Msg : std::uint16_t {
    // Connection.
    ClientHello = 1,
    ServerHello = 2,
    Heartbeat = 3,

    // Trader requests. The answer of request 100 + i is message 300 + i.
    ReqAuthenticate = 100,
    ReqUserLogin,
    ReqUserLogout,
    ReqUserPasswordUpdate,
    ReqTradingAccountPasswordUpdate,
    ReqOrderInsert,
    ReqOrderAction,
    ReqQueryMaxOrderVolume,
    ReqSettlementInfoConfirm,
    ReqQryOrder,
    ReqQryTrade,
    ReqQryInvestorPosition,
    ReqQryTradingAccount,
    ReqQryInvestor,
    ReqQryInstrumentMarginRate,
    ReqQryInstrumentCommissionRate,
    ReqQryInstrument,
    ReqQryDepthMarketData,
    ReqQrySettlementInfo,
    ReqQryNotice,
    ReqQrySettlementInfoConfirm,
    ReqQryCFMMCTradingAccountKey,
    ReqQryTransferSerial,
    ReqQryAccountregister,
    ReqQryContractBank,
    ReqQryTradingNotice,
    ReqQryBrokerTradingParams,
    ReqFromBankToFutureByFuture,
    ReqFromFutureToBankByFuture,
    ReqQueryBankAccountMoneyByFuture,
    ReqQryInvestorPositionDetail,
    ReqQryInvestorPositionCombineDetail,
    ReqQueryInvestorOpenPosition,
    ReqQueryInvestorOpenCombinePosition,

    // Market-data requests. The answer of request 200 + i is message 500 + i.
    MdReqUserLogin = 200,
    MdReqUserLogout,
    MdReqSubscribe,
    MdReqUnSubscribe,

    // Trader answers, in the order of the requests.
    RspAuthenticate = 300,
    RspUserLogin,
    RspUserLogout,
    RspUserPasswordUpdate,
    RspTradingAccountPasswordUpdate,
    RspOrderInsert,
    RspOrderAction,
    RspQueryMaxOrderVolume,
    RspSettlementInfoConfirm,
    RspQryOrder,
    RspQryTrade,
    RspQryInvestorPosition,
    RspQryTradingAccount,
    RspQryInvestor,
    RspQryInstrumentMarginRate,
    RspQryInstrumentCommissionRate,
    RspQryInstrument,
    RspQryDepthMarketData,
    RspQrySettlementInfo,
    RspQryNotice,
    RspQrySettlementInfoConfirm,
    RspQryCFMMCTradingAccountKey,
    RspQryTransferSerial,
    RspQryAccountregister,
    RspQryContractBank,
    RspQryTradingNotice,
    RspQryBrokerTradingParams,
    RspFromBankToFutureByFuture,
    RspFromFutureToBankByFuture,
    RspQueryBankAccountMoneyByFuture,
    RspQryInvestorPositionDetail,
    RspQryInvestorPositionCombineDetail,
    RspQueryInvestorOpenPosition,
    RspQueryInvestorOpenCombinePosition,
    RspError = 399,

    // Trader returns (pushed, request id 0).
    RtnOrder = 400,
    RtnTrade,
    ErrRtnOrderInsert,
    ErrRtnOrderAction,
    RtnInstrumentStatus,
    RtnTradingNotice,
    RtnFromBankToFutureByFuture,
    RtnFromFutureToBankByFuture,
    RtnQueryBankBalanceByFuture,
    ErrRtnBankToFutureByFuture,
    ErrRtnFutureToBankByFuture,
    ErrRtnQueryBankBalanceByFuture,
    RtnErrorConditionalOrder,

    // Market-data answers and returns.
    MdRspUserLogin = 500,
    MdRspUserLogout,
    MdRspSubMarketData,
    MdRspUnSubMarketData,
    MdRspError = 599,
    MdRtnDepthMarketData = 600,
};

struct MsgInfo {
    const char* name;
    FieldId field;  // the structure its field is (None: the message never carries one)
    bool query;     // a trader query: one may wait for its answer at a time
};

// Null for a number that is no message.
const MsgInfo* InfoOf(Msg msg);
const MsgInfo* InfoOf(std::uint16_t msg);

enum FrameFlags : std::uint8_t {
    kIsLast = 1,
    kHasRspInfo = 2,
    kHasField = 4,
};

constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kRspInfoBytes = 4 + 81;
// Larger than any frame a well-behaved peer sends; anything longer is an error.
constexpr std::size_t kMaxFrameBytes = 8 * 1024;

// Appends one frame. `field` must point to the structure the message names (or be
// null); `info` may be null.
void AppendFrame(std::string& out, Msg msg, int requestId, bool isLast, std::uint32_t sequence,
                 const CThostFtdcRspInfoField* info, const void* field);
// The same with the field already in its wire form (EncodeField): `fieldWire` holds the
// wire size of the structure the message names.
void AppendEncodedFrame(std::string& out, Msg msg, int requestId, bool isLast, std::uint32_t sequence,
                        const CThostFtdcRspInfoField* info, const unsigned char* fieldWire);

// A frame taken from the decoder. `field` points into the decoder's buffer and stays
// valid until the next Next() or Feed(); DecodeField() turns it into its structure.
struct DecodedFrame {
    Msg msg = Msg::Heartbeat;
    bool isLast = true;
    int requestId = 0;
    std::uint32_t sequence = 0;
    bool hasRspInfo = false;
    CThostFtdcRspInfoField rspInfo{};  // zero when the frame has none
    const unsigned char* field = nullptr;
    std::size_t fieldSize = 0;

    // Copies the field into `out` when it has one of type T; false otherwise.
    template <class T>
    bool Field(T& out) const {
        const MsgInfo* info = InfoOf(msg);
        return field && info && info->field == FieldIdOf<T>::value &&
               DecodeField(FieldIdOf<T>::value, field, fieldSize, &out);
    }
};

// Checks the frame at the start of `data` (`size` bytes available) and describes it in
// `frame` (its field pointing into `data`): Frame with its length (header included) in
// `length`, NeedMore when `size` holds only part of it, Error (with the reason) when it
// is no frame.
enum class ParseResult { Frame, NeedMore, Error };
ParseResult ParseFrame(const unsigned char* data, std::size_t size, DecodedFrame& frame, std::size_t& length,
                       std::string& error);

// Splits a byte stream into checked frames. After an error it stays in error: the
// connection it reads is to be dropped.
class FrameDecoder {
public:
    enum class Result { Frame, NeedMore, Error };

    void Feed(const void* data, std::size_t size);
    Result Next(DecodedFrame& frame);
    // Overwrites the bytes of the frame Next gave last (one that carried a secret).
    void WipeLast();
    const std::string& Error() const { return error_; }
    void Reset();

private:
    Result Fail(std::string why);

    std::vector<unsigned char> buffer_;
    std::size_t last_ = 0;  // where the frame Next gave last begins
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace TradeApi::Wire
