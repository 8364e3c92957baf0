// Order numbering, order creation and the order groups with their notifications.
#include "core/OrderManager.h"

#include <boost/tuple/tuple.hpp>
#include <utility>

#include "core/CoreStorage.h"
#include "core/RecordLink.h"
#include "dispatcher/DispatcherAgent.h"
#include "core/CoreLog.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

constexpr std::uint32_t kSequenceMask = 0x3FFF;
constexpr std::int32_t kSequencesPerGroup = 0x4000;
// The last group number whose ids stay below 2^31: an id goes to the API as its order
// reference, a positive decimal number.
constexpr std::uint32_t kLastGroupNumber = 0x1FFFF;

void LogGroupExhausted(std::uint32_t group) {
    CoreLog(VxLog::LevelWarning, "委托组 " + std::to_string(group) + " 的委托编号已用完, 改用新组编号");
}

CTopic GroupTopic(const char* name, int group) {
    CTopic topic(Item("CORE_TRADING", name, 1));
    topic.AddItem(Item("OrderGroupID", "", group));
    return topic;
}

}  // namespace

bool CVxOrderGroupByID::Accepts(const CVxStructOrder& order) const { return InGroup(order); }

bool CVxOrderGroupByIDAlive::Accepts(const CVxStructOrder& order) const {
    if (!InGroup(order)) return false;
    if (order.IsWorking()) return true;
    return order.OrderStatus == CVxEnumOrderStatus::NoStatus &&
           order.SubmitStatus != CVxEnumOrderSubmitStatus::InsertRejected &&
           order.SubmitStatus != CVxEnumOrderSubmitStatus::CancelRejected;
}

bool CVxOrderGroupAll::Accepts(const CVxStructOrder&) const { return true; }

bool CVxOrderGroupForSpread::Accepts(const CVxStructOrder& order) const {
    return InGroup(order) && !order.IsFinished();
}

std::uint32_t COrderManager::TakeGroupNumber(int firstSequence) {
    if (static_cast<std::uint32_t>(m_NextGroupNumber) > kLastGroupNumber) return 0;
    const std::uint32_t group = static_cast<std::uint32_t>(m_NextGroupNumber++);
    if (group == kLastGroupNumber) CoreLog(VxLog::LevelWarning, "委托组编号已用完, 此后改用各组未用的委托编号");
    m_NextSequence[group] = firstSequence;
    return group;
}

CVxOrderUniqueID COrderManager::SpareOrderID() {
    for (; m_SpareGroup <= kLastGroupNumber; ++m_SpareGroup) {
        // A group made by name keeps its ids to itself.
        if (m_Groups.count(m_SpareGroup)) continue;
        // The entry is the next sequence or the last one handed out: those above it are free.
        std::int32_t& entry = m_NextSequence[m_SpareGroup];
        const std::int32_t sequence = entry + 1;
        if (sequence >= kSequencesPerGroup) continue;
        entry = sequence + 1;
        return CVxOrderUniqueID::FromGroup(m_SpareGroup, static_cast<std::uint32_t>(sequence));
    }
    if (!m_bIdsExhausted) CoreLog(VxLog::LevelError, "委托编号已用完, 不再创建委托");
    m_bIdsExhausted = true;
    return CVxOrderUniqueID(0);
}

CVxOrderGroup* COrderManager::CreateGroupByClassName(const std::string& className) {
    std::unique_ptr<CVxOrderGroup> (*make)(int) = nullptr;
    if (className == "CVxOrderGroupByID") {
        make = [](int g) -> std::unique_ptr<CVxOrderGroup> { return std::make_unique<CVxOrderGroupByID>(g); };
    } else if (className == "CVxOrderGroupByIDAlive") {
        make = [](int g) -> std::unique_ptr<CVxOrderGroup> { return std::make_unique<CVxOrderGroupByIDAlive>(g); };
    } else if (className == "CVxOrderGroupAll") {
        make = [](int g) -> std::unique_ptr<CVxOrderGroup> { return std::make_unique<CVxOrderGroupAll>(g); };
    } else if (className == "CVxOrderGroupForSpread") {
        make = [](int g) -> std::unique_ptr<CVxOrderGroup> { return std::make_unique<CVxOrderGroupForSpread>(g); };
    } else {
        return nullptr;
    }
    const std::uint32_t group = TakeGroupNumber(1);
    if (group == 0) {
        CoreLog(VxLog::LevelWarning, "委托组编号已用完, 无法创建委托组 " + className);
        return nullptr;
    }
    auto& slot = m_Groups[group];
    slot = make(static_cast<int>(group));
    return slot.get();
}

CVxOrderUniqueID COrderManager::NewGroupOrderID() {
    const std::uint32_t group = TakeGroupNumber(2);
    return group != 0 ? CVxOrderUniqueID::FromGroup(group, 1) : SpareOrderID();
}

CVxOrderUniqueID COrderManager::NextIDOfGroup(std::uint32_t group) {
    auto entry = m_NextSequence.emplace(group, 1).first;
    const std::int32_t sequence = entry->second++;
    if (sequence > kSequencesPerGroup) {
        // The 14 bits would repeat an id the group gave out: a new group's id instead.
        LogGroupExhausted(group);
        return NewGroupOrderID();
    }
    return CVxOrderUniqueID(group << 14 | (static_cast<std::uint32_t>(sequence) & kSequenceMask));
}

void COrderManager::NextOrderIDInGroup(CVxOrderUniqueID& id) {
    const std::uint32_t group = id.GetGroup();
    // The entry counts here as the last sequence handed out.
    auto entry = m_NextSequence.emplace(group, static_cast<std::int32_t>(id.GetSequence())).first;
    const std::int32_t sequence = ++entry->second;
    if (sequence > kSequencesPerGroup) {
        LogGroupExhausted(group);
        id = NewGroupOrderID();
        return;
    }
    id = CVxOrderUniqueID(group << 14 | (static_cast<std::uint32_t>(sequence) & kSequenceMask));
}

CVxStructOrder* COrderManager::CreateOrder(const CVxStructOrder& request, CVxOrderGroup* group) {
    CVxStructOrder order;
    order.UniqueID = group ? NextIDOfGroup(static_cast<std::uint32_t>(group->GetGroupID())) : NewGroupOrderID();
    // No id left: an order under a repeated id would overwrite another one.
    if (order.UniqueID.value == 0) return nullptr;
    order.OrderKind = request.OrderKind;
    order.InstrumentID = request.InstrumentID;
    order.Direction = request.Direction;
    order.Offset = request.Offset;
    order.Price = request.Price;
    order.Volume = request.Volume;
    order.HedgeFlag = request.HedgeFlag;
    order.OrderType = request.OrderType;
    order.PriceType = request.PriceType;
    order.TimeCondition = request.TimeCondition;
    order.ConditionPriceSource = request.ConditionPriceSource;
    order.ConditionCompare = request.ConditionCompare;
    order.ConditionPrice = request.ConditionPrice;
    order.ForceCloseReason = request.ForceCloseReason;
    order.BusinessUnit = request.BusinessUnit;
    order.VolumeTraded.value = 0;
    order.VolumeTotal = request.Volume.volume;
    LinkRecord(*m_pStorage, order);
    CVxStructOrder* stored = m_pStorage->StoreOrder(order);
    if (group && group->Accepts(*stored)) group->m_Orders.insert(stored);
    return stored;
}

void COrderManager::OnOrder(const CVxStructOrder* after, const CVxStructOrder& before, const CVxStructTrade* trade) {
    if (!after) return;
    if (before.OrderStatus == after->OrderStatus && before.SubmitStatus == after->SubmitStatus &&
        before.Action == after->Action && !(before.VolumeTotal != after->VolumeTotal) && !trade) {
        return;
    }
    // Groups made by a receiver of a notification have higher numbers and are visited
    // later in this walk; the map keeps the iterator valid.
    for (auto it = m_Groups.begin(); it != m_Groups.end(); ++it) {
        CVxOrderGroup& group = *it->second;
        const bool accepted = group.Accepts(*after);
        if (accepted) group.m_Orders.insert(after);
        if (!group.m_Orders.count(after)) continue;
        if (!accepted) group.m_Orders.erase(after);
        if (trade) {
            group.m_TradedAmount.value += trade->Price.value * trade->Volume.value;
            group.m_TradedVolume.value += trade->Volume.value;
        }
        if (!m_pAgent) continue;

        const int number = group.GetGroupID();
        const CVxStructOrder afterCopy = *after;
        if (trade) {
            m_pAgent->Send(GroupTopic("OnOrderTrade", number), CVxParam(boost::make_tuple(afterCopy, *trade)));
        }
        const CVxParam pair(boost::make_tuple(afterCopy, before));
        if (before.OrderStatus != CVxEnumOrderStatus::Canceled && after->OrderStatus == CVxEnumOrderStatus::Canceled) {
            m_pAgent->Send(GroupTopic("OnOrderCanceled", number), pair);
        }
        if (!before.IsAllTraded() && after->IsAllTraded()) m_pAgent->Send(GroupTopic("OnOrderAllTraded", number), pair);
        m_pAgent->Post(GroupTopic("OnOrderChange", number), pair);
        bool allFinished = true;
        for (const CVxStructOrder* member : group.m_Orders) allFinished = allFinished && member->IsFinished();
        if (allFinished) m_pAgent->Send(GroupTopic("OnGroupAllFinished", number), pair);
    }
}
