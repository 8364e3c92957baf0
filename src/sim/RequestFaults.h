// A test facility of the simulated broker: chosen requests of the trading front are not
// served as usual. The next requests of a kind get a general error (OnRspError), a
// refusal in their own answer, no answer at all, or are lost with the connection, either
// before the broker took them or after it did but before the client heard back. Tests
// arm faults through Broker::InjectRequestFault; the program never does.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tradeapi/Wire.h"

namespace Sim {

struct RequestFault {
    enum class Kind {
        RspError,    // answered by OnRspError with the error
        Refusal,     // answered by the request's own answer carrying the error
        Unanswered,  // taken and never answered
        LostBefore,  // the connection drops; the broker never took the request
        LostAfter,   // the broker takes the request, then the connection drops before any answer
    };
    Kind kind = Kind::RspError;
    int errorId = 90;
    std::string errorText = "CTP:查询未就绪,请稍后重试";  // UTF-8
};

class RequestFaults {
public:
    // The next `times` requests of the kind meet the fault (replacing one armed before).
    void Arm(TradeApi::Wire::Msg request, const RequestFault& fault, int times);
    void Clear() { armed_.clear(); }
    // The fault the request meets, if one is armed for its kind; counts it.
    std::optional<RequestFault> Take(TradeApi::Wire::Msg request);

private:
    struct Armed {
        RequestFault fault;
        int left = 0;
    };
    std::map<TradeApi::Wire::Msg, Armed> armed_;
};

}  // namespace Sim
