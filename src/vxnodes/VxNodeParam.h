// Parameter nodes: nodes holding named, typed values (items) read from the graph file,
// which they hand on through the items' own output pins when asked.
#pragma once

#include <list>
#include <string>

#include "vxnodes/VxNode.h"
#include "xmltie/TiXmlTie.h"

// The one way values enter parameter items: when the target holds a value of exactly
// the new value's type, the two are exchanged and the result is true; otherwise the
// target is unchanged. An empty target accepts nothing.
bool ReplaceIfSameType(VxDataType::CVxParam value, VxDataType::CVxParam& target);

// A parameter item: an output pin of its node that also holds a value.
class CNodeParamItemBase : public CVxNodeOutPin {
public:
    CNodeParamItemBase(CVxNode* node, const std::string& name) : CVxNodeOutPin(name, node), label_(name) {}
    CNodeParamItemBase* Clone(CVxNode* owner, const std::string& name) const override = 0;
    // Appends the item's XML ties: "Style", "Label" and "Assigned" unless valueOnly,
    // and "Value" when loading, when valueOnly, or when the item is assigned.
    virtual void DeclareTies(Utility::TieList& list, int save, bool valueOnly) = 0;

    // Style bit 1: SetParamByName refuses the item unless forced.
    int GetStyle() const { return style_; }
    const std::string& GetLabel() const { return label_; }
    bool IsAssigned() const { return assigned_; }
    VxDataType::CVxParam* GetValue() { return &value_; }
    // Takes a copy of the value when it has the item's type; the item is then assigned.
    bool SetValue(const VxDataType::CVxParam& value);

protected:
    std::string label_;
    int style_ = 0;
    bool assigned_ = false;
    VxDataType::CVxParam value_;
};

// The typed item; T needs a text form for the "Value" attribute. The last two
// arguments carry no meaning (the system's one instance is <std::string, 1, 1>).
template <class T, int A, int B>
class CNodeParamItem : public CNodeParamItemBase {
public:
    CNodeParamItem(CVxNode* node, const std::string& name) : CNodeParamItemBase(node, name) { value_ = T(); }
    const std::type_info& GetSignature() const override { return typeid(void(T)); }
    CNodeParamItem* Clone(CVxNode* owner, const std::string& name) const override {
        return new CNodeParamItem(owner, name);
    }
    void DeclareTies(Utility::TieList& list, int save, bool valueOnly) override {
        if (!valueOnly) {
            Utility::AddAttributeTie(list, "Style", style_, 0);
            Utility::AddAttributeTie(list, "Label", label_, name_);
            Utility::AddAttributeTie(list, "Assigned", assigned_, false);
        }
        T* value = value_.get<T>();
        if (value && (save == 0 || assigned_ || valueOnly)) Utility::AddAttributeTie(list, "Value", *value, T());
    }
};

class CVxNodeParam : public CVxNode {
public:
    // Declares the input "$OutputParams" (runs OutputParams) and the output
    // "$ParamsNotReady".
    CVxNodeParam(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent, CVxNode* parent);

    int GetKind() override { return 1; }
    // One nested tie list per item, named after the item, holding the item's ties.
    void BindParams(Utility::TieList& list, int save) override;
    // True when every item is assigned (and for a node without items).
    virtual bool AllAssigned();
    // Fires every item with its value, in the order added, when all are assigned;
    // otherwise fires "$ParamsNotReady" with the message "ParamsNotReady", code 1.
    virtual void OutputParams();

    // Adds an item of class Item under the name. A name already taken keeps its pin;
    // the new item is then still owned by the node but not listed.
    template <class Item>
    Item* AddItem(const std::string& name) {
        auto* item = new Item(this, name);
        if (AddOutPin(item)) items_.push_back(item);
        return item;
    }
    // Offers the value to the item of that name; false when there is no such item,
    // when the item refuses unforced values, or when the type differs.
    bool SetParamByName(const std::string& name, const VxDataType::CVxParam& value, bool force);
    const std::list<CNodeParamItemBase*>& GetItems() const { return items_; }

private:
    std::list<CNodeParamItemBase*> items_;  // owned through the out-pin map
};
