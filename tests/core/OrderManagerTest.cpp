// Order numbering across groups (CVxOrderUniqueID), order creation from requests, and
// the order groups with their memberships, traded sums and notifications.
#include "CoreFixture.h"

#include <unordered_set>

#include "dispatcher/DispatcherAgent.h"
#include "platform/MessageCore.h"

namespace CoreTest {
namespace {

using Dispatcher::CTopic;
using Dispatcher::Item;

// Records the group notifications in arrival order.
class Listener : public Dispatcher::CDispatcherAgentWindow {
public:
    Listener() : CDispatcherAgentWindow("Listener") {
        for (const char* name :
             {"OnOrderTrade", "OnOrderCanceled", "OnOrderAllTraded", "OnOrderChange", "OnGroupAllFinished"}) {
            Subscribe<void(const CTopic&)>(CTopic(Item("CORE_TRADING", name, 1)), [this, name](const CTopic& topic) {
                got.push_back(std::string(name) + "@" + std::to_string(topic.GetInt("OrderGroupID")));
            });
        }
    }
    std::vector<std::string> got;
};

class OrderGroups : public CoreFixture {
protected:
    void SetUp() override {
        AddInstrument("IF2406", 4, 300);
        SetQuote("IF2406", 3500, 3500);
        center.SetAgent(&agent);
    }
    void TearDown() override { center.SetAgent(nullptr); }

    static CVxStructOrder Request(double volume = 2) {
        CVxStructOrder request;
        request.InstrumentID = "IF2406";
        request.Direction = CVxEnumDirection::Sell;
        request.Offset = CVxEnumOffsetFlag::Open;
        request.Price = CVxDescriptorPrice(CVxTypePrice(3500.0));
        request.Volume = CVxDescriptorVolume(CVxTypeVolume(volume));
        request.HedgeFlag = CVxEnumHedgeFlag::Hedge;
        request.OrderKind = CVxEnumOrderKind::Ordinary;
        // Not taken from a request:
        request.SessionID = 77;
        request.OrderID = "X";
        request.OrderStatus = CVxEnumOrderStatus::NoTrade;
        return request;
    }

    // The return of an order in the given state.
    CVxStructOrder* Return(const CVxStructOrder* order, int status, const char* text = "") {
        CVxStructOrder update = *order;
        update.OrderStatus = status;
        update.OrderID = "S" + std::to_string(order->UniqueID.value);
        update.StatusMsg.text = text;
        return center.OnOrder(update);
    }

    void Pump() { Platform::PumpMessages(); }

    Dispatcher::CDispatcherAgentWindow agent{"CVxCore"};
    Listener listener;
};

TEST_F(OrderGroups, NumberingAcrossGroups) {
    EXPECT_EQ(0x4001u, center.NewGroupOrderID().value);
    CVxStructOrder* own = center.CreateOrder(Request(), nullptr);
    EXPECT_EQ(0x8001u, own->UniqueID.value);

    CVxOrderUniqueID id = 0x8001;
    center.NextOrderIDInGroup(id);
    EXPECT_EQ(0x8003u, id.value);  // 0x8001 was handed out with the group, 0x8002 next
    id = 5 * 0x4000 + 7;
    center.NextOrderIDInGroup(id);
    EXPECT_EQ(5u * 0x4000 + 8, id.value);

    CVxOrderGroup* group = center.CreateGroupByClassName("CVxOrderGroupByID");
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(3, group->GetGroupID());
    EXPECT_EQ(3u * 0x4000 + 1, center.CreateOrder(Request(), group)->UniqueID.value);
    EXPECT_EQ(3u * 0x4000 + 2, center.CreateOrder(Request(), group)->UniqueID.value);
    EXPECT_EQ(2u, group->Orders().size());

    for (const char* name : {"CVxOrderGroupById", "CVxOrderGroup", ""}) {
        EXPECT_EQ(nullptr, center.CreateGroupByClassName(name)) << name;
    }
    EXPECT_EQ(4u * 0x4000 + 1, center.NewGroupOrderID().value);
}

TEST_F(OrderGroups, CreatedOrderTakesOnlyTheRequestFields) {
    const CVxStructOrder* order = center.CreateOrder(Request(3), nullptr);
    EXPECT_EQ(0, order->SessionID);
    EXPECT_TRUE(order->OrderID.IsEmpty());
    EXPECT_EQ(CVxEnumOrderStatus::NoStatus, order->OrderStatus.code);
    EXPECT_EQ(CVxEnumHedgeFlag::Hedge, order->HedgeFlag.code);
    EXPECT_DOUBLE_EQ(3, order->VolumeTotal.value);
    EXPECT_EQ(0.0, order->VolumeTraded.value);
    EXPECT_EQ(4, order->ExchangeID.code);  // from its instrument
    EXPECT_EQ(order, storage.FindOrder(order->UniqueID));
}

TEST_F(OrderGroups, SequenceWrapsOnceThenMovesToANewGroup) {
    CVxOrderGroup* group = center.CreateGroupByClassName("CVxOrderGroupByID");
    const std::uint32_t number = static_cast<std::uint32_t>(group->GetGroupID());
    std::set<std::uint32_t> ids;
    CVxStructOrder* order = nullptr;
    for (int n = 1; n <= 0x4000; ++n) {
        order = center.CreateOrder(Request(), group);
        ids.insert(order->UniqueID.value);
    }
    EXPECT_EQ(number << 14, order->UniqueID.value);  // the 16384th carries sequence 0
    LogCapture log;
    order = center.CreateOrder(Request(), group);
    EXPECT_TRUE(ids.insert(order->UniqueID.value).second);  // never an id given before
    EXPECT_NE(number, order->UniqueID.GetGroup());
    EXPECT_EQ(1u, log.lines.size());
}

TEST_F(OrderGroups, IdsStayUniqueAndPositiveOnceEveryGroupNumberIsTaken) {
    std::unordered_set<std::uint32_t> ids;
    auto fresh = [&ids](CVxOrderUniqueID id) {
        // Sent to the API as a positive decimal order reference.
        return id.value >= 0x4000 && id.value <= 0x7FFFFFFFu && ids.insert(id.value).second;
    };
    CVxOrderGroup* named = center.CreateGroupByClassName("CVxOrderGroupByID");
    ASSERT_NE(nullptr, named);
    ASSERT_TRUE(fresh(center.CreateOrder(Request(), named)->UniqueID));
    CVxOrderUniqueID first = center.NewGroupOrderID();
    ASSERT_TRUE(fresh(first));
    center.NextOrderIDInGroup(first);  // a foreign group's second order
    ASSERT_TRUE(fresh(first));

    LogCapture log;
    const std::size_t stored = storage.Orders().size();
    int made = 0;
    // Well past the group numbers a run has, by new groups and by orders of their own.
    for (int n = 0; n < 300000; ++n) {
        const CVxOrderUniqueID id = center.NewGroupOrderID();
        ASSERT_TRUE(fresh(id)) << n << ": " << id.value;
        if (n % 1000 == 0) {
            const CVxStructOrder* order = center.CreateOrder(Request(), nullptr);
            ASSERT_NE(nullptr, order) << n;
            ASSERT_TRUE(fresh(order->UniqueID)) << n << ": " << order->UniqueID.value;
            ++made;
        }
    }
    EXPECT_EQ(stored + made, storage.Orders().size());  // no record overwritten
    // A named group keeps its ids to itself.
    const auto ownGroup = static_cast<std::uint32_t>(named->GetGroupID());
    for (std::uint32_t id : ids) {
        if (id >> 14 == ownGroup) {
            EXPECT_EQ(1u, id & 0x3FFF);
        }
    }
    EXPECT_EQ(nullptr, center.CreateGroupByClassName("CVxOrderGroupAll"));  // no group number left
    EXPECT_FALSE(log.lines.empty());
}

TEST_F(OrderGroups, TradesCancelsAndFinishedGroups) {
    CVxOrderGroup* alive = center.CreateGroupByClassName("CVxOrderGroupByIDAlive");
    CVxOrderGroup* all = center.CreateGroupByClassName("CVxOrderGroupAll");
    CVxStructOrder* order = center.CreateOrder(Request(), alive);
    EXPECT_EQ(1u, alive->Orders().size());  // no status yet: alive
    EXPECT_TRUE(all->Orders().empty());     // other groups meet it at its first change

    order = Return(order, CVxEnumOrderStatus::NoTrade);
    EXPECT_EQ(std::vector<std::string>({}), listener.got);  // the Post comes later
    Pump();
    EXPECT_EQ(std::vector<std::string>({"OnOrderChange@1", "OnOrderChange@2"}), listener.got);
    EXPECT_EQ(1u, all->Orders().size());

    // Only the text changes: not routed.
    listener.got.clear();
    Return(order, CVxEnumOrderStatus::NoTrade, "已报");
    Pump();
    EXPECT_TRUE(listener.got.empty());

    // A trade that leaves the status: the trade at once, the change later.
    center.OnTrade(Trade("IF2406", "T1", 2, 0, 1, 3502, Today(), "S" + std::to_string(order->UniqueID.value)));
    EXPECT_EQ(std::vector<std::string>({"OnOrderTrade@1", "OnOrderTrade@2"}), listener.got);
    Pump();
    EXPECT_EQ(4u, listener.got.size());
    EXPECT_DOUBLE_EQ(1, alive->TradedVolume().value);
    EXPECT_DOUBLE_EQ(3502, alive->TradedAmount().value);
    EXPECT_DOUBLE_EQ(3502, all->TradedAmount().value);

    // The cancellation of the last working order ends the alive group's membership.
    listener.got.clear();
    Return(order, CVxEnumOrderStatus::Canceled);
    EXPECT_TRUE(alive->Orders().empty());
    EXPECT_EQ(std::vector<std::string>({"OnOrderCanceled@1", "OnGroupAllFinished@1", "OnOrderCanceled@2",
                                        "OnGroupAllFinished@2"}),
              listener.got);
    Pump();
    EXPECT_EQ(6u, listener.got.size());

    // Finished groups say so again at each later routed change.
    listener.got.clear();
    CVxStructOrder rejected = *order;
    rejected.SubmitStatus = CVxEnumOrderSubmitStatus::CancelRejected;
    center.COrderManager::OnOrder(order, rejected, nullptr);
    EXPECT_EQ(std::vector<std::string>({"OnGroupAllFinished@2"}), listener.got);
}

TEST_F(OrderGroups, NoAgentNoNotificationsButSums) {
    center.SetAgent(nullptr);
    CVxOrderGroup* all = center.CreateGroupByClassName("CVxOrderGroupAll");
    CVxStructOrder* order = center.CreateOrder(Request(), nullptr);
    order = Return(order, CVxEnumOrderStatus::NoTrade);
    center.OnTrade(Trade("IF2406", "T1", 2, 0, 2, 3500, Today(), "S" + std::to_string(order->UniqueID.value)));
    Pump();
    EXPECT_TRUE(listener.got.empty());
    EXPECT_DOUBLE_EQ(2, all->TradedVolume().value);
    EXPECT_EQ(1u, all->Orders().size());
}

}  // namespace
}  // namespace CoreTest
