// The one way in that the simulated broker keeps for a test's faults (the broker's faults
// of the test-support folder, tests/support/SimFaults.h, which no shipped program links).
// While a seam is set, each front asks it whether to take a client that connects, and the
// trading front whether to serve a request as usual. The shipped programs set none: every
// client is then taken and every request served. Broker's thread only.
#pragma once

#include "tradeapi/Wire.h"

namespace Sim {

class Peer;

enum class FrontKind { Trading, MarketData };

class IFrontSeam {
public:
    virtual ~IFrontSeam() = default;
    // False: the front closes the client at once, as a front that is down does.
    virtual bool Admits(FrontKind front) = 0;
    // False: the trading front does not serve the request (the seam answered it, left it
    // unanswered or closed the client); true: it is served as usual.
    virtual bool Serves(Peer& peer, const TradeApi::Wire::DecodedFrame& request) = 0;
};

}  // namespace Sim
