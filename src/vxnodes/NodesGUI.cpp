// Window nodes: the topics their pins post and the three pins that build what they post.
#include "vxnodes/NodesGUI.h"

#include <vector>

#include "datatype/VxAccount.h"
#include "datatype/VxMarket.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/VxNodePinT.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using namespace VxDataType;

namespace {

// The int of the message-box items.
constexpr int kMessageBoxInt = 2;

CTopic Tagged(const Item& item, long id) { return Dispatcher::set_of(item, Item("TID", "", static_cast<int>(id))); }

// A pin typed by its member's argument, posting what the member builds.
template <class Node, class... A, class Build>
void PostBuilt(Node* node, CVxNodeInPin* pin, const Item& item, Build build) {
    const CTopic topic = Tagged(item, node->GetId());
    pin->SetCallback<void(const A&...)>(
        [node, topic, build](const A&... values) { node->GetAgent()->Post(topic, build(values...)); });
}

}  // namespace

void CGuiNode::PostOnCall(CVxNodeInPin* pin, const Item& item) {
    const CTopic topic = Tagged(item, GetId());
    pin->SetCallback<void(const CVxParam&)>([this, topic](const CVxParam& param) { GetAgent()->Post(topic, param); });
}

GUI_DialogLogin::GUI_DialogLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_DialogLogin::DeclarePins() {
    PostOnCall(DeclareInPin<void(std::string)>(this, "OnProgress"), Item("GUI_DialogLogin", "Progress"));
    PostOnCall(DeclareInPin<void()>(this, "LoginSuccess"), Item("GUI_Message", "LoginSuccess"));
    PostOnCall(DeclareInPin<void(CVxTypeMsg)>(this, "OnError"), Item("GUI_Message", "LoginFailed"));
    DeclareOutPin<void()>(this, "Cancel");
}

GUI_DialogTransferMoney::GUI_DialogTransferMoney(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                                 CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_DialogTransferMoney::DeclarePins() {
    PostOnCall(DeclareInPin<void(std::vector<CVxStructTransferDetail>)>(this, "ShowTransferDetail"),
               Item("GUI_DialogTransferMoney", "ShowTransferDetail"));
}

GUI_DialogSettlementInfo::GUI_DialogSettlementInfo(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                                   CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_DialogSettlementInfo::DeclarePins() {
    PostOnCall(DeclareInPin<void(CVxTypeSettlementInfo)>(this, "ShowSettlementInfo"),
               Item("GUI_DialogSettlementInfo", "Show"));
    // The dialog's answer carries no tag: every such node alive hears it.
    DeclareOutPin<void()>(this, "Confirm")->SubscribeTopic(CTopic(Item("GUI_DialogSettlementInfo", "ClickedConfirm")));
    DeclareOutPin<void()>(this, "Cancel")->SubscribeTopic(CTopic(Item("GUI_DialogSettlementInfo", "ClickedCancel")));
}

GUI_MainFrame::GUI_MainFrame(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_MainFrame::DeclarePins() {
    for (const char* pin : {"Quit", "Show", "ShowNoActive", "Hide"})
        PostOnCall(DeclareInPin<void()>(this, pin), Item("GUI_MainFrame", pin));
}

GUI_TextBox::GUI_TextBox(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_TextBox::DeclarePins() {
    PostOnCall(DeclareInPin<void(CVxTypeNotice)>(this, "ShowNotice"), Item("GUI_TextBox", "ShowNotice"));
    PostOnCall(DeclareInPin<void(CVxStructAccount)>(this, "ShowAccount"), Item("GUI_TextBox", "ShowAccount"));
    PostOnCall(DeclareInPin<void(CVxStructBankAccount)>(this, "ShowBankAccount"),
               Item("GUI_TextBox", "ShowBankAccount"));
    PostOnCall(DeclareInPin<void(std::string, std::string)>(this, "ShowText"), Item("GUI_TextBox", "ShowText"));
}

GUI_HTMLBox::GUI_HTMLBox(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_HTMLBox::DeclarePins() {
    PostOnCall(DeclareInPin<void(std::string)>(this, "HTML"), Item("GUI_HTMLBox", "HTML"));
    PostOnCall(DeclareInPin<void(std::string)>(this, "AppendHTML"), Item("GUI_HTMLBox", "AppendHTML"));
    // The notice's text, posted as "HTML" would post it.
    PostBuilt<GUI_HTMLBox, CVxTypeNotice>(
        this, DeclareInPin<void(CVxTypeNotice)>(this, "Notice"), Item("GUI_HTMLBox", "HTML"),
        [](const CVxTypeNotice& notice) { return CVxParam(static_cast<const std::string&>(notice)); });
}

GUI_DialogQrySettlementInfo::GUI_DialogQrySettlementInfo(NodeAgent* agent, const std::string& name, long id,
                                                         bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_DialogQrySettlementInfo::DeclarePins() {
    PostOnCall(DeclareInPin<void(CVxTypeSettlementInfo)>(this, "ShowSettlementInfo"),
               Item("GUI_DialogQrySettlementInfo", "Show"));
    // A query that failed is answered on the same topic with the failure, so that the
    // asker hears exactly once about every statement it asked for.
    PostOnCall(DeclareInPin<void(CVxTypeMsg)>(this, "ShowError"), Item("GUI_DialogQrySettlementInfo", "Show"));
}

GUI_MESSAGEBOX::GUI_MESSAGEBOX(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_MESSAGEBOX::DeclarePins() {
    const Item showMsg("GUI_MESSAGEBOX", "ShowMsg", kMessageBoxInt);
    // (text, title); code -1 lets the box treat it as information.
    PostBuilt<GUI_MESSAGEBOX, std::string, std::string>(this,
                                                        DeclareInPin<void(std::string, std::string)>(this, "Show"),
                                                        showMsg, [](const std::string& text, const std::string& title) {
                                                            CVxTypeMsg message(text, -1);
                                                            message.title = title;
                                                            return CVxParam(message);
                                                        });
    PostBuilt<GUI_MESSAGEBOX, std::string>(this, DeclareInPin<void(std::string)>(this, "ShowMessage"), showMsg,
                                           [](const std::string& text) {
                                               CVxTypeMsg message(text, -1);
                                               message.title = "信息";
                                               return CVxParam(message);
                                           });
    PostOnCall(DeclareInPin<void(CVxTypeMsg)>(this, "ShowMsg"), showMsg);
}

GUI_Message::GUI_Message(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void GUI_Message::DeclarePins() {
    PostOnCall(DeclareInPin<void()>(this, "LoginSuccess"), Item("GUI_Message", "LoginSuccess"));
    PostOnCall(DeclareInPin<void(CVxTypeMsg)>(this, "ERROR"), Item("GUI_Message", "LoginFailed"));
    for (const char* pin : {"FrontConnected", "FrontDisconnected", "TradeLoginSuccess", "MdFrontConnected",
                            "MdFrontDisconnected", "MdLoginSuccess", "StartMakeOrder"})
        PostOnCall(DeclareInPin<void()>(this, pin), Item("GUI_Message", pin));
}
