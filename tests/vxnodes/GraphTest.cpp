// Composite nodes from the graph file, through the factory: a login-like run against a
// fake gateway, nested composites, the standing instance and the gateway's front events,
// and what the factory logs about files it cannot use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "TestNodes.h"
#include "vxnodes/GraphFile.h"
#include "vxnodes/VxNodeFactory.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using Dispatcher::set_of;
using VxDataType::CVxParam;

namespace {

// Builds node factories from graph files and checks their composites through two shared records:
// Trace(), to which the test nodes and TraceHook append, and the captured log lines. A test sets
// up its factory, with a fake gateway where one is needed, then calls an in-pin or posts a topic.
// Posted topics are delivered only while messages are pumped, so what depends on them is checked
// after Pump(). The fixture clears the trace before each test and removes the temporary graph file
// after it.
const std::string kFixture = std::string(VX_SOURCE_DIR) + "/tests/vxnodes/fixtures/NodeGraphs.xml";

// Writes what the hook sees into the trace.
struct TraceHook : IVxNodeHook {
    bool OnInPinCalled(CVxNodeInPin* pin, const CVxParam& param) override {
        // Written before the base class handles the call, so the entry stands ahead of whatever
        // that call adds to the trace. The base's result is passed on, so the hook decides nothing
        // itself.
        Trace().push_back("hook:in:" + pin->GetName());
        return IVxNodeHook::OnInPinCalled(pin, param);
    }
    bool OnOutPinFired(CVxNodeOutPin* pin, const CVxParam& param) override {
        Trace().push_back("hook:out:" + pin->GetName());
        return IVxNodeHook::OnOutPinFired(pin, param);
    }
    void OnNodeDestroyed(CVxNode* node) override { Trace().push_back("hook:destroyed:" + node->GetName()); }
};

// Answers every "ReqTest" with "OnRspTest" (the request text prefixed by "answer:"), or
// with the error when `fail` is set.
struct FakeGateway : Dispatcher::CDispatcherAgentWindow {
    FakeGateway() : CDispatcherAgentWindow("CThostApiGateway") {
        Subscribe<void(const CTopic&, const std::string&)>(
            CTopic(Item("CThostApiGateway", "ReqTest")), [this](const CTopic& topic, const std::string& what) {
                // Read from the request's topic and put on either answer, which ties the answer to
                // the request that asked for it.
                const Item reqId("ReqID", "", topic.GetInt("ReqID"));
                // Checked when a request is delivered, not when it is posted, so a test may set
                // the flag after construction as long as it does so before Pump(). Both answers
                // keep the name OnRspTest; the topic key and the parameter's type differ.
                if (fail)
                    Post(set_of(Item("CThostApiGatewayError", "OnRspTest"), reqId),
                         CVxParam(VxDataType::CVxTypeMsg("CTP:不合法的登录", 3)));
                else
                    Post(set_of(Item("CThostApiGateway", "OnRspTest"), reqId), CVxParam("answer:" + what));
            });
    }
    bool fail = false;
};

struct Graphs : ::testing::Test {
    // The trace outlives a single test, so entries left by an earlier one would break the exact
    // comparisons.
    void SetUp() override { Trace().clear(); }
    void Pump() { Platform::PumpMessages(); }
    // The factory reads the file while it is constructed, so its error text, registered classes
    // and instance count can be checked as soon as this returns.
    std::unique_ptr<CVxNodeFactory> Make(const std::string& path) {
        return std::make_unique<CVxNodeFactory>(TestPrototypes(), path);
    }
    // A graph file in a private temporary folder.
    std::string Write(const std::string& text) {
        // The process id keeps test programs running side by side from overwriting each other's
        // file. TearDown builds the same name again, so the two expressions must stay alike.
        const auto dir = std::filesystem::temp_directory_path() / ("vxnodes-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "NodeGraphs.xml").string();
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the caller gets the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Removing a folder that does not exist is no error, so tests that never call Write pass
    // through here too.
    void TearDown() override {
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                    ("vxnodes-test-" + std::to_string(getpid())));
    }
    // One dispatcher serves the whole process, so its subscription count is compared with a count
    // taken earlier in the test rather than with a fixed number.
    Dispatcher::CDispatcher& dispatcher = *Dispatcher::CDispatcher::GetInstance();
    // Capturing starts with the fixture, before the test body makes a factory, so messages logged
    // while the graph file loads are included.
    LogCapture log;
};

}  // namespace

TEST_F(Graphs, LoginRunsToItsEndAndTheInstanceIsGone) {
    // Declared before the factory and so destroyed after it: the instance calls the hook even
    // while it is being destroyed.
    TraceHook hook;
    FakeGateway gateway;
    // Taken with the gateway's subscription in place but before the factory exists; the count must
    // come back to this once the factory is gone.
    const size_t subscriptions = dispatcher.SubscriptionCount();
    auto factory = Make(kFixture);
    EXPECT_EQ(factory->GetGraphFileError(), "");
    // Includes what the standing instance subscribed to. The login may add to it while it runs but
    // must leave none behind.
    const size_t standing = dispatcher.SubscriptionCount();

    CVxNode* login = factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(std::string("q")), CTopic(), "", &hook);
    ASSERT_NE(login, nullptr);
    // The id and window are copied now because the instance is destroyed during Pump(), after
    // which the login pointer must not be used.
    const long id = login->GetId();
    const Platform::HWND window = login->GetAgent()->GetAgentWindow();
    // Only the in-pin has been recorded: the request is still queued, so nothing has come back
    // when CreateAndCall returns.
    EXPECT_EQ(Trace(), std::vector<std::string>{"hook:in:Login"});
    Pump();  // the request reaches the gateway, its answer the request node, the end its manager
    // The parameter "q" comes back as "answer:q". Each hook entry precedes the recorder's for the
    // same firing, and the destruction comes last. The empty name passed above became the class
    // name LOGIN_Process.
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"hook:in:Login", "hook:out:Done", "Ok@LOGIN_Process:answer:q",
                                        "hook:out:Finished", "Ok@LOGIN_Process:你好", "hook:destroyed:LOGIN_Process"}));
    EXPECT_EQ(factory->FindInstance(id), nullptr);
    EXPECT_FALSE(Platform::IsWindow(window));
    EXPECT_EQ(dispatcher.SubscriptionCount(), standing);
    factory.reset();
    EXPECT_EQ(dispatcher.SubscriptionCount(), subscriptions);
    // The streamed text is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(Graphs, GatewayErrorTakesTheErrorPath) {
    FakeGateway gateway;
    gateway.fail = true;
    auto factory = Make(kFixture);
    // A TID item in the topic fixes the instance's id, here 4242, and the fifth argument replaces
    // the class name as the instance's name, which is why the trace says LoginNow.
    CVxNode* login = factory->CreateAndCall("LOGIN_Process", "Login", CVxParam(std::string("q")),
                                            CTopic(Item("TID", "", 4242)), "LoginNow", nullptr);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->GetId(), 4242);
    Pump();
    EXPECT_EQ(Trace(), std::vector<std::string>{"Fail@LoginNow:msg:CTP:不合法的登录"});
    EXPECT_EQ(factory->FindInstance(4242), nullptr);
}

TEST_F(Graphs, NestedCompositesCarryTheInstanceIdAndNames) {
    auto factory = Make(kFixture);
    CVxNode* user =
        factory->CreateAndCall("USER_FUNCTION", "QryAccount", CVxParam(std::string("acc")), CTopic(), "", nullptr);
    ASSERT_NE(user, nullptr);
    // No Pump() is needed here: a call on an in-pin runs through the connected nodes directly.
    EXPECT_EQ(Trace(), std::vector<std::string>{"Rec@USER_FUNCTION:acc"});
    CVxNode* inner = user->GetChild("Inner");
    ASSERT_NE(inner, nullptr);
    CVxNode* pipe = inner->GetChild("P");
    ASSERT_NE(pipe, nullptr);
    // A child's name is its own name, an @ and its parent's full name, so P within Inner within
    // USER_FUNCTION becomes P@Inner@USER_FUNCTION.
    EXPECT_EQ(inner->GetName(), "Inner@USER_FUNCTION");
    EXPECT_EQ(pipe->GetName(), "P@Inner@USER_FUNCTION");
    // Nested nodes share the id and agent of the top-level instance instead of getting their own.
    EXPECT_EQ(pipe->GetId(), user->GetId());
    EXPECT_EQ(pipe->GetAgent(), user->GetAgent());
    EXPECT_EQ(user->GetKind(), 4);
    EXPECT_EQ(inner->GetKind(), 6);
    EXPECT_EQ(user->GetClassName(), "USER_FUNCTION");
    // Every instance is built afresh.
    CVxNode* again = factory->CreateInstance(0, "USER_FUNCTION", "again", nullptr);
    // The first instance still exists, so differing addresses show that its child was not reused.
    EXPECT_NE(again->GetChild("Inner"), inner);
}

TEST_F(Graphs, StandingInstanceAndFrontEvents) {
    FakeGateway gateway;
    auto factory = Make(kFixture);
    // The factory made this instance by itself; its name and its class name differ by an
    // underscore.
    ASSERT_EQ(factory->InstanceCount(), 1u);
    EXPECT_EQ(factory->GetInstances().front()->GetName(), "APIFlowProcessor");
    EXPECT_EQ(factory->GetInstances().front()->GetClassName(), "API_FlowProcessor");
    // OnFrontConnected comes twice to show that a repeated event makes another instance instead of
    // reusing the first.
    const char* events[] = {"OnFrontConnected", "OnFrontDisconnected", "MdOnFrontConnected", "MdOnFrontDisconnected",
                            "OnFrontConnected"};
    for (const char* event : events)
        gateway.Post(CTopic(Item("CThostApiGateway", event)), CVxParam(std::string(event)));
    Pump();
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{
                  "Rec@API_OnTradingConnected:OnFrontConnected", "Rec@API_OnTradingDisconnected:OnFrontDisconnected",
                  "Rec@API_OnMdConnected:MdOnFrontConnected", "Rec@API_OnMdDisconnected:MdOnFrontDisconnected",
                  "Rec@API_OnTradingConnected:OnFrontConnected"}));
    // One standing instance plus one for each of the five events; these graphs do not end
    // themselves.
    EXPECT_EQ(factory->InstanceCount(), 6u);  // a new instance, with a new id, each time
}

TEST_F(Graphs, MissingOrBrokenFileIsLoggedAsAnError) {
    for (const std::string& path :
         {Write("<root><LOGIN_Process></root>"), std::string("/nonexistent/NodeGraphs.xml"), Write("")}) {
        // A new capture for each path, so the check for exactly one line does not count earlier
        // passes.
        LogCapture capture;
        FakeGateway gateway;
        auto factory = Make(path);
        EXPECT_NE(factory->GetGraphFileError(), "") << path;
        ASSERT_EQ(capture.lines.size(), 1u) << path;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the reader's own error text free.
        EXPECT_EQ(capture.lines[0].rfind("错误 读取节点图文件失败, 登录与查询流程不可用: ", 0), 0u) << capture.lines[0];
        EXPECT_FALSE(factory->IsRegistered("LOGIN_Process"));
        EXPECT_EQ(factory->InstanceCount(), 0u);
        // With no standing instance to react, the event must create nothing.
        gateway.Post(CTopic(Item("CThostApiGateway", "OnFrontConnected")));
        Pump();
        EXPECT_EQ(factory->InstanceCount(), 0u);
    }
}

TEST_F(Graphs, CompositesContainingThemselvesAreRefused) {
    // A and B contain each other, and Self contains itself. User only refers to A without being
    // part of the cycle, so it stays registered and merely lacks that child.
    auto factory = Make(Write(R"(<root>
        <A><ChildNodes><item Class="B" Name="b"/></ChildNodes></A>
        <B><ChildNodes><item Class="TEST_Pipe" Name="p"/><item Class="A" Name="a"/></ChildNodes></B>
        <Self><ChildNodes><item Class="Self" Name="me"/></ChildNodes></Self>
        <User><ChildNodes><item Class="A" Name="a"/><item Class="Fine" Name="f"/></ChildNodes></User>
        <Fine><ChildNodes><item Class="TEST_Pipe" Name="p"/></ChildNodes></Fine>
    </root>)"));
    for (const char* refused : {"A", "B", "Self"}) {
        EXPECT_FALSE(factory->IsRegistered(refused)) << refused;
        EXPECT_TRUE(log.Has(std::string("错误 组合节点 \"") + refused + "\" 直接或间接包含自身, 不予注册")) << refused;
    }
    EXPECT_TRUE(log.Has("警告 节点图 \"User\": 子节点 \"a\" 的类 \"A\" 未注册"));
    CVxNode* user = factory->CreateInstance(0, "User", "User", nullptr);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetChild("a"), nullptr);
    EXPECT_NE(user->GetChild("f"), nullptr);
}

TEST_F(Graphs, DuplicatesKeepTheFirstAndEveryUselessEntryIsLogged) {
    auto factory = Make(Write(R"(<root>
        <G>
            <ChildNodes>
                <item Class="TEST_Recorder" Name="x"/>
                <item Class="TEST_Pipe" Name="x"/>
                <item Class="NO_CLASS" Name="y"/>
            </ChildNodes>
            <Connections>
                <item OutChild="x" OutPin="Out" InChild="ghost" InPin="In"/>
            </Connections>
            <GraphPins>
                <item Type="InPin" PinName="In" Child="x" ChildPin="In"/>
                <item Type="InPin" PinName="In" Child="x" ChildPin="Out"/>
                <item Type="InPin" PinName="Lost" Child="ghost" ChildPin="In"/>
                <item Type="OutPin" PinName="Out1" Child="x" ChildPin="Out"/>
                <item Type="OutPin" PinName="Out2" Child="x" ChildPin="Out"/>
                <item Type="Sideways" PinName="S" Child="x" ChildPin="In"/>
            </GraphPins>
        </G>
        <item _key="G" Description="second"/>
        <TEST_Pipe/>
    </root>)"));
    const char* expected[] = {
        "警告 节点图 \"G\" 重复定义",
        "警告 节点图 \"TEST_Pipe\" 与内置节点类同名, 不予注册",
        "警告 节点图 \"G\": 子节点名 \"x\" 重复, 保留第一个",
        "警告 节点图 \"G\": 子节点 \"y\" 的类 \"NO_CLASS\" 未注册",
        "警告 节点图 \"G\": 连接 x.Out -> ghost.In 找不到输入端, 已跳过",
        "警告 节点图 \"G\": 导出端 \"In\" 重复, 保留第一个",
        "警告 节点图 \"G\": 导出端 \"Lost\" 找不到子节点的输入端 ghost.In",
        "警告 节点图 \"G\": 导出端 \"Out2\": 子节点输出端 x.Out 已导出, 改为导出到此端",
        "警告 节点图 \"G\": 导出端 \"S\" 的类型 \"Sideways\" 无效",
    };
    for (const char* line : expected) EXPECT_TRUE(log.Has(line)) << line;
    // Together with the lookups above, the equal count shows that nothing else was logged; the
    // order of the lines is not checked.
    EXPECT_EQ(log.lines.size(), std::size(expected));

    CVxNode* g = factory->CreateInstance(0, "G", "G", nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetChild("x")->GetClassName(), "TEST_Recorder");
    ASSERT_NE(g->GetInPin("Lost"), nullptr);  // a placeholder: calling it only marks it
    g->GetInPin("Lost")->Call(CTopic(), CVxParam());
    // The first export of In, to x.In, was kept, so the value reaches the recorder. The earlier
    // call on Lost left no entry in the trace.
    g->GetInPin("In")->Call(CTopic(), CVxParam(std::string("v")));
    EXPECT_EQ(Trace(), std::vector<std::string>{"x@G:v"});
    // A child's out-pin feeds one exported pin, and the later export takes it over: x.Out now
    // leads to Out2, and Out1 stays silent.
    EXPECT_FALSE(g->IsOutPinFired("Out1"));
    EXPECT_TRUE(g->IsOutPinFired("Out2"));
}

TEST_F(Graphs, ReaderKeysAndDefaults) {
    NodeGraph::GraphMap graphs;
    std::string error;
    ASSERT_TRUE(NodeGraph::LoadGraphText(R"(<anything ignored="1">
        text <!-- comments and text at the root are skipped -->
        <Tagged Description="d" Type="2"><ChildNodes><!-- c --><item Class="C" Name="N"/></ChildNodes></Tagged>
        <item _key="">empty key</item>
    </anything>)",
                                         graphs, &error))
        << error;
    // One graph is filed under its tag name, the other under its _key attribute; the root's name
    // and attributes play no part.
    ASSERT_EQ(graphs.size(), 2u);
    const auto& tagged = graphs.at("Tagged");
    EXPECT_EQ(tagged.Description, "d");
    EXPECT_EQ(tagged.Type, 2);
    ASSERT_EQ(tagged.ChildNodes.size(), 1u);
    EXPECT_EQ(tagged.ChildNodes.front().Class, "C");
    // The item gives no NodeParams, so this is the default value.
    EXPECT_EQ(tagged.ChildNodes.front().NodeParams.ValueStr(), "NodeParams");
    EXPECT_TRUE(tagged.Connections.empty());
    EXPECT_EQ(graphs.count(""), 1u);

    // Indexing the map inserts an empty entry, a marker that would vanish if a failed load cleared
    // or replaced the map.
    graphs["keep"];
    // A declaration without a root element is not a complete document, so loading must fail.
    EXPECT_FALSE(NodeGraph::LoadGraphText("<?xml version=\"1.0\"?>", graphs, &error));
    EXPECT_EQ(graphs.count("keep"), 1u);  // untouched on failure
}
