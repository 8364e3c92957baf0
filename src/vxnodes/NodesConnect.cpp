// The connection and login nodes: login information into the gateway, the connect
// request with the gateway's connection events as out-pins, and the market-data login
// with the answers to its own request as out-pins.
#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "vxnodes/NodesAPI.h"
#include "vxnodes/VxNodePinT.h"

using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;
using namespace VxDataType;

namespace {

// An in-pin that sends `topic` to the gateway with whatever parameter arrives.
void SendOnCall(CVxNode* node, CVxNodeInPin* pin, const CTopic& topic) {
    pin->SetCallback<void(const CVxParam&)>(
        [node, topic](const CVxParam& param) { node->GetAgent()->Send(topic, param); });
}

// An out-pin of the node fired by every gateway event of its own name.
template <class Node>
void DeclareEventPin(Node* node, const char* name) {
    DeclareOutPin<void()>(node, name)->SubscribeTopic(CTopic(Item("CThostApiGateway", name)));
}

}  // namespace

API_SetLoginInfo::API_SetLoginInfo(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_SetLoginInfo::DeclarePins() {
    BindInPin(
        DeclareInPin<void(CVxTypeBrokerID, CVxTypeUserID, CVxTypePassword, CVxTypePassword)>(this, "SetLoginInfo"),
        this, &API_SetLoginInfo::OnSetLoginInfo);
    DeclareOutPin<void()>(this, "SetOK");
}

void API_SetLoginInfo::OnSetLoginInfo(const CVxTypeBrokerID& broker, const CVxTypeUserID& user,
                                      const CVxTypePassword& password, const CVxTypePassword& oneTimePassword) {
    // The passwords go over without a copy of their own.
    CVxCore::GetInstance().GetGateway()->SetLoginInfo(broker.ToString(), user.ToString(), password.View(),
                                                      oneTimePassword.View());
    FireOutPin("SetOK", CVxParam());
}

API_ReqConnect::API_ReqConnect(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqConnect::DeclarePins() {
    const CTopic request =
        Dispatcher::set_of(Item("CThostApiGateway", "ReqConnect"), Item("TID", "", static_cast<int>(GetId())));
    SendOnCall(this, DeclareInPin<void(std::vector<std::string>, std::vector<std::string>)>(this, "ReqConnect"),
               request);
    for (const char* event :
         {"OnFrontConnected", "MdOnFrontConnected", "FrontAlreadyConnected", "MdFrontAlreadyConnected"})
        DeclareEventPin(this, event);
}

API_ReqMdUserLogin::API_ReqMdUserLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent,
                                       CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void API_ReqMdUserLogin::DeclarePins() {
    // The gateway answers with the asker's items, this node's "TID" among them. Only the
    // answers to this node's own request fire its pins: the refusal of an earlier login
    // attempt, arriving late (a slow password check), must not end the attempt under way.
    const Item tag("TID", "", static_cast<int>(GetId()));
    SendOnCall(this, DeclareInPin<void()>(this, "ReqMdUserLogin"),
               Dispatcher::set_of(Item("CThostApiGateway", "ReqMdUserLogin"), tag));
    DeclareOutPin<void()>(this, "MdOnRspUserLogin")
        ->SubscribeTopic(Dispatcher::set_of(Item("CThostApiGateway", "MdOnRspUserLogin"), tag));
    CVxNodeOutPin* error = DeclareOutPin<void(CVxTypeMsg)>(this, "ERROR");
    error->SubscribeTopic(Dispatcher::set_of(Item("CThostApiGatewayError", "MdOnRspUserLogin"), tag));
    // A login the gateway could not send (no market-data API object, or the API refused
    // it) ends here too, rather than leaving the login waiting for an answer never sent.
    error->SubscribeTopic(Dispatcher::set_of(Item("CThostApiGatewayError", "MdReqUserLogin"), tag));
}
