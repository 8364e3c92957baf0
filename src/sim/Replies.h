// Answers of a front to one peer: a single frame, an error, or a list of fields sent
// as one batch with the last frame marked (an empty list is one frame without field).
#pragma once

#include <algorithm>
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

// What a long list is handed to the peer in, as it is made: its first records can leave
// while the rest is being built.
constexpr std::size_t kReplyPieceBytes = 256 * 1024;

// The same for a list made while it is sent: fill(i, field) fills the i-th of count
// fields, so a list of the whole market is never held twice.
template <class T, class Fill>
void ReplyEach(Peer& peer, TradeApi::Wire::Msg msg, int requestId, std::size_t count, Fill fill) {
    constexpr std::size_t kFrameBytes = sizeof(T) + TradeApi::Wire::kHeaderBytes;
    constexpr std::size_t kPieceFrames = kReplyPieceBytes / kFrameBytes + 1;
    std::string frames;
    for (std::size_t i = 0; i < count; ++i) {
        if (frames.empty()) frames.reserve(std::min(count - i, kPieceFrames) * kFrameBytes + 64);
        T field{};
        fill(i, field);
        TradeApi::Wire::AppendFrame(frames, msg, requestId, i + 1 == count, 0, nullptr, &field);
        if (frames.size() >= kReplyPieceBytes) {
            peer.SendOwned(std::move(frames));
            frames.clear();
        }
    }
    if (count == 0) TradeApi::Wire::AppendFrame(frames, msg, requestId, true, 0, nullptr, nullptr);
    if (!frames.empty()) peer.SendOwned(std::move(frames));
}

template <class T>
void ReplyList(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const std::vector<T>& fields) {
    ReplyEach<T>(peer, msg, requestId, fields.size(), [&fields](std::size_t i, T& field) { field = fields[i]; });
}

}  // namespace Sim
