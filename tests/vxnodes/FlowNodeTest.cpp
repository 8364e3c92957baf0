// Flow, parameter, window and login nodes: joins, pipes, sequences, conditional calls,
// switches, the destructor in top-level and nested graphs, the text parameter, the
// topics of the window nodes, the login start and tracker, and the one-time password
// question, also while its instance is destroyed.
#include <boost/tuple/tuple.hpp>
#include <fstream>
#include <set>

#include "LibraryFixture.h"
#include "TempDir.h"
#include "api/ApiGateway.h"
#include "datatype/VxAccount.h"
#include "vxnodes/NodesGUI.h"
#include "vxnodes/NodesUserAction.h"
#include "vxnodes/VxNodeFactory.h"
#include "vxnodes/VxNodeParam.h"

using namespace NodesTest;
using namespace VxDataType;

namespace {

class FlowNodes : public ::testing::Test {
protected:
    void TearDown() override {
        library.manager.reset();
        Pump();
    }
    CVxNode* Make(const std::string& className) { return library.Make(className, &log); }
    static void Call(CVxNode* node, const char* pin, const CVxParam& param = CVxParam()) {
        node->GetInPin(pin)->Call(CTopic(), param);
    }
    Library library;
    FireLog& log = library.NewLog();
};

using LoginNodes = CoreFixture;

}  // namespace

TEST_F(FlowNodes, JoinsFireOnceWhenEveryInputHasArrived) {
    CVxNode* two = Make("BASIC_And_2");
    Call(two, "In1");
    Call(two, "In1");
    EXPECT_TRUE(log.fired.empty());
    Call(two, "In2");
    Call(two, "In1");
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"Out"});

    FireLog& five = library.NewLog();
    CVxNode* join = library.Make("BASIC_And_5", &five);
    for (const char* pin : {"In1", "In2", "In4", "In5"}) Call(join, pin);
    EXPECT_TRUE(five.fired.empty());
    Call(join, "In3");
    EXPECT_EQ(five.Pins(), std::vector<std::string>{"Out"});
}

TEST_F(FlowNodes, PipeSequenceAndSwitchPassParametersOn) {
    CVxNode* pipe = Make("BASIC_Pipe");
    Call(pipe, "In", CVxParam(std::string("x")));
    Call(pipe, "In");
    ASSERT_EQ(log.Pins(), (std::vector<std::string>{"Out", "Out"}));
    EXPECT_EQ(*log.fired[0].param.get<std::string>(), "x");
    EXPECT_TRUE(log.fired[1].param.empty());

    // Everything behind "Out1" runs before "Out2" fires.
    FireLog& sequence = library.NewLog();
    CVxNode* seq = library.Make("BASIC_Sequence_2", &sequence);
    FireLog& behind = library.NewLog();
    CVxNode* after = library.Make("BASIC_Pipe", &behind);
    seq->GetOutPin("Out1")->Connect(after->GetInPin("In"));
    // Each node's firings in one list (a hook sits in one node's chain only).
    struct Order : IVxNodeHook {
        explicit Order(std::vector<std::string>& list) : seen(list) {}
        bool OnOutPinFired(CVxNodeOutPin* pin, const CVxParam& param) override {
            seen.push_back(pin->GetNode()->GetName() + "." + pin->GetName());
            return IVxNodeHook::OnOutPinFired(pin, param);
        }
        std::vector<std::string>& seen;
    };
    std::vector<std::string> seen;
    Order first(seen), second(seen);
    seq->AddHook(&first);
    after->AddHook(&second);
    Call(seq, "In", CVxParam(7));
    EXPECT_EQ(seen, (std::vector<std::string>{"BASIC_Sequence_2.Out1", "BASIC_Pipe.Out", "BASIC_Sequence_2.Out2"}));
    ASSERT_NE(sequence.Last("Out2"), nullptr);
    EXPECT_EQ(*sequence.Last("Out2")->get<int>(), 7);
    EXPECT_TRUE(seq->RemoveHook(&first));
    EXPECT_TRUE(after->RemoveHook(&second));

    FireLog& switched = library.NewLog();
    CVxNode* sw = library.Make("BASIC_SwitchTypeBool", &switched);
    Call(sw, "Input", CVxParam(CVxTypeBool(2)));
    Call(sw, "Input", CVxParam(CVxTypeBool(0)));
    Call(sw, "Input", CVxParam(1));  // not a CVxTypeBool
    EXPECT_EQ(switched.Pins(), (std::vector<std::string>{"True", "False"}));
}

TEST_F(FlowNodes, CallIfHoldsTheLastParameterUntilTheConditionAndActsOnce) {
    CVxNode* held = Make("BASIC_CallIf");
    Call(held, "SetParam", CVxParam(std::string("x")));
    Call(held, "SetParam", CVxParam(std::string("y")));
    EXPECT_TRUE(log.fired.empty());
    Call(held, "Condition");
    Call(held, "SetParam", CVxParam(std::string("z")));
    Call(held, "Condition");
    ASSERT_EQ(log.Pins(), std::vector<std::string>{"Call"});
    EXPECT_EQ(*log.Last("Call")->get<std::string>(), "y");

    FireLog& first = library.NewLog();
    CVxNode* conditionFirst = library.Make("BASIC_CallIf", &first);
    Call(conditionFirst, "Condition");
    Call(conditionFirst, "SetParam", CVxParam(std::string("x")));
    ASSERT_EQ(first.Pins(), std::vector<std::string>{"Call"});
    EXPECT_EQ(*first.Last("Call")->get<std::string>(), "x");
}

TEST_F(FlowNodes, DestructorEndsOnlyTopLevelInstancesAndOnlyOnce) {
    VxTest::TempDir dir;
    std::ofstream(dir / "NodeGraphs.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
    <INNER>
        <ChildNodes><item Class="BASIC_Destructor" Name="End" /></ChildNodes>
        <GraphPins>
            <item Type="InPin" PinName="Stop" Child="End" ChildPin="Destroy" />
            <item Type="OutPin" PinName="Stopped" Child="End" ChildPin="Destroy" />
        </GraphPins>
    </INNER>
    <OUTER>
        <ChildNodes>
            <item Class="INNER" Name="Inner" />
            <item Class="BASIC_Destructor" Name="End" />
        </ChildNodes>
        <GraphPins>
            <item Type="InPin" PinName="StopInner" Child="Inner" ChildPin="Stop" />
            <item Type="InPin" PinName="Stop" Child="End" ChildPin="Destroy" />
            <item Type="OutPin" PinName="InnerStopped" Child="Inner" ChildPin="Stopped" />
            <item Type="OutPin" PinName="Stopped" Child="End" ChildPin="Destroy" />
        </GraphPins>
    </OUTER>
</root>)";
    library.manager.reset();
    CVxNodeFactory factory(NodeLibraryPrototypes(), dir / "NodeGraphs.xml");
    ASSERT_EQ(factory.GetGraphFileError(), "");
    FireLog& outerLog = library.NewLog();
    CVxNode* outer = factory.CreateInstance(0, "OUTER", "outer", &outerLog);
    const long id = outer->GetId();

    // The nested destructor fires its pin but ends nothing.
    outer->GetInPin("StopInner")->Call(CTopic(), CVxParam());
    Pump();
    EXPECT_EQ(outerLog.Pins(), std::vector<std::string>{"InnerStopped"});
    ASSERT_EQ(factory.FindInstance(id), outer);

    // The top-level one ends the instance after the current calls, once.
    outer->GetInPin("Stop")->Call(CTopic(), CVxParam());
    outer->GetInPin("Stop")->Call(CTopic(), CVxParam());
    EXPECT_EQ(outerLog.Pins(), (std::vector<std::string>{"InnerStopped", "Stopped"}));
    EXPECT_EQ(factory.FindInstance(id), outer);
    Pump();
    EXPECT_EQ(factory.FindInstance(id), nullptr);
}

TEST_F(FlowNodes, TextParameterOutputsOnlyOnceAssigned) {
    CVxNode* text = Make("Params_String");
    Call(text, "$OutputParams");
    ASSERT_EQ(log.Pins(), std::vector<std::string>{"$ParamsNotReady"});
    EXPECT_EQ(MessageOf(log.Last("$ParamsNotReady"))->text, "ParamsNotReady");
    EXPECT_EQ(MessageOf(log.Last("$ParamsNotReady"))->code, 1);
    ASSERT_TRUE(static_cast<CVxNodeParam*>(text)->SetParamByName("String", CVxParam(std::string("好")), false));
    Call(text, "$OutputParams");
    EXPECT_EQ(*log.Last("String")->get<std::string>(), "好");
}

TEST_F(FlowNodes, WindowNodesPostTheirTopicsTaggedWithTheirId) {
    struct Case {
        const char* className;
        const char* pin;
        CVxParam param;
        Item item;
    };
    const std::vector<Case> cases = {
        {"GUI_DialogLogin", "OnProgress", CVxParam(std::string("p")), Item("GUI_DialogLogin", "Progress")},
        {"GUI_DialogLogin", "LoginSuccess", CVxParam(), Item("GUI_Message", "LoginSuccess")},
        {"GUI_DialogLogin", "OnError", CVxParam(CVxTypeMsg("e", 3)), Item("GUI_Message", "LoginFailed")},
        {"GUI_DialogTransferMoney", "ShowTransferDetail", CVxParam(1),
         Item("GUI_DialogTransferMoney", "ShowTransferDetail")},
        {"GUI_DialogSettlementInfo", "ShowSettlementInfo", CVxParam(CVxTypeSettlementInfo("s")),
         Item("GUI_DialogSettlementInfo", "Show")},
        {"GUI_MainFrame", "Quit", CVxParam(), Item("GUI_MainFrame", "Quit")},
        {"GUI_MainFrame", "Show", CVxParam(), Item("GUI_MainFrame", "Show")},
        {"GUI_MainFrame", "ShowNoActive", CVxParam(), Item("GUI_MainFrame", "ShowNoActive")},
        {"GUI_MainFrame", "Hide", CVxParam(), Item("GUI_MainFrame", "Hide")},
        {"GUI_TextBox", "ShowNotice", CVxParam(CVxTypeNotice("n")), Item("GUI_TextBox", "ShowNotice")},
        {"GUI_TextBox", "ShowAccount", CVxParam(CVxStructAccount()), Item("GUI_TextBox", "ShowAccount")},
        {"GUI_TextBox", "ShowBankAccount", CVxParam(2), Item("GUI_TextBox", "ShowBankAccount")},
        {"GUI_TextBox", "ShowText", CVxParam(boost::make_tuple(std::string("a"), std::string("b"))),
         Item("GUI_TextBox", "ShowText")},
        {"GUI_HTMLBox", "HTML", CVxParam(std::string("<p>")), Item("GUI_HTMLBox", "HTML")},
        {"GUI_HTMLBox", "AppendHTML", CVxParam(std::string("<p>")), Item("GUI_HTMLBox", "AppendHTML")},
        {"GUI_DialogQrySettlementInfo", "ShowSettlementInfo", CVxParam(CVxTypeSettlementInfo("s")),
         Item("GUI_DialogQrySettlementInfo", "Show")},
        {"GUI_DialogQrySettlementInfo", "ShowError", CVxParam(CVxTypeMsg("e", 3)),
         Item("GUI_DialogQrySettlementInfo", "Show")},
        {"GUI_MESSAGEBOX", "ShowMsg", CVxParam(CVxTypeMsg("m", 5)), Item("GUI_MESSAGEBOX", "ShowMsg", 2)},
        {"GUI_Message", "LoginSuccess", CVxParam(), Item("GUI_Message", "LoginSuccess")},
        {"GUI_Message", "ERROR", CVxParam(CVxTypeMsg("e", 3)), Item("GUI_Message", "LoginFailed")},
    };
    std::set<Item> topics;
    for (const Case& c : cases) topics.insert(c.item);
    for (const char* event : {"FrontConnected", "FrontDisconnected", "TradeLoginSuccess", "MdFrontConnected",
                              "MdFrontDisconnected", "MdLoginSuccess", "StartMakeOrder"})
        topics.insert(Item("GUI_Message", event));
    Listener windows;
    for (const Item& item : topics) windows.Listen(CTopic(item));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.pin);
        windows.got.clear();
        CVxNode* node = Make(c.className);
        Call(node, c.pin, c.param);
        Pump();
        ASSERT_EQ(windows.got.size(), 1u);
        EXPECT_TRUE(windows.got[0].topic.items().count(c.item));
        EXPECT_EQ(windows.got[0].topic.GetTID(), node->GetId());
        EXPECT_TRUE(windows.got[0].param.type() == c.param.type());  // passed on as it arrived
    }
    windows.got.clear();
    CVxNode* message = Make("GUI_Message");
    for (const char* event : {"FrontConnected", "FrontDisconnected", "TradeLoginSuccess", "MdFrontConnected",
                              "MdFrontDisconnected", "MdLoginSuccess", "StartMakeOrder"})
        Call(message, event);
    Pump();
    ASSERT_EQ(windows.got.size(), 7u);
    EXPECT_TRUE(windows.got[6].topic.items().count(Item("GUI_Message", "StartMakeOrder")));

    // A prototype posts nothing.
    windows.got.clear();
    CVxNode* prototype = GUI_MainFrame::Prototype();
    Call(prototype, "Show");
    delete prototype;
    Pump();
    EXPECT_TRUE(windows.got.empty());
}

TEST_F(FlowNodes, WindowNodesBuildMessagesAndNoticesAndHearTheSettlementDialog) {
    Listener box;
    box.Listen(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)));
    box.Listen(CTopic(Item("GUI_HTMLBox", "HTML")));
    CVxNode* messageBox = Make("GUI_MESSAGEBOX");
    Call(messageBox, "Show", CVxParam(boost::make_tuple(std::string("text"), std::string("title"))));
    Call(messageBox, "ShowMessage", CVxParam(std::string("hello")));
    Call(messageBox, "ShowMessage", CVxParam(1));  // typed: ignored
    CVxNode* html = Make("GUI_HTMLBox");
    Call(html, "Notice", CVxParam(CVxTypeNotice("notice")));
    Call(html, "HTML", CVxParam(std::string("notice")));
    Pump();
    ASSERT_EQ(box.got.size(), 4u);
    const CVxTypeMsg* shown = box.got[0].param.get<CVxTypeMsg>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, "title");
    EXPECT_EQ(shown->text, "text");
    EXPECT_EQ(shown->code, -1);
    EXPECT_EQ(box.got[1].param.get<CVxTypeMsg>()->title, "信息");
    EXPECT_EQ(box.got[1].param.get<CVxTypeMsg>()->text, "hello");
    ASSERT_NE(box.got[2].param.get<std::string>(), nullptr);
    EXPECT_EQ(*box.got[2].param.get<std::string>(), "notice");
    EXPECT_EQ(box.got[2].topic.CopyWithout("_AgentName"), box.got[3].topic.CopyWithout("_AgentName"));

    // One click of the dialog reaches every settlement node alive.
    FireLog& a = library.NewLog();
    FireLog& b = library.NewLog();
    library.Make("GUI_DialogSettlementInfo", &a);
    library.Make("GUI_DialogSettlementInfo", &b);
    Dispatcher::CDispatcherAgentWindow dialog("CDialogSettlementInfo");
    dialog.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
    dialog.Post(CTopic(Item("GUI_DialogSettlementInfo", "ClickedCancel")));
    Pump();
    EXPECT_EQ(a.Pins(), (std::vector<std::string>{"Confirm", "Cancel"}));
    EXPECT_EQ(b.Pins(), (std::vector<std::string>{"Confirm", "Cancel"}));
}

TEST_F(FlowNodes, LoginStartSplitsTheTupleServerFirst) {
    CVxNode* start = Make("LOGIN_StartLogin");
    Call(start, "Login", CVxParam(std::string("not a login")));
    EXPECT_TRUE(log.fired.empty());
    const std::vector<std::string> trade{"tcp://1"}, md{"tcp://2"};
    Call(start, "Login",
         CVxParam(boost::make_tuple(trade, md, CVxTypeBrokerID("9999"), CVxTypeUserID("000001"), CVxTypePassword("pw"),
                                    CVxTypePassword("otp"))));
    ASSERT_EQ(log.Pins(), (std::vector<std::string>{"SetServer", "SetLoginInfo"}));
    const auto* server = log.fired[0].param.get<boost::tuple<std::vector<std::string>, std::vector<std::string>>>();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->get<0>(), trade);
    EXPECT_EQ(server->get<1>(), md);
    const auto* info =
        log.fired[1].param.get<boost::tuple<CVxTypeBrokerID, CVxTypeUserID, CVxTypePassword, CVxTypePassword>>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->get<1>().ToString(), "000001");
    EXPECT_EQ(info->get<3>().ToString(), "otp");
}

TEST_F(FlowNodes, TrackerReportsEveryStepAndAllOkOnce) {
    CVxNode* tracker = Make("LOGIN_Tracker");
    const std::vector<std::string> steps{"ConnectOK",    "MdConnectOK",        "LoginOK",
                                         "MdLoginOK",    "QryInvestorOK",      "QrySettlementInfoOK",
                                         "QryNoticeOK",  "QryAllInstrumentOK", "QryAllPositionDetailOK",
                                         "QryAccountOK", "QryMarginRateOK",    "QryCommissionRateOK"};
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) Call(tracker, steps[i].c_str());
    EXPECT_EQ(log.fired.size(), 11u);
    EXPECT_FALSE(tracker->IsOutPinFired("AllOK"));
    EXPECT_EQ(*log.fired[0].param.get<std::string>(), "连接交易服务器成功");
    EXPECT_EQ(*log.fired[10].param.get<std::string>(), "");  // QryMarginRateOK has no text
    Call(tracker, steps.back().c_str());
    EXPECT_EQ(log.Pins().back(), "AllOK");
    for (const std::string& step : steps) Call(tracker, step.c_str());
    EXPECT_EQ(log.fired.size(), 12u + 1u + 12u);
    EXPECT_EQ(log.Pins().back(), "Progress");
}

TEST_F(LoginNodes, OneTimePasswordIsAskedOnlyOnAReconnection) {
    struct Asked {
        int count = 0;
        bool answer = true;
        std::string caption, label;
    } asked;
    SetOneTimePasswordPrompt([&asked](const std::string& caption, const std::string& label, std::string& password) {
        ++asked.count;
        asked.caption = caption;
        asked.label = label;
        password = "778899";
        return asked.answer;
    });
    FireLog& log = library.NewLog();
    CVxNode* node = library.Make("LOGIN_IsOneTimePasswordError", &log);
    auto error = [&](int code) { node->GetInPin("In")->Call(CTopic(), CVxParam(CVxTypeMsg("CTP:错误", code))); };

    error(57);  // not initialised yet
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"OtherError"});
    EXPECT_EQ(asked.count, 0);

    Core().SetAllInited();
    error(3);
    EXPECT_EQ(log.Pins(), (std::vector<std::string>{"OtherError", "OtherError"}));
    error(57);
    EXPECT_EQ(log.Pins().back(), "OneTimePasswordError");
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(asked.caption, "正在登录...");
    EXPECT_EQ(asked.label, "动态密码:");
    EXPECT_TRUE(Core().GetGateway()->m_OneTimePassword.Equals("778899"));
    EXPECT_EQ(MessageOf(log.Last("OneTimePasswordError"))->code, 57);

    // A later one also reports the error; a cancelled question fires nothing more.
    log.fired.clear();
    asked.answer = false;
    error(7);
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"OtherError"});
    EXPECT_EQ(asked.count, 2);
    node->GetInPin("ResetFirstOneTimeError")->Call(CTopic(), CVxParam());
    log.fired.clear();
    error(7);
    EXPECT_TRUE(log.fired.empty());
    SetOneTimePasswordPrompt(nullptr);
}

TEST_F(LoginNodes, AnInstanceDestroyedDuringTheQuestionLivesUntilItReturns) {
    struct Destroyed : IVxNodeHook {
        void OnNodeDestroyed(CVxNode*) override { destroyed = true; }
        bool destroyed = false;
    } hook;
    FireLog& log = library.NewLog();
    CVxNode* node = library.manager->CreateInstance(0, "LOGIN_IsOneTimePasswordError", "otp", &log);
    node->AddHook(&hook);
    const long id = node->GetId();
    bool destroyedDuringQuestion = true;
    SetOneTimePasswordPrompt([&](const std::string&, const std::string&, std::string& password) {
        // The login dialog gives up meanwhile; the modal loop runs other deliveries.
        library.manager->DestroyInstance(id);
        Platform::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        destroyedDuringQuestion = hook.destroyed;
        password = "1";
        return true;
    });
    Core().SetAllInited();
    node->GetInPin("In")->Call(CTopic(), CVxParam(CVxTypeMsg("CTP:动态令牌校验错误", 57)));
    EXPECT_FALSE(destroyedDuringQuestion);
    EXPECT_EQ(log.Pins(), std::vector<std::string>{"OneTimePasswordError"});
    EXPECT_TRUE(Core().GetGateway()->m_OneTimePassword.Equals("1"));
    EXPECT_EQ(library.manager->FindInstance(id), nullptr);
    ASSERT_TRUE(Wait([&] { return hook.destroyed; }));
    SetOneTimePasswordPrompt(nullptr);
}
