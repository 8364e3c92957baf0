// The simulated broker's faults for tests, through its fronts' seam (sim/FrontSeam.h):
// chosen requests of the trading front are not served as usual (the next requests of a
// kind get a general error, a refusal in their own answer, no answer at all, or are lost
// with the connection, either before the broker took them or after it did but before
// the client heard back), and a front is down (its clients dropped and every new one
// closed at once) until it is brought up again, as in an outage whose fronts come back
// one by one; and the requests the trading front received are counted. Linked by tests
// only: no shipped program carries any of it.
#pragma once

#include <map>
#include <string>

#include "sim/Broker.h"
#include "sim/FrontSeam.h"

namespace Sim::Testing {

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

// The faults of one running broker: its fronts' seam from construction to destruction
// (which must come before the broker stops). Any thread.
class BrokerFaults final : public IFrontSeam {
public:
    explicit BrokerFaults(Broker& broker);
    ~BrokerFaults() override;
    BrokerFaults(const BrokerFaults&) = delete;
    BrokerFaults& operator=(const BrokerFaults&) = delete;

    // The next `times` requests of the kind on the trading front, after `after` more served
    // as usual, meet the fault instead of being served as usual (replacing one armed
    // before); 0 times disarms it.
    void InjectRequestFault(TradeApi::Wire::Msg request, const RequestFault& fault, int times = 1, int after = 0);
    void SetTradeFrontDown(bool down);
    void SetMdFrontDown(bool down);
    // How many requests of the kind the trading front has received so far.
    int Received(TradeApi::Wire::Msg request);

    bool Admits(FrontKind front) override;
    bool Serves(Peer& peer, const TradeApi::Wire::DecodedFrame& request) override;

private:
    struct Armed {
        RequestFault fault;
        int left = 0;
        int servedFirst = 0;
    };

    Broker& broker_;
    // Read and changed on the broker's thread.
    std::map<TradeApi::Wire::Msg, Armed> armed_;
    std::map<TradeApi::Wire::Msg, int> received_;
    bool tradeDown_ = false, mdDown_ = false;
};

}  // namespace Sim::Testing
