// Single answers and error answers.
#include "sim/Replies.h"

namespace Sim {

// Packs one answer into a frame and hands it to the peer; an error answer takes the same path, its
// code first turned into an info field and marked last.
void Reply(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const void* field,
           const TradeApi::CThostFtdcRspInfoField* info, bool isLast) {
    std::string frame;
    TradeApi::Wire::AppendFrame(frame, msg, requestId, isLast, 0, info, field);
    peer.Send(frame);
}

void ReplyError(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const ErrorCode& error, const void* field) {
    TradeApi::CThostFtdcRspInfoField info = RspInfo(error);
    Reply(peer, msg, requestId, field, &info, true);
}

}  // namespace Sim
