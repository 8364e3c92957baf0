// The order channel against a stand-in for the trading core's order services: what it
// sends in sequential and parallel packs, how the returns of its own orders (by TID)
// move it on or end it, confirmation, and the new order of a modification sized from
// the cancelled order.
#include <deque>

#include "OrderFixture.h"

namespace OrderTest {
namespace {

// Answers "CreateOrder" with records of its own and records "ReqOrderAction" and
// "ReqOrderActionInTurn".
class FakeCore : public Dispatcher::CDispatcherAgentWindow {
public:
    // The subscriptions are made here, so a channel started later in a test finds both services
    // answering. Their handlers capture this, so the object has to stay where it was built.
    FakeCore() : CDispatcherAgentWindow("FakeCore") {
        Subscribe(CTopic(Item("CORE_TRADING", "CreateOrder", kServiceInt)),
                  boost::function<void(CVxOrderGroup*, const CVxStructOrder&, CVxStructOrder**)>(
                      [this](CVxOrderGroup*, const CVxStructOrder& request, CVxStructOrder** out) {
                          // The request is copied into orders, and the pointer handed back refers
                          // to that stored copy, not to the caller's request.
                          CVxStructOrder& order = orders.emplace_back(request);
                          // The size already counts the new element, so the first order gets
                          // 0x4000 * 7 + 1 = 114689. Working() counts the same deque from 0x4000 *
                          // 9, which keeps the ids of both kinds apart.
                          order.UniqueID = 0x4000 * 7 + static_cast<unsigned>(orders.size());
                          // Nothing has traded yet, so the whole requested volume is still
                          // outstanding.
                          order.VolumeTotal = request.Volume.volume;
                          if (out) *out = &order;
                      }));
        // One handler body serves both services. inTurn is captured by value, so each subscription
        // remembers which of the two it answers after the loop has ended.
        for (const bool inTurn : {false, true}) {
            Subscribe(CTopic(Item("CORE_TRADING", inTurn ? "ReqOrderActionInTurn" : "ReqOrderAction", kServiceInt)),
                      boost::function<void(const CTopic&, const CVxStructOrder*, CVxEnumOrderAction)>(
                          [this, inTurn](const CTopic& topic, const CVxStructOrder* order, CVxEnumOrderAction action) {
                              // The order is stored as a copy, so a test sees it as it was when
                              // sent, whatever happens to it later.
                              sent.push_back({*order, action.code, topic.GetTID(), inTurn});
                          }));
        }
    }
    // A return of a sent order to the channel that asked for it.
    void Return(const SentRequest& request, int status, int submit = CVxEnumOrderSubmitStatus::Accepted,
                double traded = 0) {
        // A copy again, so the recorded request stays as sent. VolumeTotal is taken over
        // unchanged: a test that needs a matching remainder sets it in the request first.
        CVxStructOrder order = request.order;
        order.Action = request.action;
        order.OrderStatus = status;
        order.SubmitStatus = submit;
        order.VolumeTraded.value = traded;
        // The TID item addresses the one channel that sent the request. Everything needed from
        // request is read before Send, because the answer may push the next request onto sent
        // while callers pass a reference into that very vector. Tests check the outcome right
        // after this call, without pumping messages.
        Send(CTopic(Item("CThostApiGateway", "OnRtnOrder", 0)).AddItem(Item("TID", "", request.tid)), CVxParam(order));
    }
    // A deque, because growing at the end leaves existing elements in place: the pointers given
    // out by CreateOrder and Working() stay valid as more orders are added.
    std::deque<CVxStructOrder> orders;
    std::vector<SentRequest> sent;
};

// Drives real channels against FakeCore. Members are destroyed in reverse order, so factory goes
// before the core its channels send to.
class Channel : public ::testing::Test {
protected:
    void SetUp() override { CVxCore::Shutdown(); }
    // Messages still queued are delivered while core and factory exist, not after they are gone or
    // during the next test.
    void TearDown() override { Platform::PumpMessages(); }

    // Instrument, direction and price are fixed; tests tell the legs of a pack apart by offset and
    // volume.
    static CVxOrderAction Insert(int offset, double volume) {
        return CVxOrderAction("rb2410", CVxEnumDirection::Sell, offset, CVxTypePrice(3000), CVxTypeVolume(volume),
                              CVxEnumOrderPriceType::LimitPrice, CVxEnumHedgeFlag::Speculation);
    }
    // A working order of the stand-in, to be cancelled.
    CVxStructOrder* Working(double volume, double traded = 0) {
        CVxStructOrder& order = core.orders.emplace_back();
        order.UniqueID = 0x4000 * 9 + static_cast<unsigned>(core.orders.size());
        order.InstrumentID = "rb2410";
        order.OrderStatus = CVxEnumOrderStatus::NoTrade;
        order.Volume = CVxDescriptorVolume(CVxTypeVolume(volume));
        // The remainder still open: a volume of 5 with 2 traded leaves 3.
        order.VolumeTotal.value = volume - traded;
        order.VolumeTraded.value = traded;
        return &order;
    }
    // packAction 1 sends the actions one after another, 0 sends them all at once. The keys of
    // plans are zero-based positions in actions, so {1, plan} belongs to the second action.
    APP_STRATEGY_MakeOrderNormal* Start(std::vector<CVxOrderAction> actions, int packAction, bool* confirm = nullptr,
                                        std::map<std::size_t, COrderReplacement> plans = {}) {
        CVxOrderActionPack pack;
        pack.m_Actions = std::move(actions);
        APP_STRATEGY_MakeOrderNormal* channel = factory.CreateInstance(nullptr);
        // Plans have to be set before the start, since StartMakeOrder already sends the first
        // request.
        for (const auto& [index, plan] : plans) channel->SetReplacement(index, plan);
        // Without a flag from the caller a false one is passed, so the pack goes out without a
        // question.
        bool no = false;
        channel->StartMakeOrder("下单", pack, packAction, confirm ? confirm : &no);
        return channel;
    }
    // A finished channel leaves Instances() only once messages are pumped. Tests therefore take
    // the id beforehand and read IsFinished() before calling this; after a false result the
    // channel pointer must no longer be used.
    bool Alive(int id) {
        Platform::PumpMessages();
        return factory.Instances().count(id) == 1;
    }

    FakeCore core;
    APP_STRATEGY_MakeOrderNormal factory{true, 0};
};

TEST_F(Channel, SequentialPackSendsEachLegAfterThePreviousWasAccepted) {
    APP_STRATEGY_MakeOrderNormal* channel =
        Start({Insert(CVxEnumOffsetFlag::CloseToday, 2), Insert(CVxEnumOffsetFlag::Open, 1)}, 1);
    const int id = channel->GetID();
    ASSERT_EQ(1u, core.sent.size());
    EXPECT_EQ(id, core.sent[0].tid);
    EXPECT_EQ(CVxEnumOrderAction::Insert, core.sent[0].action);
    EXPECT_EQ(CVxEnumOffsetFlag::CloseToday, core.sent[0].order.Offset.code);
    EXPECT_EQ(CVxDescriptorPrice::DescType::Limit, core.sent[0].order.Price.kind.code);
    EXPECT_DOUBLE_EQ(2, core.sent[0].order.Volume.volume.value);

    // A return that only reports the submission moves nothing; another channel's id
    // reaches nothing.
    core.Return(core.sent[0], CVxEnumOrderStatus::NoStatus);
    // Same order and a status that would move the pack on; only the TID differs, so it alone must
    // keep this return away from the channel.
    SentRequest foreign = core.sent[0];
    foreign.tid = id + 100;
    core.Return(foreign, CVxEnumOrderStatus::NoTrade);
    EXPECT_EQ(1u, core.sent.size());
    core.Return(core.sent[0], CVxEnumOrderStatus::NoTrade);
    ASSERT_EQ(2u, core.sent.size());
    EXPECT_EQ(CVxEnumOffsetFlag::Open, core.sent[1].order.Offset.code);
    // A later return of the first leg sends nothing more.
    core.Return(core.sent[0], CVxEnumOrderStatus::AllTraded);
    EXPECT_EQ(2u, core.sent.size());
    EXPECT_FALSE(channel->IsFinished());
    core.Return(core.sent[1], CVxEnumOrderStatus::NoTrade);
    // The first answer to the last leg is enough; the channel does not wait for that leg to trade.
    EXPECT_TRUE(channel->IsFinished());
    EXPECT_FALSE(Alive(id));
}

// A local order's pack: each of its inserts carries the local order's mark to the broker,
// and whoever keeps the local order hears once that the pack is done, when its last
// request had its first answer or when a failure stops it before the rest go out.
TEST_F(Channel, APacksInsertsCarryItsMarkAndItsEndIsToldOnce) {
    for (const bool refused : {false, true}) {
        core.sent.clear();
        CVxOrderActionPack pack;
        pack.m_Actions = {Insert(CVxEnumOffsetFlag::CloseToday, 2), Insert(CVxEnumOffsetFlag::Close, 1)};
        pack.m_BusinessUnit = "VxL0123456789abcdef";
        int done = 0;
        pack.m_Finished = [&done] { ++done; };
        bool no = false;
        factory.CreateInstance(nullptr)->StartMakeOrder("发出条件单", pack, 1, &no);
        ASSERT_EQ(core.sent.size(), 1u);
        EXPECT_EQ(core.sent[0].order.BusinessUnit.View(), "VxL0123456789abcdef");
        EXPECT_EQ(done, 0) << "told done while its first insert has no answer";
        if (refused) {
            core.Return(core.sent[0], CVxEnumOrderStatus::Canceled, CVxEnumOrderSubmitStatus::InsertRejected);
            EXPECT_EQ(core.sent.size(), 1u);
        } else {
            core.Return(core.sent[0], CVxEnumOrderStatus::NoTrade);
            ASSERT_EQ(core.sent.size(), 2u);
            EXPECT_EQ(core.sent[1].order.BusinessUnit.View(), "VxL0123456789abcdef");
            EXPECT_EQ(done, 0);
            core.Return(core.sent[1], CVxEnumOrderStatus::NoTrade);
        }
        EXPECT_EQ(done, 1) << (refused ? "refused" : "answered");
        // A late return after the end: of the refused first insert in one round, of the second
        // insert in the other.
        core.Return(core.sent.back(), CVxEnumOrderStatus::AllTraded);
        EXPECT_EQ(done, 1) << "told twice";
    }
}

// The order the trader typed goes out at once (the API's flow control may refuse it, and
// the trader hears so); the legs after it, every cancel and every pack the terminal makes
// on its own wait for their turn within the API's limits.
TEST_F(Channel, OnlyTheOrderTheTraderTypedGoesOutAtOnce) {
    // Builds the pack itself because Start() offers no way to set m_bTyped.
    const auto startTyped = [&](std::vector<CVxOrderAction> actions, int packAction) {
        CVxOrderActionPack pack;
        pack.m_Actions = std::move(actions);
        pack.m_bTyped = true;
        bool no = false;
        factory.CreateInstance(nullptr)->StartMakeOrder("下单", pack, packAction, &no);
    };
    startTyped({Insert(CVxEnumOffsetFlag::CloseToday, 2), Insert(CVxEnumOffsetFlag::Open, 1)}, 1);
    ASSERT_EQ(1u, core.sent.size());
    EXPECT_FALSE(core.sent[0].inTurn);
    core.Return(core.sent[0], CVxEnumOrderStatus::NoTrade);
    ASSERT_EQ(2u, core.sent.size());
    EXPECT_TRUE(core.sent[1].inTurn);

    core.sent.clear();
    startTyped({CVxOrderAction(Working(1)), Insert(CVxEnumOffsetFlag::Open, 1)}, 1);
    ASSERT_EQ(1u, core.sent.size());
    EXPECT_EQ(CVxEnumOrderAction::Cancel, core.sent[0].action);
    // m_bTyped alone is not enough: a typed pack that begins with a cancel still waits its turn.
    EXPECT_TRUE(core.sent[0].inTurn);

    core.sent.clear();
    Start({CVxOrderAction(Working(1)), CVxOrderAction(Working(2)), Insert(CVxEnumOffsetFlag::Open, 1)}, 0);
    ASSERT_EQ(3u, core.sent.size());
    for (const SentRequest& request : core.sent) EXPECT_TRUE(request.inTurn);
}

TEST_F(Channel, ReturnsDecideWhetherTheNextRequestGoesOut) {
    // The first leg has volume 2. Cancelled with 1 traded counts as accepted, cancelled with 0 as
    // failed. In the last row the order status alone would move nothing; the submit status ends
    // the pack.
    const struct {
        const char* name;
        int status, submit;
        double traded;
        bool nextSent;
    } cases[] = {
        {"cancelled after part of it traded: accepted", CVxEnumOrderStatus::Canceled, 1, 1, true},
        {"part traded", CVxEnumOrderStatus::PartTraded, 1, 1, true},
        {"cancelled with nothing traded: failed", CVxEnumOrderStatus::Canceled, 1, 0, false},
        {"rejected by the broker", CVxEnumOrderStatus::NoStatus, CVxEnumOrderSubmitStatus::InsertRejected, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Channels of earlier rounds may still be waiting for their second leg; returns go by TID
        // and do not reach them.
        core.sent.clear();
        APP_STRATEGY_MakeOrderNormal* channel =
            Start({Insert(CVxEnumOffsetFlag::CloseToday, 2), Insert(CVxEnumOffsetFlag::Close, 1)}, 1);
        const int id = channel->GetID();
        core.Return(core.sent[0], c.status, c.submit, c.traded);
        EXPECT_EQ(c.nextSent ? 2u : 1u, core.sent.size());
        EXPECT_EQ(c.nextSent, Alive(id));
    }
}

TEST_F(Channel, CancelThenInsertWaitsForTheCancellation) {
    CVxStructOrder* a = Working(3);
    APP_STRATEGY_MakeOrderNormal* channel = Start({CVxOrderAction(a), Insert(CVxEnumOffsetFlag::Close, 3)}, 1);
    ASSERT_EQ(1u, core.sent.size());
    EXPECT_EQ(CVxEnumOrderAction::Cancel, core.sent[0].action);
    EXPECT_EQ(a->UniqueID, core.sent[0].order.UniqueID);
    // Both returns carry CancelSubmitted, so it is the order status that releases the insert:
    // NoTrade means the old order is still working, and sending now could leave both in the
    // market.
    core.Return(core.sent[0], CVxEnumOrderStatus::NoTrade, CVxEnumOrderSubmitStatus::CancelSubmitted);
    EXPECT_EQ(1u, core.sent.size());
    core.Return(core.sent[0], CVxEnumOrderStatus::Canceled, CVxEnumOrderSubmitStatus::CancelSubmitted);
    ASSERT_EQ(2u, core.sent.size());
    EXPECT_EQ(CVxEnumOrderAction::Insert, core.sent[1].action);

    // A cancel the broker refuses ends the pack: the new order never goes out.
    core.sent.clear();
    channel = Start({CVxOrderAction(Working(3)), Insert(CVxEnumOffsetFlag::Close, 3)}, 1);
    // The old order traded its full 3 before the cancel arrived, so sending the new one would
    // order another 3 on top.
    core.Return(core.sent[0], CVxEnumOrderStatus::AllTraded, CVxEnumOrderSubmitStatus::CancelRejected);
    EXPECT_EQ(1u, core.sent.size());
    EXPECT_TRUE(channel->IsFinished());
}

TEST_F(Channel, ParallelPackSendsEverythingAndEnds) {
    Dispatcher::CDispatcherAgentWindow listener("Listener");
    int started = 0;
    listener.Subscribe(CTopic(Item("GUI_Message", "StartMakeOrder", 0)), boost::function<void()>([&] { ++started; }));
    APP_STRATEGY_MakeOrderNormal* channel =
        Start({CVxOrderAction(Working(1)), CVxOrderAction(Working(2)), CVxOrderAction(Working(3))}, 0);
    const int id = channel->GetID();
    ASSERT_EQ(3u, core.sent.size());
    for (const SentRequest& request : core.sent) EXPECT_EQ(CVxEnumOrderAction::Cancel, request.action);
    // No return was given: a parallel pack is finished as soon as its requests are out.
    EXPECT_TRUE(channel->IsFinished());
    EXPECT_FALSE(Alive(id));
    // Announced once for the pack, not once for each of its three requests.
    EXPECT_EQ(1, started);
}

TEST_F(Channel, ConfirmationRefusedSendsNothingAndEnds) {
    ConfirmRecorder confirm;
    bool ask = true;
    APP_STRATEGY_MakeOrderNormal* channel = Start({Insert(CVxEnumOffsetFlag::Open, 1)}, 1, &ask);
    const int id = channel->GetID();
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ("下单", confirm.asked[0].description);
    EXPECT_TRUE(confirm.asked[0].hadFlag);
    // Sequential packs normally send their first leg within the start, so an empty list shows that
    // the question comes before any sending.
    EXPECT_TRUE(core.sent.empty());
    EXPECT_FALSE(Alive(id));

    // Accepted with "以后不再确认": sent, and the asking flag is cleared.
    confirm.answer = 1;
    confirm.tickNeverAgain = true;
    Start({Insert(CVxEnumOffsetFlag::Open, 1)}, 1, &ask);
    EXPECT_EQ(1u, core.sent.size());
    // The channel clears the caller's own flag through the pointer, so the next pack started with
    // it would not ask.
    EXPECT_FALSE(ask);
}

TEST_F(Channel, ModificationOrdersOnlyWhatIsLeftAfterTheCancel) {
    // The working order has volume 5. A new price orders 5 - 2 = 3; a new volume of 4 with 1
    // traded orders 4 - 1 = 3. With 5 - 5 = 0 or 2 - 3 = -1 nothing is left to order.
    const struct {
        const char* name;
        int mode;
        double newVolume, tradedBeforeCancel;
        double expected;  // 0: no new order
    } cases[] = {
        {"new price: the rest of the order", COrderReplacement::NewPrice, 0, 2, 3},
        {"new volume less what traded meanwhile", COrderReplacement::NewVolume, 4, 1, 3},
        {"everything traded before the cancel", COrderReplacement::NewPrice, 0, 5, 0},
        {"new volume already traded", COrderReplacement::NewVolume, 2, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core.sent.clear();
        CVxStructOrder* working = Working(5);
        COrderReplacement plan;
        plan.mode = c.mode;
        plan.newVolume = c.newVolume;
        // Nothing had traded when the plan was made, so the full traded volume of the return
        // counts as traded meanwhile.
        plan.tradedWhenBuilt = 0;
        APP_STRATEGY_MakeOrderNormal* channel =
            Start({CVxOrderAction(working), Insert(CVxEnumOffsetFlag::Open, c.mode == 1 ? 5 : c.newVolume)}, 1,
                  nullptr, {{1, plan}});
        SentRequest cancelled = core.sent[0];
        // Return() fills in only the traded volume, so the remainder is set here to agree with it,
        // such as 5 - 2 = 3.
        cancelled.order.VolumeTotal.value = 5 - c.tradedBeforeCancel;
        core.Return(cancelled, CVxEnumOrderStatus::Canceled, CVxEnumOrderSubmitStatus::CancelSubmitted,
                    c.tradedBeforeCancel);
        if (c.expected == 0) {
            EXPECT_EQ(1u, core.sent.size());
            // With nothing left to order the channel must end by itself, since no further return
            // would come to finish it.
            EXPECT_TRUE(channel->IsFinished());
        } else {
            ASSERT_EQ(2u, core.sent.size());
            EXPECT_DOUBLE_EQ(c.expected, core.sent[1].order.Volume.volume.value);
        }
    }
}

}  // namespace
}  // namespace OrderTest
