// Node manager: instance ids and names, the destroy topic, children of composites, live
// ids that come again, and instances destroyed while they run.
#include <gtest/gtest.h>

#include <memory>

#include "TestNodes.h"
#include "vxnodes/GraphFile.h"
#include "vxnodes/VxNodeManager.h"
#include "xmltie/XmlDocument.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

// Names are kept in the order the ends are heard, so the tests can check both which nodes ended
// and in what sequence.
struct DestroyLog : IVxNodeHook {
    void OnNodeDestroyed(CVxNode* node) override { destroyed.push_back(node->GetName()); }
    std::vector<std::string> destroyed;
};

struct Manager : ::testing::Test {
    Manager() {
        // Trace() is shared between tests; entries left by an earlier one would break the exact
        // comparisons below.
        Trace().clear();
        // The manager can be used here although it is declared further down: default member
        // initialisers run before the constructor body.
        for (CVxNode* prototype : TestPrototypes()) manager->RegisterSample(prototype);
    }
    void Pump() { Platform::PumpMessages(); }
    Dispatcher::CDispatcher& dispatcher = *Dispatcher::CDispatcher::GetInstance();
    // Declared before the manager, so it is destroyed after it and can still take lines logged
    // while the manager shuts down.
    LogCapture log;
    std::unique_ptr<CVxNodeManager> manager = std::make_unique<CVxNodeManager>();
};

}  // namespace

TEST_F(Manager, CreateAndCallTakesTheIdFromTheTopicAndNamesAfterTheClass) {
    CVxNode* fresh = manager->CreateAndCall("TEST_Recorder", "In", CVxParam(std::string("a")), CTopic(), "", nullptr);
    ASSERT_NE(fresh, nullptr);
    // The empty topic carries no TID, so the id is a generated one, above 30000 and apart from
    // small ids given by hand such as 7.
    EXPECT_GT(fresh->GetId(), 30000);
    EXPECT_EQ(fresh->GetName(), "TEST_Recorder");
    // An entry is the node's name, a colon and the payload. No messages are pumped before this
    // check, so the pin call runs inside CreateAndCall.
    EXPECT_EQ(Trace(), std::vector<std::string>{"TEST_Recorder:a"});
    ASSERT_NE(fresh->GetAgent(), nullptr);
    EXPECT_EQ(fresh->GetAgent()->GetAgentName(), "TEST_Recorder");

    CVxNode* seven = manager->CreateAndCall("TEST_Recorder", "In", CVxParam(std::string("b")),
                                            CTopic(Item("TID", "", 7)), "named", nullptr);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->GetId(), 7);
    EXPECT_EQ(seven->GetName(), "named");
    EXPECT_EQ(manager->FindInstance(7), seven);

    // A pin the class lacks: the instance lives without input.
    CVxNode* quiet = manager->CreateAndCall("TEST_Recorder", "NoSuchPin", CVxParam(), CTopic(), "", nullptr);
    ASSERT_NE(quiet, nullptr);
    // Still the two entries of "a" and "b"; the call on the missing pin added none.
    EXPECT_EQ(Trace().size(), 2u);
    EXPECT_EQ(manager->InstanceCount(), 3u);

    // An unknown class still takes an id.
    const long before = dispatcher.NextNodeId();
    EXPECT_EQ(manager->CreateAndCall("NO_CLASS", "In", CVxParam(), CTopic(), "", nullptr), nullptr);
    // NextNodeId itself uses up an id. If `before` is 30003, the failed creation takes 30004 and
    // this call returns 30005.
    EXPECT_EQ(dispatcher.NextNodeId(), before + 2);
}

TEST_F(Manager, DestroyTopicEndsTheInstanceOnce) {
    // The hook is a local and dies before the fixture's manager, so both nodes that hold it must
    // be ended within the test body.
    DestroyLog hook;
    CVxNode* node = manager->CreateInstance(0, "TEST_Pipe", "victim", &hook);
    const long id = node->GetId();
    // Read now, because the node and its agent are gone by the time the window is checked.
    const Platform::HWND window = node->GetAgent()->GetAgentWindow();
    Dispatcher::CDispatcherAgentWindow sender("sender");
    // Post returns the number of subscribers found at that moment. Both posts count 1 because
    // nothing is delivered before Pump; the second message then arrives for an instance that has
    // already ended and must do nothing.
    EXPECT_EQ(sender.Post(NodeDestroyTopic(id), CVxParam(), "CVxNodeManager"), 1);
    EXPECT_EQ(sender.Post(NodeDestroyTopic(id), CVxParam(), "CVxNodeManager"), 1);
    Pump();
    EXPECT_EQ(hook.destroyed, std::vector<std::string>{"victim"});
    EXPECT_EQ(manager->FindInstance(id), nullptr);
    EXPECT_FALSE(Platform::IsWindow(window));
    EXPECT_EQ(sender.Post(NodeDestroyTopic(id), CVxParam(), "CVxNodeManager"), 0);

    // A direct destroy takes the destroy subscription with it.
    const long direct = manager->CreateInstance(0, "TEST_Pipe", "direct", &hook)->GetId();
    manager->DestroyInstance(direct);
    // No pump is needed first: the subscription is gone as soon as DestroyInstance returns.
    EXPECT_EQ(sender.Post(NodeDestroyTopic(direct)), 0);
    manager->DestroyInstance(12345);  // not live: nothing
}

TEST_F(Manager, LiveIdComingAgainEndsTheOldInstanceFirst) {
    DestroyLog hook;
    manager->CreateInstance(7, "TEST_Pipe", "first", &hook);
    CVxNode* second = manager->CreateInstance(7, "TEST_Pipe", "second", &hook);
    EXPECT_EQ(second->GetName(), "second");
    // The old node has ended by the time CreateInstance returns, without pumping, so two live
    // nodes never share id 7.
    EXPECT_EQ(hook.destroyed, std::vector<std::string>{"first"});
    EXPECT_TRUE(log.Has("警告 节点实例 7 (\"first\") 仍在运行"));
    EXPECT_EQ(manager->FindInstance(7), second);
    manager->DestroyInstance(7);
    EXPECT_EQ(hook.destroyed, (std::vector<std::string>{"first", "second"}));
}

// A pin call that destroys its own instance: the instance is unlisted at once and
// deleted only after the call has returned.
TEST_F(Manager, InstanceDestroyedInsideItsOwnPinCallIsDeletedAfterIt) {
    struct DestroyOnCall : DestroyLog {
        bool OnInPinCalled(CVxNodeInPin* pin, const CVxParam&) override {
            manager->DestroyInstance(pin->GetNode()->GetId());
            // Taken right after DestroyInstance returns: an empty log means the node has not been
            // deleted under the running call.
            stillThere = destroyed.empty();
            // The call goes on to OnInput after this, which still uses the node; that is why its
            // deletion has to wait.
            return false;
        }
        CVxNodeManager* manager = nullptr;
        bool stillThere = false;
    } hook;
    hook.manager = manager.get();
    CVxNode* node = manager->CreateInstance(0, "TEST_Recorder", "busy", &hook);
    // Saved while the node exists, since the pointer must not be used once messages are pumped.
    const long id = node->GetId();
    node->GetInPin("In")->Call(CTopic(), CVxParam(std::string("x")));  // OnInput runs after the hook
    EXPECT_TRUE(hook.stillThere);
    EXPECT_EQ(Trace(), std::vector<std::string>{"busy:x"});
    EXPECT_EQ(manager->FindInstance(id), nullptr);
    // The deferred deletion needs the message loop, so the test pumps until the hook hears of it,
    // for ten seconds at most.
    EXPECT_TRUE(Platform::PumpUntil([&] { return !hook.destroyed.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(hook.destroyed, std::vector<std::string>{"busy"});
}

TEST_F(Manager, ChildOfACompositeCarriesItsNameIdAgentAndParameters) {
    CVxNode* parent = manager->CreateInstance(0, "TEST_Pipe", "LOGIN_Process", nullptr);
    NodeGraph::CChildNode entry;
    entry.Class = "TEST_Params";
    entry.Name = "Req";
    TiXmlDocument doc;
    ASSERT_TRUE(Utility::ParseXml(R"(<NodeParams><String Assigned="1" Value="v"/></NodeParams>)", doc));
    // The element is copied, so the entry does not depend on the document afterwards.
    entry.NodeParams = *doc.RootElement();
    // The test owns the child. As a local it is deleted before the fixture's manager takes down
    // the parent whose agent it shares.
    std::unique_ptr<CVxNode> child(manager->CreateChild(parent, entry));
    ASSERT_NE(child, nullptr);
    // The entry's name and the parent's are joined with "@"; without a parent, as below, the name
    // stays bare.
    EXPECT_EQ(child->GetName(), "Req@LOGIN_Process");
    EXPECT_EQ(child->GetId(), parent->GetId());
    EXPECT_EQ(child->GetAgent(), parent->GetAgent());
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_TRUE(static_cast<CVxNodeParam*>(child.get())->AllAssigned());

    std::unique_ptr<CVxNode> loose(manager->CreateChild(nullptr, entry));
    EXPECT_EQ(loose->GetName(), "Req");
    EXPECT_EQ(loose->GetAgent(), nullptr);
    entry.Class = "NO_CLASS";
    EXPECT_EQ(manager->CreateChild(parent, entry), nullptr);
}

TEST_F(Manager, RegistryKeepsTheFirstPrototypeAndTheObserverSeesInstances) {
    std::unique_ptr<CVxNode> again(TEST_Pipe::Prototype());
    // The refused prototype stays with the unique_ptr, which deletes it at the end of the test.
    EXPECT_FALSE(manager->RegisterSample(again.get()));
    EXPECT_TRUE(manager->IsRegistered("TEST_Pipe"));
    struct Observer : IVxNodeObserver {
        void OnInstanceCreated(CVxNode* node) override { names.push_back(node->GetName()); }
        std::vector<std::string> names;
    } observer;
    manager->SetInstanceObserver(&observer);
    manager->CreateInstance(0, "TEST_Pipe", "seen", nullptr);
    EXPECT_EQ(observer.names, std::vector<std::string>{"seen"});
}

TEST_F(Manager, ManagerTakesEverythingWithIt) {
    // Read with the manager alive but without instances. The equality at the end therefore covers
    // what the two instances subscribed, including the waits of the request still open.
    const size_t subscriptions = dispatcher.SubscriptionCount();
    manager->CreateAndCall("TEST_Request", "Req", CVxParam(std::string("q")), CTopic(), "", nullptr);
    manager->CreateInstance(0, "TEST_Pipe", "other", nullptr);
    EXPECT_GT(dispatcher.SubscriptionCount(), subscriptions);
    manager.reset();
    Pump();
    EXPECT_EQ(dispatcher.SubscriptionCount(), subscriptions);
}
