// What every class of the node library shares: its self-description, the Create that
// builds a new node of the class from a prototype, and the prototype the factory keeps.
#pragma once

#include <new>
#include <string>

#include "vxnodes/VxNode.h"

// The dispatcher agent a node works through.
using NodeAgent = Dispatcher::CDispatcherAgent;

// How a node class describes itself (the description without its quotes).
struct NodeClassInfo {
    const char* className;
    const char* description;
    const char* header;
    int line;
};

// Create and Describe of the node class Self, derived from Base, whose static member
// kInfo describes it. Self has the node constructor (agent, name, id, own-agent
// request, parent), which declares its pins.
template <class Self, class Base>
class CLibraryNode : public Base {
public:
    using Base::Base;

    CVxNode* Create(const std::string& name, long id, Dispatcher::CDispatcherAgent* agent, bool ownAgent,
                    CVxNode* parent) override {
        try {
            return new Self(agent, name, id, ownAgent, parent);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    void Describe(std::string& className, std::string& description, std::string& header, int& line) override {
        className = Self::kInfo.className;
        description = std::string("\"") + Self::kInfo.description + "\"";
        header = Self::kInfo.header;
        line = Self::kInfo.line;
    }

    // The prototype the factory registers: no agent, id 0, no owner, named after the
    // class with "Sample" appended.
    static CVxNode* Prototype() {
        return new Self(nullptr, std::string(Self::kInfo.className) + "Sample", 0, false, nullptr);
    }
};
