// Nodes and pins: calls and fires, the source topic, hooks, typed binding, clones and
// the counting join.
#include <gtest/gtest.h>

#include <memory>

#include "TestNodes.h"
#include "vxnodes/VxNode.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

// A payload type that no input pin of Probe declares, used to show which pins run regardless of
// the value's type.
struct Account {
    double balance = 0;
};

// A node with one input and one output of each kind the tests need.
class Probe : public TestNode<Probe> {
public:
    static constexpr const char* kClass = "TEST_Probe";
    Probe(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id = 30500, bool ownAgent = false,
          CVxNode* parent = nullptr)
        : TestNode(agent, name, id, ownAgent, parent) {
        BindInPin(DeclareInPin<void(VxDataType::CVxTypeMsg)>(this, "Msg"), this, &Probe::OnMsg);
        BindInPin(DeclareInPin<void()>(this, "Go"), this, &Probe::OnGo);
        using Login = void(VxDataType::CVxTypeBrokerID, VxDataType::CVxTypeUserID, VxDataType::CVxTypePassword,
                           VxDataType::CVxTypePassword);
        BindInPin(DeclareInPin<Login>(this, "Login"), this, &Probe::OnLogin);
        // The pin is declared with two passwords, but its callback takes the raw CVxParam. It
        // therefore runs for any value, such as 42 or an empty one, where a typed callback would
        // be skipped.
        DeclareInPin<void(VxDataType::CVxTypePassword, VxDataType::CVxTypePassword)>(this, "Any")
            ->SetCallback<void(const CVxParam&)>([this](const CVxParam&) { calls.push_back("any"); });
        DeclareOutPin<void(Account)>(this, "Out");
    }
    void OnMsg(const VxDataType::CVxTypeMsg& m) { calls.push_back("msg:" + m.text); }
    void OnGo() { calls.push_back("go"); }
    void OnLogin(const VxDataType::CVxTypeBrokerID& broker, const VxDataType::CVxTypeUserID& user,
                 const VxDataType::CVxTypePassword&, const VxDataType::CVxTypePassword&) {
        calls.push_back("login:" + broker.ToString() + "/" + user.ToString());
    }
    // Runs after the typed callback and also when that callback was skipped. Both write to
    // `calls`, so the list shows whether the typed handler ran and in which order.
    void OnInput(CVxNodeInPin* pin, const CTopic& topic, const CVxParam&) override {
        calls.push_back("input:" + pin->GetName());
        topics.push_back(topic);
    }
    std::vector<std::string> calls;
    std::vector<CTopic> topics;
};

// Each override logs before handing on to the base version, so the lines stand in the order in
// which chained hooks were entered.
struct RecordingHook : IVxNodeHook {
    explicit RecordingHook(std::string tag, std::vector<std::string>* log) : tag(std::move(tag)), log(log) {}
    bool OnInPinCalled(CVxNodeInPin* pin, const CVxParam& param) override {
        log->push_back(tag + " in " + pin->GetName());
        return IVxNodeHook::OnInPinCalled(pin, param);
    }
    bool OnOutPinFired(CVxNodeOutPin* pin, const CVxParam& param) override {
        log->push_back(tag + " out " + pin->GetName());
        return IVxNodeHook::OnOutPinFired(pin, param);
    }
    void OnNodeDestroyed(CVxNode* node) override {
        // The pin count is read during the notification, which shows whether the pins still exist
        // at that point.
        log->push_back(tag + " destroyed " + std::to_string(node->GetInPins().size()) + " pins");
        IVxNodeHook::OnNodeDestroyed(node);
    }
    std::string tag;
    // Not owned: the vector must outlive the hook and any node that may still call it.
    std::vector<std::string>* log;
};

struct NoInputs : TestNode<NoInputs> {
    static constexpr const char* kClass = "TEST_NoInputs";
    using TestNode::TestNode;
};

// A join of a size other than two, to check that the pins are made from the template argument.
struct Five : TestNode<Five, Template_BASIC_And<5>> {
    static constexpr const char* kClass = "TEST_And5";
    using TestNode::TestNode;
};

struct NodeTest : ::testing::Test {
    // A fixture member, so it outlives the nodes that tests create as locals on top of it.
    Dispatcher::CDispatcherAgentWindow agent{"node-test"};
};

}  // namespace

TEST_F(NodeTest, TypedInputsRunOnlyForTheirValues) {
    Probe node(&agent, "probe");
    using VxDataType::CVxTypeBrokerID;
    using VxDataType::CVxTypePassword;
    using VxDataType::CVxTypeUserID;
    const CVxTypeBrokerID broker("9999");
    const CVxTypeUserID user("007");
    const CVxTypePassword pw("x");
    // One row is a pin, a value and the expected calls. "input:" appears in every row, the typed
    // entry only where the value fits. A pin without parameters fits anything, and Login takes its
    // tuple by value or by reference but not a lone broker id.
    struct Case {
        const char* pin;
        CVxParam param;
        std::vector<std::string> calls;
    } cases[] = {
        {"Msg", CVxParam(), {"input:Msg"}},
        {"Msg", CVxParam(std::string("text")), {"input:Msg"}},
        {"Msg", CVxParam(VxDataType::CVxTypeMsg("oops", 1)), {"msg:oops", "input:Msg"}},
        {"Go", CVxParam(Account()), {"go", "input:Go"}},
        {"Go", CVxParam(), {"go", "input:Go"}},
        {"Login",
         CVxParam(boost::tuples::tuple<CVxTypeBrokerID, CVxTypeUserID, CVxTypePassword, CVxTypePassword>(broker, user,
                                                                                                         pw, pw)),
         {"login:9999/007", "input:Login"}},
        {"Login",
         CVxParam(boost::tuples::tuple<const CVxTypeBrokerID&, const CVxTypeUserID&, const CVxTypePassword&,
                                       const CVxTypePassword&>(broker, user, pw, pw)),
         {"login:9999/007", "input:Login"}},
        {"Login", CVxParam(broker), {"input:Login"}},
        {"Any", CVxParam(42), {"any", "input:Any"}},
        {"Any", CVxParam(), {"any", "input:Any"}},
    };
    for (const auto& c : cases) {
        // One node serves all rows, so the calls of the previous row must go first.
        node.calls.clear();
        node.GetInPin(c.pin)->Call(CTopic(), c.param);
        EXPECT_EQ(node.calls, c.calls) << c.pin;
        // Arrival does not depend on the type: the first row already marks "Msg" with an empty
        // value.
        EXPECT_TRUE(node.GetInPin(c.pin)->IsArrived());
    }
}

TEST_F(NodeTest, FireCallsConnectedPinsInOrderWithTheSourceTopic) {
    std::vector<std::string> log;
    RecordingHook hook("src", &log);  // outlives the node
    // The source's id differs from the sink's default 30500, so the topic check below can tell
    // whose id was sent.
    Probe source(&agent, "src", 30777), sink(&agent, "sink");
    source.AddHook(&hook);
    CVxNodeOutPin* out = source.GetOutPin("Out");
    out->Connect(sink.GetInPin("Go"));
    // "Msg" does not accept an Account, so this connection yields "input:Msg" without a "msg:"
    // entry.
    out->Connect(sink.GetInPin("Msg"));
    out->Connect(sink.GetInPin("Go"));  // twice: called twice
    EXPECT_FALSE(source.IsOutPinFired("Out"));
    source.FireOutPin("Out", CVxParam(Account()));
    EXPECT_TRUE(source.IsOutPinFired("Out"));
    // The hook hears one fire, however many connections follow from it; the calls on the sink's
    // pins do not reach it.
    EXPECT_EQ(log, std::vector<std::string>{"src out Out"});
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"go", "input:Go", "input:Msg", "go", "input:Go"}));
    // The topic names the firing node, its out pin and its id, and is the same for all three
    // calls.
    for (const CTopic& t : sink.topics) EXPECT_EQ(t, CTopic(Item("src", "Out", 30777)));
    source.FireOutPin("Nope", CVxParam());  // no such pin: nothing
    EXPECT_FALSE(source.IsOutPinFired("Nope"));
}

TEST_F(NodeTest, HooksChainNewestFirstAndHearTheDestruction) {
    // Declared before the hooks and the node so that it is still there when either of them writes
    // to it.
    std::vector<std::string> log;
    RecordingHook first("first", &log), second("second", &log), absent("absent", &log);
    auto node = std::make_unique<Probe>(&agent, "probe");
    node->AddHook(&first);
    node->AddHook(&second);
    node->GetInPin("Go")->Call(CTopic(), CVxParam());
    EXPECT_EQ(log, (std::vector<std::string>{"second in Go", "first in Go"}));
    EXPECT_FALSE(node->RemoveHook(&absent));
    // With the newest hook taken out, the older one stays in the chain and alone hears of the
    // destruction.
    EXPECT_TRUE(node->RemoveHook(&second));
    log.clear();
    node.reset();
    // The four are the in pins Msg, Go, Login and Any; the out pin is not counted.
    EXPECT_EQ(log, std::vector<std::string>{"first destroyed 4 pins"});  // told before the pins go
}

TEST_F(NodeTest, NodeWithoutAgentKeepsNoCallbacksButStillRunsOnInput) {
    Probe node(nullptr, "agentless");
    // Probe's constructor binds "Go" in every case, yet without an agent the pin holds no
    // callback.
    EXPECT_FALSE(node.GetInPin("Go")->HasCallback());
    EXPECT_FALSE(node.AllInPinsArrived());
    for (const char* pin : {"Msg", "Go", "Login", "Any"}) node.GetInPin(pin)->Call(CTopic(), CVxParam());
    // "Go" and "Any" would run their callbacks on an empty value if the node had an agent; here
    // just the OnInput entries remain.
    EXPECT_EQ(node.calls, (std::vector<std::string>{"input:Msg", "input:Go", "input:Login", "input:Any"}));
    EXPECT_TRUE(node.AllInPinsArrived());
    NoInputs bare(nullptr, "bare", 0, false, nullptr);
    // With no input to wait for, the condition holds from the start.
    EXPECT_TRUE(bare.AllInPinsArrived());
}

TEST_F(NodeTest, CloneMakesAPlainPinOfTheSameSignature) {
    Probe node(&agent, "probe");
    CVxNodeOutPin* out = node.GetOutPin("Out");
    // The clone is not entered in the node's pins, as the lookup of "Copy" below shows, so the
    // caller has to own it.
    std::unique_ptr<CVxNodeOutPin> copy(out->Clone(&node, "Copy"));
    EXPECT_EQ(copy->GetSignature(), typeid(void(Account)));
    EXPECT_EQ(copy->GetSignature(), out->GetSignature());
    // Through a reference to a polymorphic class, typeid gives the type of the object itself,
    // which lets the next checks compare the two pins' real classes.
    const CVxNodePin& original = *out;
    const CVxNodePin& cloned = *copy;
    EXPECT_EQ(typeid(cloned), (typeid(CVxNodePinT<CVxNodeOutPin, void(Account)>)));
    // The signature is carried over but the concrete class is not: the declared pin is of another
    // class than its plain copy.
    EXPECT_NE(typeid(original), typeid(cloned));
    EXPECT_EQ(copy->GetName(), "Copy");
    EXPECT_FALSE(copy->HasCallback());
    EXPECT_EQ(node.GetOutPin("Copy"), nullptr);
    std::unique_ptr<CVxNodeInPin> in(node.GetInPin("Msg")->Clone(&node, "M"));
    EXPECT_EQ(in->GetSignature(), typeid(void(VxDataType::CVxTypeMsg)));
    // "Msg" has a callback on the node; its clone starts without one.
    EXPECT_FALSE(in->HasCallback());
}

TEST_F(NodeTest, CountingJoinFiresOnceWhenTheSetIsComplete) {
    TEST_And2 join(&agent, "and", 30001, false, nullptr);
    Probe sink(&agent, "sink");
    join.GetOutPin("Out")->Connect(sink.GetInPin("Go"));
    EXPECT_EQ(TEST_And2::GetDescription(), "\"2个输入到位后触发输出\"");
    join.GetInPin("In1")->Call(CTopic(), CVxParam());
    // The same input twice counts once. A join that merely counted calls would fire here, with In2
    // still missing.
    join.GetInPin("In1")->Call(CTopic(), CVxParam());
    EXPECT_TRUE(sink.calls.empty());
    join.GetInPin("In2")->Call(CTopic(), CVxParam());
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"go", "input:Go"}));
    join.GetInPin("In1")->Call(CTopic(), CVxParam());
    // The size stays at the two entries of the first fire: one input after it does not fire the
    // join again.
    EXPECT_EQ(sink.calls.size(), 2u);

    Five five(nullptr, "and5", 0, false, nullptr);
    std::vector<std::string> in, out;
    for (const auto& p : five.GetInPins()) in.push_back(p.first);
    for (const auto& p : five.GetOutPins()) out.push_back(p.first);
    EXPECT_EQ(in, (std::vector<std::string>{"In1", "In2", "In3", "In4", "In5"}));
    EXPECT_EQ(out, std::vector<std::string>{"Out"});
}

TEST_F(NodeTest, ConnectChildrenNeedsAllFourNames) {
    TEST_Pipe parent(&agent, "parent", 30002, false, nullptr);
    // The children are created with new and never deleted here; the parent takes them over. They
    // carry the parent's id and its name after "@", as children made by the manager do.
    parent.AddChild("a", new TEST_Pipe(&agent, "a@parent", 30002, false, &parent));
    parent.AddChild("b", new TEST_Recorder(&agent, "b@parent", 30002, false, &parent));
    parent.ConnectChildren("a", "Out", "b", "In");
    parent.ConnectChildren("a", "Out", "missing", "In");
    parent.ConnectChildren("a", "Nope", "b", "In");
    // Three attempts, one connection: an unknown child or pin name leaves the wiring as it was.
    EXPECT_EQ(parent.GetChild("a")->GetOutPin("Out")->GetConnections().size(), 1u);
    Trace().clear();
    parent.GetChild("a")->GetInPin("In")->Call(CTopic(), CVxParam(std::string("v")));
    EXPECT_EQ(Trace(), std::vector<std::string>{"b@parent:v"});
}

// A duplicate name keeps the first pin; the refused one is still owned by the node.
TEST_F(NodeTest, DuplicateNamesKeepTheFirstAndLeakNothing) {
    Probe node(&agent, "probe");
    CVxNodeInPin* first = node.GetInPin("Go");
    // The caller gets the newly made pin, not the one already listed, so later settings through
    // this pointer do not touch the "Go" that GetInPin finds.
    auto* second = DeclareInPin<void()>(&node, "Go");
    EXPECT_NE(second, first);
    EXPECT_EQ(node.GetInPin("Go"), first);
    TEST_Pipe* child = new TEST_Pipe(&agent, "c", 0, false, &node);
    EXPECT_TRUE(node.AddChild("c", child));
    // The false result means the name was taken; the lookup below still gives the first child.
    EXPECT_FALSE(node.AddChild("c", new TEST_Pipe(&agent, "c2", 0, false, &node)));
    EXPECT_EQ(node.GetChild("c"), child);
}

// A pin handler may rewire its own pin: the running callback stays alive.
TEST_F(NodeTest, CallbackReplacedWhileItRuns) {
    Probe node(&agent, "probe");
    CVxNodeInPin* pin = node.GetInPin("Any");
    // Sixty-four characters are too many for the usual in-object string buffer, so the text lies
    // on the heap and would be freed together with the callback that captured it.
    const std::string tag(64, 'r');
    pin->SetCallback<void()>([pin, tag, &node] {
        pin->SetCallback<void()>([&node] { node.calls.push_back("second"); });
        // Reads the captured string after the pin has already been given a new callback. This
        // works only if the pin keeps the running one alive until it returns.
        node.calls.push_back(tag.substr(0, 1));
    });
    pin->Call(CTopic(), CVxParam());
    pin->Call(CTopic(), CVxParam());
    // The first call finishes with the old callback, and the replacement takes effect from the
    // second call on.
    EXPECT_EQ(node.calls, (std::vector<std::string>{"r", "input:Any", "second", "input:Any"}));
}

TEST_F(NodeTest, OutPinFollowsDispatcherPublications) {
    auto node = std::make_unique<TEST_Recorder>(&agent, "rec", 30003, false, nullptr);
    Probe sink(&agent, "sink");
    node->GetOutPin("Out")->Connect(sink.GetInPin("Msg"));
    // From here a publication on this topic fires the pin, and the value goes on to the connected
    // sink without a call to the node.
    node->GetOutPin("Out")->SubscribeTopic(CTopic(Item("GUI_DialogLogin", "Progress")));
    Dispatcher::CDispatcherAgentWindow sender("sender");
    // Counted with the pin's own subscription included, hence one less once the node is gone.
    const size_t subscriptions = Dispatcher::CDispatcher::GetInstance()->SubscriptionCount();
    EXPECT_EQ(sender.Post(CTopic(Item("GUI_DialogLogin", "Progress")), CVxParam(VxDataType::CVxTypeMsg("50%", 0))), 1);
    Platform::PumpMessages();
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"msg:50%", "input:Msg"}));
    // The subscription ends with the pin.
    node.reset();
    EXPECT_EQ(Dispatcher::CDispatcher::GetInstance()->SubscriptionCount(), subscriptions - 1);
    EXPECT_EQ(sender.Post(CTopic(Item("GUI_DialogLogin", "Progress"))), 0);
}

// Wiring that feeds a pipe its own output: the nesting is cut off with one log line,
// also when every level doubles the calls, and the instance works again afterwards.
TEST_F(NodeTest, WiringLoopIsCutOff) {
    LogCapture log;
    TEST_Pipe pipe(&agent, "loop", 30600, false, nullptr);
    pipe.GetOutPin("Out")->Connect(pipe.GetInPin("In"));
    // Two connections back to the input make each level call two more. Cutting off the deepest
    // call alone would leave about 2^512 calls to run, so the whole outer call has to be
    // abandoned.
    pipe.GetOutPin("Out")->Connect(pipe.GetInPin("In"));
    pipe.GetInPin("In")->Call(CTopic(), CVxParam(1));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "错误 节点实例 \"loop\" 的端口调用嵌套超过 512 层 (节点图连线成环?), 本次调用中止");
    // The calls that were cut off have been counted back, so the node is not left looking as if it
    // still ran.
    EXPECT_FALSE(pipe.IsBusy());
    pipe.GetInPin("In")->Call(CTopic(), CVxParam(2));
    // One more line for the second outer call: the abort lasts for a single call and does not
    // silence or block the next.
    EXPECT_EQ(log.lines.size(), 2u);
}
