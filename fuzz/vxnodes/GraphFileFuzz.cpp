// Arbitrary bytes as "NodeGraphs.xml": the factory reads them, refuses what it cannot
// use, registers and builds the composites; an instance of each is made, each of its
// input pins called once, and the instance ended.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "vxnodes/GraphFile.h"
#include "vxnodes/VxNodeFactory.h"
#include "vxnodes/VxNodeParam.h"
#include "vxnodes/VxNodePinT.h"

namespace {

// Two stand-ins for the node library: a pipe and a parameter node, so that children,
// connections, exported pins and NodeParams all find something to bind to.
class Pipe : public CVxNode {
public:
    Pipe(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : CVxNode(agent, name, id, ownAgent, parent) {
        DeclareInPin<void(VxDataType::CVxParam)>(this, "In");
        DeclareOutPin<void(VxDataType::CVxParam)>(this, "Out");
    }
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        return new Pipe(agent, name, id, ownAgent, parent);
    }
    void Describe(std::string& className, std::string&, std::string&, int&) override { className = "BASIC_Pipe"; }
};

class Params : public CVxNodeParam {
public:
    Params(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : CVxNodeParam(agent, name, id, ownAgent, parent) {
        AddItem<CNodeParamItem<std::string, 1, 1>>("String");
    }
    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        return new Params(agent, name, id, ownAgent, parent);
    }
    void Describe(std::string& className, std::string&, std::string&, int&) override { className = "Params_String"; }
};

// The file the factory reads, removed when the fuzzer exits.
struct GraphFile {
    GraphFile()
        : path((std::filesystem::temp_directory_path() / ("vx-fuzz-graphfile-" + std::to_string(getpid()) + ".xml"))
                   .string()) {}
    ~GraphFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& GraphFilePath() {
    static const GraphFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (FILE* file = std::fopen(GraphFilePath().c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    CVxNodeFactory factory({new Pipe(nullptr, "BASIC_PipeSample", 0, false, nullptr),
                            new Params(nullptr, "Params_StringSample", 0, false, nullptr)},
                           GraphFilePath());
    NodeGraph::GraphMap graphs;
    if (NodeGraph::LoadGraphText(text, graphs)) {
        for (const auto& graph : graphs) {
            CVxNode* node = factory.CreateInstance(0, graph.first, graph.first, nullptr);
            if (!node) continue;
            for (const auto& pin : node->GetInPins())
                pin.second->Call(Dispatcher::CTopic(), VxDataType::CVxParam(pin.first));
            factory.DestroyInstance(node->GetId());
        }
    }
    return 0;
}
