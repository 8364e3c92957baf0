// Flow nodes the graphs build their control flow from: ending the graph instance,
// waiting for several inputs, passing a parameter on, fanning it out in order, holding
// it until a condition arrives, and branching on a boolean.
#pragma once

#include <string>

#include "datatype/VxParam.h"
#include "vxnodes/NodeClass.h"
#include "vxnodes/VxNodePinT.h"

namespace VxDataType {
class CVxTypeBool;
}

constexpr const char* kBasicHeader = "vxnodes\\NodesBasic";

// Ends the top-level graph instance it sits in, once: fires "Destroy", then asks the
// hook or posts the instance's destroy topic to the node manager.
class BASIC_Destructor : public CLibraryNode<BASIC_Destructor, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"BASIC_Destructor", "销毁当前所在局部图", kBasicHeader, 3};
    BASIC_Destructor(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);
    void OnInput(CVxNodeInPin* pin, const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param) override;

private:
    void DeclarePins();
};

// "Out" fires once, when each of "In1" and "In2" has been called.
class BASIC_And_2 : public CLibraryNode<BASIC_And_2, Template_BASIC_And<2>> {
public:
    static constexpr NodeClassInfo kInfo{"BASIC_And_2", "N个输入到位后触发输出", kBasicHeader, 67};
    using CLibraryNode::CLibraryNode;
};

// "Out" fires once, when each of "In1" to "In5" has been called.
class BASIC_And_5 : public CLibraryNode<BASIC_And_5, Template_BASIC_And<5>> {
public:
    static constexpr NodeClassInfo kInfo{"BASIC_And_5", "N个输入到位后触发输出", kBasicHeader, 70};
    using CLibraryNode::CLibraryNode;
};

// Fires "Out" with whatever arrives at "In".
class BASIC_Pipe : public CLibraryNode<BASIC_Pipe, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"BASIC_Pipe", "直通一个输入转一个输出", kBasicHeader, 128};
    BASIC_Pipe(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);
    void OnInput(CVxNodeInPin* pin, const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param) override;

private:
    void DeclarePins();
};

// Fires "Out1", then "Out2", with what arrives at "In".
class BASIC_Sequence_2 : public CLibraryNode<BASIC_Sequence_2, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"BASIC_Sequence_2", "将输入按顺序发到两个输出", kBasicHeader, 188};
    BASIC_Sequence_2(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnIn(const VxDataType::CVxParam& param);
};

// Keeps the last parameter of "SetParam" and fires "Call" with it, once, as soon as
// both "SetParam" and "Condition" have been called.
class BASIC_CallIf : public CLibraryNode<BASIC_CallIf, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"BASIC_CallIf", "保存参数并且当符合条件时，调用Output", kBasicHeader, 202};
    BASIC_CallIf(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);
    void OnInput(CVxNodeInPin* pin, const Dispatcher::CTopic& topic, const VxDataType::CVxParam& param) override;

private:
    void DeclarePins();

    VxDataType::CVxParam stored_;
};

// Fires "True" or "False" by the value of the CVxTypeBool arriving at "Input".
class BASIC_SwitchTypeBool : public CLibraryNode<BASIC_SwitchTypeBool, CVxNode> {
public:
    static constexpr NodeClassInfo kInfo{"BASIC_SwitchTypeBool", "接收一个CVxTypeBool参数，根据真假调用不同的Ouput",
                                         kBasicHeader, 232};
    BASIC_SwitchTypeBool(NodeAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

private:
    void DeclarePins();
    void OnInputBool(const VxDataType::CVxTypeBool& value);
};
