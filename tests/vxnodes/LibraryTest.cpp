// The node library as the factory sees it: the fifty classes in their order of
// registration with their self-descriptions, and the shipped graph file, whose every
// child, connection and exported pin must resolve against them.
#include "LibraryFixture.h"
#include "TestNodes.h"
#include "vxnodes/VxNodeFactory.h"
#include "vxnodes/VxNodeGraph.h"

using namespace NodesTest;

// Checks the node library against two fixed expectations: the list of its classes, and the graph
// file that ships with the program. The first test walks the prototypes, compares what each says
// of itself with the library's conventions, makes a copy through Create and frees both. The second
// hands a new set of prototypes to a factory, which loads the shipped graphs and logs what it
// cannot resolve, so an empty log means that all names matched. It then creates the graphs the
// program calls and looks up their pins without calling them, inside a fresh trading core that
// must outlive the factory.
TEST(NodeLibrary, FiftyClassesInTheirRegistrationOrder) {
    const std::vector<std::string> expected{"API_SetLoginInfo",
                                            "API_Patch_FeeRateManager",
                                            "API_ReqConnect",
                                            "API_ReqUserLogin",
                                            "API_ReqMdUserLogin",
                                            "API_ReqQryOrder",
                                            "API_ReqQryAccount",
                                            "API_ReqQryInvestor",
                                            "API_ReqQryInstrument",
                                            "API_ReqQryQuote",
                                            "API_ReqQrySettlementInfo",
                                            "API_ReqQryContractBank",
                                            "API_ReqQryPosition",
                                            "API_ReqQryPositionDetail",
                                            "API_ReqQryPositionCombineDetail",
                                            "API_ReqQryAllTrade",
                                            "API_ReqQryNotice",
                                            "API_ReqQryBrokerTradingParams",
                                            "API_ReqQrySettlementInfoConfirm",
                                            "API_ReqSettlementInfoConfirm",
                                            "API_ReqUserPasswordUpdate",
                                            "API_ReqAccountPasswordUpdate",
                                            "API_ReqQryInstrumentMarginRate",
                                            "API_ReqQryInstrumentCommissionRate",
                                            "API_Patch_ExpandMarginRate",
                                            "API_Patch_ExpandCommissionRate",
                                            "API_Patch_FlowListener",
                                            "BASIC_Destructor",
                                            "BASIC_Pipe",
                                            "BASIC_Sequence_2",
                                            "BASIC_CallIf",
                                            "BASIC_SwitchTypeBool",
                                            "BASIC_And_2",
                                            "BASIC_And_5",
                                            "DATACENTER_All",
                                            "DATACENTER_SetInited",
                                            "DATACENTER_IsInited",
                                            "DATACENTER_WasInited",
                                            "GUI_DialogLogin",
                                            "GUI_DialogTransferMoney",
                                            "GUI_DialogSettlementInfo",
                                            "GUI_MainFrame",
                                            "GUI_TextBox",
                                            "GUI_HTMLBox",
                                            "GUI_DialogQrySettlementInfo",
                                            "GUI_MESSAGEBOX",
                                            "GUI_Message",
                                            "Params_String",
                                            "LOGIN_StartLogin",
                                            "LOGIN_Tracker",
                                            "LOGIN_IsOneTimePasswordError"};
    std::vector<std::string> names;
    // The prototypes come as plain pointers that belong to this loop, which deletes each one at
    // its end.
    for (CVxNode* prototype : NodeLibraryPrototypes()) {
        std::string className, description, header;
        int line = 0;
        // Fills all four variables by reference; they are declared inside the loop so that no
        // value carries over from the class before.
        prototype->Describe(className, description, header, line);
        names.push_back(className);
        // Adds the class name to every failure reported in the rest of this pass, since the checks
        // below look alike for all classes.
        SCOPED_TRACE(className);
        // For example, the prototype of BASIC_Pipe is named BASIC_PipeSample.
        EXPECT_EQ(prototype->GetName(), className + "Sample");
        // A prototype is not a running instance: it has no agent to receive topics, and its id is
        // 0.
        EXPECT_EQ(prototype->GetAgent(), nullptr);
        EXPECT_EQ(prototype->GetId(), 0);
        // The quotation marks are part of the description itself, so even an empty one has two
        // characters.
        EXPECT_GE(description.size(), 2u);
        EXPECT_EQ(description.front(), '"');
        EXPECT_EQ(description.back(), '"');
        // A prefix test: the path is written with a backslash, whatever platform the test runs on.
        EXPECT_EQ(header.rfind("vxnodes\\Nodes", 0), 0u);
        EXPECT_GT(line, 0);
        // Params_String is the single class here that reports kind 1; a new class of that kind
        // needs its own exception.
        EXPECT_EQ(prototype->GetKind(), className == "Params_String" ? 1 : 0);
        // A copy made from the prototype is of the same class.
        CVxNode* copy = prototype->Create("copy", 5, nullptr, false, nullptr);
        // A null copy ends the test at once, because the checks below dereference it.
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetClassName(), className);
        // The numbers of pins are compared, not their names, so a copy that failed to build its
        // pins is noticed.
        EXPECT_EQ(copy->GetInPins().size(), prototype->GetInPins().size());
        EXPECT_EQ(copy->GetOutPins().size(), prototype->GetOutPins().size());
        delete copy;
        delete prototype;
    }
    // Whole lists are compared, so a class that is missing, added or moved fails the test. A new
    // class must be entered above at its place of registration.
    EXPECT_EQ(names, expected);
}

TEST(NodeLibrary, TheShippedGraphFileResolvesAgainstTheLibrary) {
    // Another test in this program may have left a core behind; the nodes must meet a new one.
    CVxCore::Shutdown();
    CVxCore::CreateInstance(nullptr, "");
    {
        // Declared before the factory so that it also catches what is logged while the graphs are
        // loaded and registered.
        LogCapture log;
        // The factory takes over the prototypes, so this test does not delete them as the one
        // above does.
        CVxNodeFactory factory(NodeLibraryPrototypes(), VX_SOURCE_DIR "/resources/NodeGraphs.xml");
        EXPECT_EQ(factory.GetGraphFileError(), "");
        // Registration is checked by name as well, since a graph absent from the file would cause
        // no warning unless another graph used it.
        for (const char* graph :
             {"LOGIN_Process", "LOGIN_Snapshot", "USER_FUNCTION", "API_FlowProcessor", "API_OnMdConnected",
              "API_OnMdDisconnected", "API_OnTradingConnected", "API_OnTradingDisconnected"})
            EXPECT_TRUE(factory.IsRegistered(graph)) << graph;
        // Every child class, connection and exported pin was found: building logged nothing.
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();

        // The standing processor runs; the pins the program calls exist.
        ASSERT_EQ(factory.InstanceCount(), 1u);
        EXPECT_EQ(factory.GetInstances()[0]->GetName(), "APIFlowProcessor");
        // Pairs of a graph and an in-pin exported by it. When the program begins to call another
        // pin, adding the pair here guards its name against changes in the graph file.
        const std::pair<const char*, const char*> called[] = {{"LOGIN_Process", "Login"},
                                                              {"USER_FUNCTION", "ReqChangePassword"},
                                                              {"USER_FUNCTION", "QryAccount"},
                                                              {"USER_FUNCTION", "ReqChangeAccountPassword"},
                                                              {"USER_FUNCTION", "QrySettlementInfo"},
                                                              {"API_OnMdConnected", "OnMdConnected"},
                                                              {"API_OnMdDisconnected", "OnMdDisconnected"},
                                                              {"API_OnTradingConnected", "OnTradingConnected"},
                                                              {"API_OnTradingDisconnected", "OnTradingDisconnected"}};
        // USER_FUNCTION appears once for each of its pins, and each pass makes a new instance of
        // it.
        for (const auto& pin : called) {
            CVxNode* instance = factory.CreateInstance(0, pin.first, pin.first, nullptr);
            ASSERT_NE(instance, nullptr) << pin.first;
            // The pin is only looked up, never called, so the graph does not start its work and no
            // broker is needed.
            EXPECT_NE(instance->GetInPin(pin.second), nullptr) << pin.first << "." << pin.second;
            // The instance is destroyed by the id it was given on creation, so that instances do
            // not pile up from pass to pass.
            factory.DestroyInstance(instance->GetId());
        }
    }
    // The block above has ended, so the factory and its nodes are gone before the core they may
    // reach is shut down.
    CVxCore::Shutdown();
    // Delivers what is still queued now, so that it does not turn up in the next test.
    Pump();
}
