// The node factory: the one node manager of the process, filled at start-up with the
// node library's classes and the composites of "NodeGraphs.xml", running the standing
// instance "APIFlowProcessor" and making a composite instance for each front event of
// the trading-API gateway.
#pragma once

#include <string>
#include <vector>

#include "vxnodes/VxNodeManager.h"

class CVxNodeFactory : public CVxNodeManager {
public:
    // The process's factory, built on first use (on the GUI thread) from the node
    // library and the program folder's "NodeGraphs.xml"; it lives until exit.
    static CVxNodeFactory* GetInstance();

    // Registers the built-in prototypes in order (taking them over), reads the graph
    // file, registers and builds its composites, then creates the built-in instances.
    // A graph file that cannot be read is logged as an error; a composite that contains
    // itself, directly or through others, is logged and not registered.
    CVxNodeFactory(const std::vector<CVxNode*>& builtins, const std::string& graphFile);

    // Every delivery of the topic creates an instance of the class and calls its input
    // pin with the delivered topic and parameter.
    void SubscribeCreateAndCall(const Dispatcher::CTopic& topic, const std::string& className,
                                const std::string& pinName, const std::string& instanceName);
    // The standing instance "APIFlowProcessor" and the gateway's four front events.
    bool CreateBuiltinInstances();

    // Why the graph file gave no composites; empty when it was read.
    const std::string& GetGraphFileError() const { return graphFileError_; }

private:
    void LoadGraphs(const std::string& graphFile);

    std::string graphFileError_;
};
