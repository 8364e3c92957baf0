// Parameter nodes (items read from XML, output on request) and request nodes (the first
// outcome of a request wins).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

#include "TestNodes.h"
#include "xmltie/XmlDocument.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using Dispatcher::set_of;
using VxDataType::CVxParam;

namespace {

struct Fixture : ::testing::Test {
    // Trace() is shared with other tests, and the checks compare it whole.
    void SetUp() override { Trace().clear(); }
    Dispatcher::CDispatcherAgentWindow agent{"param-test"};
};

using ParamNode = Fixture;
using RequestNode = Fixture;

// Loads the node's parameters from a NodeParams element given as text.
void LoadParams(CVxNode& node, const std::string& xml) {
    TiXmlDocument doc;
    // ASSERT_TRUE leaves just this helper, not the calling test, which goes on with the node
    // unloaded. It also requires the helper to return void.
    ASSERT_TRUE(Utility::ParseXml(xml, doc));
    Utility::TieList ties;
    // The ties are bound with 0 ahead of loading; the saving test below binds them with 1.
    node.BindParams(ties, 0);
    Utility::LoadTies(ties, doc.RootElement());
}

// A parameter node with two items.
class TwoParams : public TestNode<TwoParams, CVxNodeParam> {
public:
    static constexpr const char* kClass = "TEST_TwoParams";
    TwoParams(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
        : TestNode(agent, name, id, ownAgent, parent) {
        // The order of the AddItem calls is the order of GetItems and of the output, whatever
        // order the XML has.
        AddItem<CNodeParamItem<std::string, 1, 1>>("First");
        AddItem<CNodeParamItem<std::string, 1, 1>>("Second");
    }
};

// The border case for readiness: with no item present, none can be unassigned.
class NoItems : public TestNode<NoItems, CVxNodeParam> {
public:
    static constexpr const char* kClass = "TEST_NoItems";
    using TestNode::TestNode;
};

}  // namespace

TEST_F(ParamNode, ItemsReadAsAssignedFireInOrderEveryTimeAsked) {
    TwoParams node(&agent, "params", 30010, false, nullptr);
    TEST_Recorder sink(&agent, "sink", 30010, false, nullptr);
    node.GetOutPin("First")->Connect(sink.GetInPin("In"));
    node.GetOutPin("Second")->Connect(sink.GetInPin("In"));
    EXPECT_EQ(node.GetKind(), 1);
    // Second stands before First in the XML on purpose; the trace below still has First's value
    // ahead of Second's.
    LoadParams(
        node,
        R"(<NodeParams><Second Assigned="1" Value="二"/><First Assigned="1" Value="一" Label="L" Style="4"/></NodeParams>)");
    node.GetInPin("$OutputParams")->Call(CTopic(), CVxParam());
    // Asked again, the node sends the values again: output does not use them up.
    node.GetInPin("$OutputParams")->Call(CTopic(), CVxParam());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"sink:一", "sink:二", "sink:一", "sink:二"}));
    const auto* first = node.GetItems().front();
    EXPECT_EQ(first->GetLabel(), "L");
    EXPECT_EQ(first->GetStyle(), 4);
    EXPECT_EQ(node.GetItems().back()->GetLabel(), "Second");  // default: the pin name
}

TEST_F(ParamNode, UnassignedItemReportsNotReady) {
    TwoParams node(&agent, "params", 30011, false, nullptr);
    TEST_Recorder sink(&agent, "sink", 30011, false, nullptr);
    node.GetOutPin("$ParamsNotReady")->Connect(sink.GetInPin("In"));
    // Connected so that a value sent in spite of the missing one would show up in the trace.
    node.GetOutPin("First")->Connect(sink.GetInPin("In"));
    // Second has a Value but no Assigned attribute, and that is enough to leave it unassigned.
    LoadParams(node, R"(<NodeParams><First Assigned="1" Value="x"/><Second Value="y"/></NodeParams>)");
    EXPECT_FALSE(node.AllAssigned());
    node.GetInPin("$OutputParams")->Call(CTopic(), CVxParam());
    // All or nothing: First is assigned, yet its value is held back and the not-ready message is
    // the one thing sent.
    EXPECT_EQ(Trace(), std::vector<std::string>{"sink:msg:ParamsNotReady"});
    EXPECT_FALSE(node.IsOutPinFired("First"));

    // A node without items counts as ready and fires nothing.
    NoItems empty(&agent, "empty", 30011, false, nullptr);
    empty.GetOutPin("$ParamsNotReady")->Connect(sink.GetInPin("In"));
    Trace().clear();
    EXPECT_TRUE(empty.AllAssigned());
    empty.GetInPin("$OutputParams")->Call(CTopic(), CVxParam());
    EXPECT_TRUE(Trace().empty());
}

TEST_F(ParamNode, ValuesEnterOnlyWithTheirType) {
    TwoParams node(&agent, "params", 30012, false, nullptr);
    // Rows run in order on the same node. The first gives First the value "a"; the refused 7 and
    // the empty value after it must leave that in place. Force does not help when the name belongs
    // to a pin that is not an item.
    struct Case {
        const char* name;
        CVxParam value;
        bool force;
        bool accepted;
    } cases[] = {
        {"First", CVxParam(std::string("a")), false, true},
        {"First", CVxParam(7), false, false},
        {"First", CVxParam(), false, false},
        {"Missing", CVxParam(std::string("a")), false, false},
        {"$ParamsNotReady", CVxParam(std::string("a")), true, false},  // a pin, not an item
    };
    for (const auto& c : cases) EXPECT_EQ(node.SetParamByName(c.name, c.value, c.force), c.accepted) << c.name;
    EXPECT_TRUE(node.GetItems().front()->IsAssigned());
    EXPECT_FALSE(node.GetItems().back()->IsAssigned());
    EXPECT_EQ(*node.GetItems().front()->GetValue()->get<std::string>(), "a");

    // Style 1 closes the item to ordinary setting: the same string is refused without force and
    // accepted with it.
    LoadParams(node, R"(<NodeParams><Second Style="1"/></NodeParams>)");
    EXPECT_FALSE(node.SetParamByName("Second", CVxParam(std::string("b")), false));
    EXPECT_TRUE(node.SetParamByName("Second", CVxParam(std::string("b")), true));

    CVxParam empty, target(std::string("old"));
    // An empty target has no type to match, so it takes nothing, not even a string.
    EXPECT_FALSE(ReplaceIfSameType(CVxParam(std::string("x")), empty));
    EXPECT_FALSE(ReplaceIfSameType(CVxParam(1), target));
    EXPECT_TRUE(ReplaceIfSameType(CVxParam(std::string("new")), target));
    EXPECT_EQ(*target.get<std::string>(), "new");
}

TEST_F(ParamNode, SavingWritesValueOnlyForAssignedItems) {
    TwoParams node(&agent, "params", 30013, false, nullptr);
    node.SetParamByName("First", CVxParam(std::string("kept")), false);
    Utility::TieList ties;
    node.BindParams(ties, 1);
    TiXmlElement root("NodeParams");
    Utility::SaveTies(ties, &root);
    // The text is compared whole, so the order of the attributes counts too. Second was never set:
    // it gets Assigned="0" and no Value, and its Label falls back to the pin name.
    EXPECT_EQ(Utility::PrintXml(root),
              "<NodeParams>\n    <First Style=\"0\" Label=\"First\" Assigned=\"1\" Value=\"kept\" />\n"
              "    <Second Style=\"0\" Label=\"Second\" Assigned=\"0\" />\n</NodeParams>\n");
}

TEST_F(RequestNode, FirstOutcomeWinsAndLaterOnesFindNobody) {
    Dispatcher::CDispatcherAgentWindow gateway("CThostApiGateway");
    std::vector<long> requests;
    // Plays the gateway's part: it notes the ReqID of each request, which an answer has to carry
    // to reach the node that asked.
    gateway.Subscribe<void(const CTopic&, const std::string&)>(
        CTopic(Item("CThostApiGateway", "ReqTest")),
        [&](const CTopic& topic, const std::string&) { requests.push_back(topic.GetInt("ReqID")); });
    auto node = std::make_unique<TEST_Request>(&agent, "req", 30020, false, nullptr);
    TEST_Recorder ok(&agent, "ok", 30020, false, nullptr), fail(&agent, "fail", 30020, false, nullptr);
    node->GetOutPin("OnRsp")->Connect(ok.GetInPin("In"));
    node->GetOutPin("ERROR")->Connect(fail.GetInPin("In"));
    node->GetInPin("Req")->Call(CTopic(), CVxParam(std::string("q")));
    // The request travels as a message, so the gateway has not seen it until the loop is pumped.
    Platform::PumpMessages();
    ASSERT_EQ(requests.size(), 1u);
    const Item reqId("ReqID", "", static_cast<int>(requests[0]));
    // The error and then the answer arrive: only the error counts.
    EXPECT_EQ(gateway.Post(set_of(Item("CThostApiGatewayError", "OnRspTest"), reqId),
                           CVxParam(VxDataType::CVxTypeMsg("拒绝", 3))),
              1);
    // Also reaches one subscriber, because the error posted before it has not been delivered yet.
    // When the loop runs, the error ends both waits and this answer is dropped.
    EXPECT_EQ(gateway.Post(set_of(Item("CThostApiGateway", "OnRspTest"), reqId), CVxParam(std::string("late"))), 1);
    Platform::PumpMessages();
    EXPECT_EQ(Trace(), std::vector<std::string>{"fail:msg:拒绝"});
    EXPECT_EQ(gateway.Post(set_of(Item("CThostApiGateway", "OnRspTest"), reqId), CVxParam(std::string("x"))), 0);

    // A node destroyed while it waits leaves no wait behind.
    const size_t subscriptions = Dispatcher::CDispatcher::GetInstance()->SubscriptionCount();
    node->GetInPin("Req")->Call(CTopic(), CVxParam(std::string("again")));
    // Two waits per request, one for the answer and one for the error.
    EXPECT_EQ(Dispatcher::CDispatcher::GetInstance()->SubscriptionCount(), subscriptions + 2);
    node.reset();
    EXPECT_EQ(Dispatcher::CDispatcher::GetInstance()->SubscriptionCount(), subscriptions);
    // The second request was posted before its node was destroyed and is still delivered; without
    // this pump requests.at(1) would throw.
    Platform::PumpMessages();
    const Item secondId("ReqID", "", static_cast<int>(requests.at(1)));
    EXPECT_EQ(gateway.Post(set_of(Item("CThostApiGateway", "OnRspTest"), secondId), CVxParam(std::string("x"))), 0);
}
