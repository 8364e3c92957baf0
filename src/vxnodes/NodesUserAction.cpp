// Login nodes: the start of a login, the step tracker and the one-time password question.
#include "vxnodes/NodesUserAction.h"

#include <boost/tuple/tuple.hpp>

#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "datatype/VxTypes.h"
#include "platform/MaskedSecret.h"
#include "vxnodes/NodeLog.h"
#include "vxnodes/VxNodePinT.h"

using VxDataType::CVxParam;
using namespace VxDataType;

namespace {

OneTimePasswordPrompt& Prompt() {
    static OneTimePasswordPrompt prompt;
    return prompt;
}

// The tracker's progress texts by in-pin name (some name steps the tracker has no pin for).
const std::pair<const char*, const char*> kProgressTexts[] = {
    {"ConnectOK", "连接交易服务器成功"},
    {"MdConnectOK", "连接行情服务器成功"},
    {"LoginOK", "登录交易服务器成功"},
    {"MdLoginOK", "登录行情服务器成功"},
    {"QryInvestorOK", "查询投资者成功"},
    {"QryAllInstrumentOK", "查询合约成功"},
    {"QryContractBankOK", "查询转账银行成功"},
    {"QrySettlementInfoOK", "查询结算清单成功"},
    {"QrySettlementInfoConfirmOK", "查询结算确认信息成功"},
    {"QryNoticeOK", "查询通知成功"},
    {"QryAllQuoteOK", "查询报价成功"},
    {"QryAllTradeOK", "查询交易记录成功"},
    {"QryAllOrderOK", "查询报单成功"},
    {"QryAllPositionOK", "查询持仓成功"},
    {"QryAllPositionDetailOK", "查询持仓明细成功"},
    {"QryAccountOK", "查询交易账户成功"},
};

const char* const kTrackedSteps[] = {"ConnectOK",    "MdConnectOK",        "LoginOK",
                                     "MdLoginOK",    "QryInvestorOK",      "QrySettlementInfoOK",
                                     "QryNoticeOK",  "QryAllInstrumentOK", "QryAllPositionDetailOK",
                                     "QryAccountOK", "QryMarginRateOK",    "QryCommissionRateOK"};

// The broker's error ids that ask for a new one-time password.
constexpr int kOneTimePasswordErrors[] = {57, 7};
// A broker that will not say which of the password and the one-time password was wrong
// answers both as a wrong password: on a reconnection of a session that logged in with a
// one-time password, whose password the broker took before, that answer asks for the next
// code as well.
constexpr int kWrongLogin = 3;

// Whether the refusal of a log-in asks the trader for a new one-time password.
bool AsksForANewOneTimePassword(int code) {
    for (int asking : kOneTimePasswordErrors)
        if (code == asking) return true;
    return code == kWrongLogin && !CVxCore::GetInstance().GetGateway()->m_OneTimePassword.IsEmpty();
}

}  // namespace

void SetOneTimePasswordPrompt(OneTimePasswordPrompt prompt) { Prompt() = std::move(prompt); }

// ---- LOGIN_StartLogin.

LOGIN_StartLogin::LOGIN_StartLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
}

void LOGIN_StartLogin::DeclarePins() {
    BindInPin(DeclareInPin<void(std::vector<std::string>, std::vector<std::string>, CVxTypeBrokerID, CVxTypeUserID,
                                CVxTypePassword, CVxTypePassword)>(this, "Login"),
              this, &LOGIN_StartLogin::OnLogin);
    DeclareOutPin<void(std::vector<std::string>, std::vector<std::string>)>(this, "SetServer");
    DeclareOutPin<void(CVxTypeBrokerID, CVxTypeUserID, CVxTypePassword, CVxTypePassword)>(this, "SetLoginInfo");
}

void LOGIN_StartLogin::OnLogin(const std::vector<std::string>& tradeFronts, const std::vector<std::string>& mdFronts,
                               const CVxTypeBrokerID& broker, const CVxTypeUserID& user,
                               const CVxTypePassword& password, const CVxTypePassword& oneTimePassword) {
    // Copies first: the firings below may release the tuple the values live in.
    CVxParam server(boost::make_tuple(tradeFronts, mdFronts));
    CVxParam info(boost::make_tuple(broker, user, password, oneTimePassword));
    FireOutPin("SetServer", server);
    FireOutPin("SetLoginInfo", info);
}

// ---- LOGIN_Tracker.

LOGIN_Tracker::LOGIN_Tracker(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
    for (const auto& text : kProgressTexts) progress_[text.first] = text.second;
}

void LOGIN_Tracker::DeclarePins() {
    for (const char* step : kTrackedSteps) DeclareInPin<void()>(this, step);
    DeclareOutPin<void()>(this, "AllOK");
    DeclareOutPin<void(std::string)>(this, "Progress");
}

void LOGIN_Tracker::OnInput(CVxNodeInPin* pin, const Dispatcher::CTopic&, const CVxParam&) {
    FireOutPin("Progress", CVxParam(progress_[pin->GetName()]));
    if (AllInPinsArrived() && !IsOutPinFired("AllOK")) FireOutPin("AllOK", CVxParam());
}

// ---- LOGIN_IsOneTimePasswordError.

LOGIN_IsOneTimePasswordError::LOGIN_IsOneTimePasswordError(NodeAgent* agent, const std::string& name, long id,
                                                           bool ownAgent, CVxNode* parent)
    : CLibraryNode(agent, name, id, ownAgent, parent) {
    DeclarePins();
    firstError_ = true;
}

void LOGIN_IsOneTimePasswordError::DeclarePins() {
    BindInPin(DeclareInPin<void(CVxTypeMsg)>(this, "In"), this, &LOGIN_IsOneTimePasswordError::OnError);
    BindInPin(DeclareInPin<void()>(this, "ResetFirstOneTimeError"), this, &LOGIN_IsOneTimePasswordError::OnReset);
    DeclareOutPin<void(CVxTypeMsg)>(this, "OneTimePasswordError");
    DeclareOutPin<void(CVxTypeMsg)>(this, "OtherError");
}

void LOGIN_IsOneTimePasswordError::OnReset() { firstError_ = true; }

void LOGIN_IsOneTimePasswordError::OnError(const CVxTypeMsg& arrived) {
    const CVxTypeMsg error = arrived;  // the firings below may release the parameter
    if (!CVxCore::GetInstance().IsAllInited() || !AsksForANewOneTimePassword(error.code)) {
        FireOutPin("OtherError", CVxParam(error));
        return;
    }
    if (!firstError_) FireOutPin("OtherError", CVxParam(error));
    // A modal question: other deliveries run meanwhile, and the instance may be destroyed
    // (the node manager then deletes it only after this call has returned).
    std::string password;
    if (!Prompt()) {
        NodeLog::Warning("无法输入动态密码: 没有输入界面");
        return;
    }
    if (!Prompt()("正在登录...", "动态密码:", password)) return;
    CVxCore::GetInstance().GetGateway()->m_OneTimePassword.Assign(password);
    Platform::WipeString(password);
    FireOutPin("OneTimePasswordError", CVxParam(error));
    firstError_ = false;
}
