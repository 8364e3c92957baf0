// The simulated broker's faults for tests.
#include "SimFaults.h"

#include "sim/Replies.h"

namespace Sim::Testing {

using TradeApi::Wire::Msg;

BrokerFaults::BrokerFaults(Broker& broker) : broker_(broker) { broker_.SetFrontSeam(this); }

BrokerFaults::~BrokerFaults() { broker_.SetFrontSeam(nullptr); }

void BrokerFaults::InjectRequestFault(Msg request, const RequestFault& fault, int times, int after) {
    broker_.Run([&](BrokerCore&) {
        if (times <= 0)
            armed_.erase(request);
        else
            armed_[request] = Armed{fault, times, after};
    });
}

void BrokerFaults::SetTradeFrontDown(bool down) {
    broker_.Run([&](BrokerCore&) { tradeDown_ = down; });
    if (down) broker_.DropTradeSessions();
}

void BrokerFaults::SetMdFrontDown(bool down) {
    broker_.Run([&](BrokerCore&) { mdDown_ = down; });
    if (down) broker_.DropMdSessions();
}

bool BrokerFaults::Admits(FrontKind front) { return !(front == FrontKind::Trading ? tradeDown_ : mdDown_); }

int BrokerFaults::Received(Msg request) {
    int count = 0;
    broker_.Run([&](BrokerCore&) { count = received_[request]; });
    return count;
}

bool BrokerFaults::Serves(Peer& peer, const TradeApi::Wire::DecodedFrame& f) {
    ++received_[f.msg];
    auto it = armed_.find(f.msg);
    if (it == armed_.end()) return true;
    if (it->second.servedFirst > 0) {
        --it->second.servedFirst;
        return true;
    }
    const RequestFault fault = it->second.fault;
    if (--it->second.left <= 0) armed_.erase(it);
    const ErrorCode error{fault.errorId, fault.errorText.c_str()};
    switch (fault.kind) {
    case RequestFault::Kind::RspError: ReplyError(peer, Msg::RspError, f.requestId, error); return false;
    case RequestFault::Kind::Refusal: ReplyError(peer, AnswerOf(f.msg), f.requestId, error); return false;
    case RequestFault::Kind::Unanswered: return false;
    case RequestFault::Kind::LostBefore: peer.Close("request lost as a test asked"); return false;
    case RequestFault::Kind::LostAfter:
        // Closed first: whatever the request answers or pushes no longer reaches this client.
        peer.Close("answer lost as a test asked");
        return true;
    }
    return false;
}

}  // namespace Sim::Testing
