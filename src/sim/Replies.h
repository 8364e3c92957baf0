// Answers of a front to one peer: a single frame, an error, or a list of fields with the
// last frame marked (an empty list is one frame without field). A list is made as the
// client takes it (Peer::SendLater): never whole in memory, each field as the broker's
// state stands when its piece is made.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/Errors.h"
#include "sim/FrontServer.h"
#include "tradeapi/Wire.h"

namespace Sim {

// The answer to a request message (request 100 + i is answered by 300 + i).
inline TradeApi::Wire::Msg AnswerOf(TradeApi::Wire::Msg request) {
    return static_cast<TradeApi::Wire::Msg>(static_cast<unsigned>(request) + 200);
}

void Reply(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const void* field,
           const TradeApi::CThostFtdcRspInfoField* info = nullptr, bool isLast = true);
void ReplyError(Peer& peer, TradeApi::Wire::Msg msg, int requestId, const ErrorCode& error,
                const void* field = nullptr);

// A list whose next field next(field) gives, false after its last. One field is made
// ahead of the one sent, so that the last goes out marked as the last.
template <class T, class Walk>
class ListAnswer final : public AnswerSource {
public:
    ListAnswer(TradeApi::Wire::Msg msg, int requestId, Walk next)
        : msg_(msg), requestId_(requestId), next_(std::move(next)) {}

    Made Next(std::string& out, std::size_t bytes, std::string&) override {
        const std::size_t start = out.size();
        if (!started_) {
            started_ = true;
            if (!Advance()) {
                TradeApi::Wire::AppendFrame(out, msg_, requestId_, true, 0, nullptr, nullptr);
                return Made::Whole;
            }
        }
        while (out.size() - start < bytes) {
            const T field = ahead_;
            const bool last = !Advance();
            TradeApi::Wire::AppendFrame(out, msg_, requestId_, last, 0, nullptr, &field);
            if (last) return Made::Whole;
        }
        return Made::More;
    }

private:
    bool Advance() {
        ahead_ = T{};
        return next_(ahead_);
    }

    TradeApi::Wire::Msg msg_;
    int requestId_;
    Walk next_;
    T ahead_{};
    bool started_ = false;
};

template <class T, class Walk>
void ReplyWalk(Peer& peer, TradeApi::Wire::Msg msg, int requestId, Walk next) {
    peer.SendLater(std::make_unique<ListAnswer<T, Walk>>(msg, requestId, std::move(next)));
}

// fill(i, field) fills the i-th of count fields; it must own what it reads or outlive
// the answer.
template <class T, class Fill>
void ReplyEach(Peer& peer, TradeApi::Wire::Msg msg, int requestId, std::size_t count, Fill fill) {
    ReplyWalk<T>(peer, msg, requestId, [i = std::size_t{0}, count, fill = std::move(fill)](T& field) mutable {
        if (i == count) return false;
        fill(i++, field);
        return true;
    });
}

template <class T>
void ReplyList(Peer& peer, TradeApi::Wire::Msg msg, int requestId, std::vector<T> fields) {
    const std::size_t count = fields.size();  // before the list moves into the answer
    ReplyEach<T>(peer, msg, requestId, count,
                 [fields = std::move(fields)](std::size_t i, T& field) { field = fields[i]; });
}

}  // namespace Sim
