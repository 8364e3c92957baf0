// Parameter items and parameter nodes.
#include "vxnodes/VxNodeParam.h"

#include "datatype/VxTypes.h"
#include "vxnodes/VxNodePinT.h"

bool ReplaceIfSameType(VxDataType::CVxParam value, VxDataType::CVxParam& target) {
    if (target.empty() || value.type() != target.type()) return false;
    target.swap(value);
    return true;
}

bool CNodeParamItemBase::SetValue(const VxDataType::CVxParam& value) {
    if (!ReplaceIfSameType(value, value_)) return false;
    assigned_ = true;
    return true;
}

CVxNodeParam::CVxNodeParam(Dispatcher::CDispatcherAgent* agent, const std::string& name, long id, bool ownAgent,
                           CVxNode* parent)
    : CVxNode(agent, name, id, ownAgent, parent) {
    BindInPin(DeclareInPin<void()>(this, "$OutputParams"), this, &CVxNodeParam::OutputParams);
    DeclareOutPin<void(VxDataType::CVxTypeMsg)>(this, "$ParamsNotReady");
}

void CVxNodeParam::BindParams(Utility::TieList& list, int save) {
    for (CNodeParamItemBase* item : items_) {
        Utility::TieList ties;
        item->DeclareTies(ties, save, false);
        Utility::AddTie(list, item->GetName(), ties);
    }
}

bool CVxNodeParam::AllAssigned() {
    for (CNodeParamItemBase* item : items_)
        if (!item->IsAssigned()) return false;
    return true;
}

void CVxNodeParam::OutputParams() {
    if (!AllAssigned()) {
        VxDataType::CVxTypeMsg message("ParamsNotReady", 1);
        FireOutPin("$ParamsNotReady", VxDataType::CVxParam(message));
        return;
    }
    for (CNodeParamItemBase* item : items_) {
        // A copy: a handler may give the item a new value while it fires.
        const VxDataType::CVxParam value = *item->GetValue();
        item->Fire(value);
    }
}

bool CVxNodeParam::SetParamByName(const std::string& name, const VxDataType::CVxParam& value, bool force) {
    auto* item = dynamic_cast<CNodeParamItemBase*>(GetOutPin(name));
    if (!item || (!force && (item->GetStyle() & 1))) return false;
    return item->SetValue(value);
}
