// Order numbering and order groups. Every order the program creates carries a
// CVxOrderUniqueID: group number × 0x4000 + a 14-bit sequence within the group; no id is
// handed out twice in a run, also once every group number is taken (the unused sequences
// of earlier groups serve then). The
// manager hands out the ids, creates order records from requests, and keeps order groups
// that collect orders by the rule of their class and announce what happens to them on
// ("CORE_TRADING", <notification>, 1) + ("OrderGroupID", "", group number).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"

class CCoreStorage;

namespace Dispatcher {
class CDispatcherAgent;
}

class CVxOrderGroup {
public:
    explicit CVxOrderGroup(int groupID) : m_GroupID(groupID) {}
    virtual ~CVxOrderGroup() = default;
    CVxOrderGroup(const CVxOrderGroup&) = delete;
    CVxOrderGroup& operator=(const CVxOrderGroup&) = delete;

    // Whether the order belongs to the group now.
    virtual bool Accepts(const VxDataType::CVxStructOrder& order) const = 0;

    int GetGroupID() const { return m_GroupID; }
    const std::set<const VxDataType::CVxStructOrder*>& Orders() const { return m_Orders; }
    const VxDataType::CVxTypeVolume& TradedVolume() const { return m_TradedVolume; }
    const VxDataType::CVxTypeMoney& TradedAmount() const { return m_TradedAmount; }

protected:
    bool InGroup(const VxDataType::CVxStructOrder& order) const {
        return static_cast<int>(order.UniqueID.GetGroup()) == m_GroupID;
    }

private:
    friend class COrderManager;

    int m_GroupID;
    std::set<const VxDataType::CVxStructOrder*> m_Orders;  // stored orders, not owned
    VxDataType::CVxTypeVolume m_TradedVolume{0.0};
    VxDataType::CVxTypeMoney m_TradedAmount;
};

// The orders whose id carries the group's number.
class CVxOrderGroupByID : public CVxOrderGroup {
public:
    using CVxOrderGroup::CVxOrderGroup;
    bool Accepts(const VxDataType::CVxStructOrder& order) const override;
};

// The group's orders while they are working or still waiting for their first status.
class CVxOrderGroupByIDAlive : public CVxOrderGroupByID {
public:
    using CVxOrderGroupByID::CVxOrderGroupByID;
    bool Accepts(const VxDataType::CVxStructOrder& order) const override;
};

// Every order.
class CVxOrderGroupAll : public CVxOrderGroup {
public:
    using CVxOrderGroup::CVxOrderGroup;
    bool Accepts(const VxDataType::CVxStructOrder& order) const override;
};

// The group's orders until they are finished.
class CVxOrderGroupForSpread : public CVxOrderGroup {
public:
    using CVxOrderGroup::CVxOrderGroup;
    bool Accepts(const VxDataType::CVxStructOrder& order) const override;
};

class COrderManager {
public:
    explicit COrderManager(CCoreStorage& storage) : m_pStorage(&storage) {}
    COrderManager(const COrderManager&) = delete;
    COrderManager& operator=(const COrderManager&) = delete;

    // A group of the named class ("CVxOrderGroupByID", "CVxOrderGroupByIDAlive",
    // "CVxOrderGroupAll", "CVxOrderGroupForSpread", exactly) under a new group number;
    // null, taking no number, for any other name. The manager owns the group.
    CVxOrderGroup* CreateGroupByClassName(const std::string& className);
    // Makes an order record from the request (its kind, instrument, direction, offset,
    // descriptors, hedge flag, order type, price type, time condition, trigger condition
    // and force-close reason), numbers it in the group (or in a new group of its own),
    // links and stores it, and adds it to the group when the group accepts it. Null when
    // no unused id is left.
    VxDataType::CVxStructOrder* CreateOrder(const VxDataType::CVxStructOrder& request, CVxOrderGroup* group);
    // The first id of a new group; once every group number is taken, an unused id of an
    // earlier group that is not a named group; 0 when none is left.
    VxDataType::CVxOrderUniqueID NewGroupOrderID();
    // Replaces the sequence of the id by the next one of its group.
    void NextOrderIDInGroup(VxDataType::CVxOrderUniqueID& id);
    // Routes a change of a stored order: memberships, the groups' traded sums, and the
    // notifications. Changes of nothing but texts, times or exchange ids are not routed.
    void OnOrder(const VxDataType::CVxStructOrder* after, const VxDataType::CVxStructOrder& before,
                 const VxDataType::CVxStructTrade* trade);

    const std::map<std::uint32_t, std::unique_ptr<CVxOrderGroup>>& Groups() const { return m_Groups; }

    // The agent notifications go out through; none until the core has made it.
    void SetAgent(Dispatcher::CDispatcherAgent* agent) { m_pAgent = agent; }
    Dispatcher::CDispatcherAgent* GetAgent() const { return m_pAgent; }

private:
    // A new group number, its sequence counter starting at `firstSequence`; 0 once every
    // group number is taken.
    std::uint32_t TakeGroupNumber(int firstSequence);
    // The next unused sequence of the earlier groups, or 0.
    VxDataType::CVxOrderUniqueID SpareOrderID();
    VxDataType::CVxOrderUniqueID NextIDOfGroup(std::uint32_t group);

    std::map<std::uint32_t, std::unique_ptr<CVxOrderGroup>> m_Groups;
    std::int32_t m_NextGroupNumber = 1;
    std::map<std::uint32_t, std::int32_t> m_NextSequence;
    std::uint32_t m_SpareGroup = 1;  // where the search for unused sequences goes on
    bool m_bIdsExhausted = false;
    Dispatcher::CDispatcherAgent* m_pAgent = nullptr;
    CCoreStorage* m_pStorage;
};
