// Request nodes: a node that sends a request through the dispatcher and waits, per
// request id, for the first of its possible outcomes, which fires the output pin named
// for that outcome and ends the other waits.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vxnodes/VxNode.h"

class CVxNodeMessage : public CVxNode {
public:
    using CVxNode::CVxNode;
    // Ends every wait still pending.
    ~CVxNodeMessage() override;

    // Waits for the topic on the node's agent: its first delivery for the request fires
    // the output pin `pinName` with the delivered parameter. Nothing without an agent.
    void WaitResponse(const Dispatcher::CTopic& topic, long requestId, const std::string& pinName);
    // Ends every wait of the request, then fires the pin (when the node has it).
    void OnResponse(long requestId, const std::string& pinName, const VxDataType::CVxParam& param);
    // True while the request still waits for its first outcome.
    bool IsWaiting(long requestId) const { return pending_.count(requestId) != 0; }

private:
    std::map<long, std::vector<long>> pending_;  // request id -> subscription ids
};
