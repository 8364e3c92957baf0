// Answers of a front to one peer: a single frame, an error, or a list of fields sent
// as one batch with the last frame marked (an empty list is one frame without field).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim/Errors.h"
#include "sim/FrontServer.h"
#include "tradeapi/Wire.h"

namespace Sim {

void Reply(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const void* field,
           const TradeApi::CThostFtdcRspInfoField* info = nullptr, bool isLast = true);
void ReplyError(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const ErrorCode& error,
                const void* field = nullptr);

template <class T>
void ReplyList(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const std::vector<T>& fields) {
    std::string frames;
    frames.reserve(fields.size() * (sizeof(T) + TradeApi::Wire::kHeaderBytes) + 64);
    for (std::size_t i = 0; i < fields.size(); ++i)
        TradeApi::Wire::AppendFrame(frames, msg, requestId, i + 1 == fields.size(), 0, nullptr, &fields[i]);
    if (fields.empty()) TradeApi::Wire::AppendFrame(frames, msg, requestId, true, 0, nullptr, nullptr);
    peer.SendOwned(std::move(frames));
}

}  // namespace Sim
