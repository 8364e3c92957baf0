// Naming what a record cut short held, frame by frame, as far as its bytes go.
#include "sim/TornRecord.h"

#include <algorithm>
#include <cstdint>

#include "tradeapi/Wire.h"

namespace Sim {

using namespace TradeApi;
using Wire::DecodedFrame;
using Wire::Msg;

namespace {

std::string Describe(const DecodedFrame& f) {
    switch (f.msg) {
    case Msg::RtnOrder: {
        CThostFtdcOrderField o{};
        if (!f.Field(o)) break;
        return std::string("order ") + o.OrderRef + " of session " + std::to_string(o.SessionID) + " (" +
               o.InstrumentID + (o.OrderSysID[0] ? std::string(", OrderSysID ") + o.OrderSysID : std::string()) + ")";
    }
    case Msg::RtnTrade: {
        CThostFtdcTradeField t{};
        if (!f.Field(t)) break;
        return std::string("trade ") + t.TradeID + " of order " + t.OrderSysID + " (" + t.InstrumentID + ", " +
               std::to_string(t.Volume) + " lots)";
    }
    case Msg::ErrRtnOrderInsert: {
        CThostFtdcInputOrderField o{};
        if (!f.Field(o)) break;
        return std::string("the refusal of order OrderRef ") + o.OrderRef + " (" + o.InstrumentID + ")";
    }
    case Msg::ErrRtnOrderAction:
        return "the refusal of a cancel";
    case Msg::RtnErrorConditionalOrder: {
        CThostFtdcErrorConditionalOrderField o{};
        if (!f.Field(o)) break;
        return std::string("the refusal of conditional order ") + o.OrderSysID;
    }
    case Msg::RspQryTransferSerial: {
        CThostFtdcTransferSerialField t{};
        if (!f.Field(t)) break;
        return "transfer " + std::to_string(t.PlateSerial);
    }
    case Msg::RspSettlementInfoConfirm:
        return "a settlement confirmation";
    default:
        break;
    }
    return "a frame of kind " + std::to_string(static_cast<int>(f.msg));
}

}  // namespace

std::string DescribeTornRecord(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::all_of(p, p + bytes.size(), [](unsigned char c) { return c == 0; })) return "only zeros";
    // A record's head (its top bit set, the next one for a bound record, then its
    // payload's size) before its frames; a record of the older form is one frame and its
    // check.
    std::size_t at = 0, end = bytes.size();
    if (bytes.size() >= 8 && (p[3] & 0x80)) {
        const std::uint32_t payload = (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3] & 0x3F) << 24);
        at = 8;
        end = std::min<std::size_t>(end, at + payload);
    }
    std::string out;
    for (std::size_t length = 0; at < end; at += length) {
        DecodedFrame f;
        std::string why;
        if (Wire::ParseFrame(p + at, end - at, f, length, why) != Wire::ParseResult::Frame) break;
        // An order's returns one after another name it once.
        const std::string said = Describe(f);
        if (out.size() < said.size() || out.compare(out.size() - said.size(), said.size(), said) != 0)
            out += (out.empty() ? "" : ", ") + said;
    }
    if (out.empty()) return "no whole frame";
    return out;
}

}  // namespace Sim
