// Login nodes: the start of the login graph, the tracker of its twelve steps, and the
// question for a new one-time password on a reconnection.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vxnodes/NodeClass.h"

namespace VxDataType {
class CVxTypeBrokerID;
class CVxTypeUserID;
class CVxTypePassword;
class CVxTypeMsg;
}  // namespace VxDataType

constexpr const char* kUserActionHeader = "vxnodes\\NodesUserAction";

// Splits the login dialog's tuple into the connection part ("SetServer") and the login
// information ("SetLoginInfo"), in that order.
class LOGIN_StartLogin : public CLibraryNode<LOGIN_StartLogin, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"LOGIN_StartLogin", "登录起点", kUserActionHeader, 6};
    LOGIN_StartLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnLogin(const std::vector<std::string>& tradeFronts, const std::vector<std::string>& mdFronts,
                 const VxDataType::CVxTypeBrokerID& broker, const VxDataType::CVxTypeUserID& user,
                 const VxDataType::CVxTypePassword& password, const VxDataType::CVxTypePassword& oneTimePassword);
};

// Fires "Progress" with a text for every step reported, and "AllOK" once, when each of
// the twelve steps has reported.
class LOGIN_Tracker : public CLibraryNode<LOGIN_Tracker, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"LOGIN_Tracker", "登录过程事件监控器", kUserActionHeader, 22};
    LOGIN_Tracker(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);
    void OnInput(CVxNodeInPin* pin, const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param) override;

private:
    void DeclarePins();

    std::map<std::string, std::string> progress_;  // in-pin name -> progress text
};

// How the user is asked for a one-time password: a modal question with a caption and
// one labelled edit; true, with the typed text, when confirmed. The user interface
// installs it; without one the question counts as cancelled.
using OneTimePasswordPrompt =
    std::function<bool(const std::string& caption, const std::string& label, std::string& password)>;
void SetOneTimePasswordPrompt(OneTimePasswordPrompt prompt);

// A login error on a reconnection with code 57 or 7 asks for a new one-time password,
// stores it in the gateway and fires "OneTimePasswordError"; every other error goes on
// as "OtherError" (from the second such error on, also before asking).
class LOGIN_IsOneTimePasswordError : public CLibraryNode<LOGIN_IsOneTimePasswordError, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"LOGIN_IsOneTimePasswordError", "重新输入动态密码", kUserActionHeader, 77};
    LOGIN_IsOneTimePasswordError(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnError(const VxDataType::CVxTypeMsg& error);
    void OnReset();

    bool firstError_ = true;
};
