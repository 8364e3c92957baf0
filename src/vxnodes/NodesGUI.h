// Window nodes: each in-pin call posts one dispatcher topic, tagged with the node's
// "TID", to whichever window subscribes to it (login dialog, main frame, message box,
// text and HTML boxes, settlement dialogs, status bar, order panels). The settlement
// confirmation dialog's two buttons come back as out-pins.
#pragma once

#include <string>

#include "vxnodes/NodeClass.h"

namespace Dispatcher {
struct Item;
}

constexpr const char* kGuiHeader = "vxnodes\\NodesGUI";

// The posting scheme the nine classes share.
class CGuiNode : public CVxNode {
public:
    using CVxNode::CVxNode;

protected:
    // A pin that posts `item` and the node's "TID" with the parameter as it arrived.
    void PostOnCall(CVxNodeInPin* pin, const Dispatcher::Item& item);
};

class GUI_DialogLogin : public CLibraryNode<GUI_DialogLogin, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_DialogLogin", "登录对话框", kGuiHeader, 4};
    GUI_DialogLogin(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_DialogTransferMoney : public CLibraryNode<GUI_DialogTransferMoney, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_DialogTransferMoney", "银期转账对话框", kGuiHeader, 17};
    GUI_DialogTransferMoney(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_DialogSettlementInfo : public CLibraryNode<GUI_DialogSettlementInfo, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_DialogSettlementInfo", "结算单信息确认对话框", kGuiHeader, 25};
    GUI_DialogSettlementInfo(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_MainFrame : public CLibraryNode<GUI_MainFrame, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_MainFrame", "主窗口", kGuiHeader, 37};
    GUI_MainFrame(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_TextBox : public CLibraryNode<GUI_TextBox, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_TextBox", "文本对话框", kGuiHeader, 51};
    GUI_TextBox(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_HTMLBox : public CLibraryNode<GUI_HTMLBox, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_HTMLBox", "文本对话框", kGuiHeader, 64};
    GUI_HTMLBox(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_DialogQrySettlementInfo : public CLibraryNode<GUI_DialogQrySettlementInfo, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_DialogQrySettlementInfo", "查询结算单对话框", kGuiHeader, 80};
    GUI_DialogQrySettlementInfo(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_MESSAGEBOX : public CLibraryNode<GUI_MESSAGEBOX, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_MESSAGEBOX", "消息对话框", kGuiHeader, 88};
    GUI_MESSAGEBOX(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};

class GUI_Message : public CLibraryNode<GUI_Message, CGuiNode> {
public:
    static constexpr NodeClassInfo kInfo{"GUI_Message", "GUI共用消息", kGuiHeader, 116};
    GUI_Message(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
};
