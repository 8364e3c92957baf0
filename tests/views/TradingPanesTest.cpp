// The trading panes off-screen, fed by the core's refresh topics: positions (order of new
// rows, totals row, quick close that never opens, reverse, the stop-loss scan building
// stop orders in the pane "预埋单"), working and all orders (rows, filters, cancels,
// editors), parked and conditional orders (rows, the exchange road, filters, editors),
// trades with their statistics, and the task view (rows, state filter, commands).
#include "PaneFixture.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderAll.h"
#include "views/ViewOrderParked.h"
#include "views/ViewPosition.h"
#include "views/ViewScriptInstance.h"
#include "views/ViewTrade.h"

using namespace PaneTest;

namespace {

CVxStructPosition Position(const char* id, int exchange, int direction, double volume, double price = 3500) {
    CVxStructPosition p;
    p.InstrumentID = id;
    p.ExchangeID = exchange;
    p.Direction = direction;
    p.Position = CVxTypeVolume(volume);
    p.ClosableOlder = CVxTypeVolume(volume);
    p.PositionPrice = CVxTypePrice(price);
    p.OpenPrice = CVxTypePrice(price);
    return p;
}

CVxStructOrder Order(unsigned id, int kind, int status, double remaining = 1) {
    CVxStructOrder o;
    o.UniqueID = CVxOrderUniqueID(id);
    o.InstrumentID = "rb2410";
    o.OrderKind = kind;
    o.OrderStatus = status;
    o.Action = CVxEnumOrderAction::Insert;
    o.SubmitStatus = CVxEnumOrderSubmitStatus::Accepted;
    o.VolumeTotal = CVxTypeVolume(remaining);
    o.Price = CVxDescriptorPrice(CVxTypePrice(3500));
    o.Volume = CVxDescriptorVolume(CVxTypeVolume(1));
    return o;
}

template <class List>
std::vector<std::string> Ids(List& list) {
    std::vector<std::string> ids;
    for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetRowAt(i)->InstrumentID.ToString());
    return ids;
}

template <class List>
std::vector<unsigned> Keys(List& list) {
    std::vector<unsigned> keys;
    for (int i = 0; i < list.GetCount(); ++i) keys.push_back(list.GetRowAt(i)->UniqueID.value);
    return keys;
}

template <class List>
int FormatOf(List& list, int row, const std::string& caption) {
    return list.GetColumnFormat(row, list.FindColumnByTitle(caption));
}

using TradingPanes = PaneFixture;

TEST_F(TradingPanes, PositionsOrderTotalsQuickCloseAndReverse) {
    UseAllColumns("ListCtrl持仓", CConfig::GetInstance().m_PositionColumnInfo);
    CFakeOrderService service;
    CViewPosition pane;
    Show(pane);
    CVxListCtrlPosition& list = pane.PositionList();
    const CVxStructPosition cffex = Position("IF2406", 4, CVxEnumDirection::Sell, 4);
    const CVxStructPosition dce = Position("a2409", 2, CVxEnumDirection::Buy, 2);
    const CVxStructPosition shfe = Position("zn2409", 1, CVxEnumDirection::Buy, 3);
    recorder.Refresh<CVxStructPosition>("Position", {&cffex, &dce});
    recorder.Refresh<CVxStructPosition>("Position", {&shfe});
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"zn2409", "a2409", "IF2406"}));  // by exchange first

    pane.BroadcastApplySettings(nullptr);
    struct Cell {
        const char* caption;
        bool has;
        const char* text;
    } cells[] = {{"合约", true, "合计"}, {"总多仓", true, "5"}, {"总空仓", true, "4"}, {"买卖", false, ""}};
    for (const Cell& c : cells) {
        ListCtrl::CListColumn column;
        column.title = c.caption;
        std::string text;
        EXPECT_EQ(pane.GetStatText(column, text), c.has) << c.caption;
        if (c.has) {
            EXPECT_EQ(text, c.text) << c.caption;
        }
    }
    EXPECT_EQ(list.GetItemCount(), 4);  // the totals row

    const CVxStructPosition flat = Position("a2409", 2, CVxEnumDirection::Buy, 0);
    recorder.Refresh<CVxStructPosition>("Position", {&flat});
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"zn2409", "IF2406"}));
    recorder.Refresh<CVxStructPosition>("Position", {&dce});
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"zn2409", "a2409", "IF2406"}));

    // Quick close of two positions: the long sold at the bid, the short bought at the ask,
    // whole volume, automatic offset without what it would open.
    list.SelectItem(0, 0, 0);
    list.SelectItem(2, 0, MK_CONTROL);
    CConfig::GetInstance().m_OrderPanelNeedConfirm = true;
    pane.QuickClosePosition();
    ASSERT_EQ(service.orders.size(), 2u);  // every selected position, each asked
    EXPECT_EQ(service.orders[1].action, CVxEnumUserAction::SendWithConfirm);
    EXPECT_EQ(service.orders[1].instrument, CVxTypeInstrumentID("IF2406"));
    const CFakeOrderService::Gesture& close = service.orders[0];
    EXPECT_EQ(close.instrument, CVxTypeInstrumentID("zn2409"));
    EXPECT_EQ(close.direction, CVxEnumDirection::Sell);
    EXPECT_EQ(close.offset, CVxEnumOffsetFlag::Auto);
    EXPECT_EQ(close.price.kind, CVxDescriptorPrice::DescType::Bid1);
    EXPECT_EQ(close.volume.volume.value, 3);
    EXPECT_EQ(close.action, CVxEnumUserAction::SendWithConfirm);
    EXPECT_TRUE(close.closeOnly);
    service.orders.clear();
    service.untickConfirm = true;  // "以后不再确认": the rest goes without asking
    pane.QuickClosePosition();
    ASSERT_EQ(service.orders.size(), 2u);
    EXPECT_EQ(service.orders[1].direction, CVxEnumDirection::Buy);
    EXPECT_EQ(service.orders[1].price.kind, CVxDescriptorPrice::DescType::Ask1);
    EXPECT_EQ(service.orders[1].action, CVxEnumUserAction::SendWithoutConfirm);
    service.orders.clear();
    CConfig::GetInstance().m_OrderPanelNeedConfirm = false;
    pane.QuickClosePosition();
    ASSERT_EQ(service.orders.size(), 2u);
    EXPECT_EQ(service.orders[0].action, CVxEnumUserAction::SendWithoutConfirm);

    recorder.Listen(CTopic(Item("Position", "NegPosition")));
    pane.PostNegPosition();
    ASSERT_TRUE(Testing::PumpUntil([&] { return !recorder.got.empty(); }));
    EXPECT_EQ(recorder.got.size(), 1u);
    EXPECT_EQ(recorder.got[0].param.get<CVxStructPosition>()->InstrumentID, CVxTypeInstrumentID("zn2409"));
}

TEST_F(TradingPanes, StopLossScanBuildsStopOrdersInTheParkedPane) {
    CConfig& config = CConfig::GetInstance();
    CVxStructAutoStopLoss setting;
    setting.InstrumentID = "rb";
    setting.StopLoss = 10;
    setting.StopProfit = 20;
    config.m_StopLossConfig.Set(setting);
    config.m_StopLossPriceSelector = COptionEnumPositionPriceSelector::PositionAverage;
    config.m_bStopLossToServer = false;
    CViewOrderParked parked;
    Show(parked);
    CViewPosition pane;
    Show(pane);
    pane.SetStopOrderBuilder(&parked);

    const CVxStructPosition before = Position("rb2410", 1, CVxEnumDirection::Buy, 1);
    recorder.Refresh<CVxStructPosition>("Position", {&before});  // the start-up snapshot makes no stops
    Testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(parked.List().GetCount(), 0);

    recorder.Send(Views::RefreshTopic("ALL_INITED"));
    for (double lots : {2, 3, 4}) {
        const CVxStructPosition filled = Position("rb2410", 1, CVxEnumDirection::Buy, lots);
        recorder.Refresh<CVxStructPosition>("Position", {&filled});
    }
    ASSERT_TRUE(Testing::PumpUntil([&] { return parked.List().GetCount() == 2; }));
    std::vector<std::string> rows;
    for (int i = 0; i < parked.List().GetCount(); ++i) {
        const CVxStructOrder& o = *parked.List().GetRowAt(i);
        rows.push_back(o.GetKindText() + " " + o.Direction.ToString() + " " + o.GetConditionText() + " " + o.Volume.ToString());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"条件单(本地) 　卖 当最新价≤3490时发出 4", "条件单(本地) 　卖 当买一价≥3520时发出 4"}));
    EXPECT_FALSE(parked.AllOrdersSent());

    // Another trading day: its snapshot makes no stops either (those made stay), and once
    // it is loaded the position's changes are followed again.
    recorder.Send(Views::RefreshTopic("NewTradingDay"), CVxParam(CVxTypeDateTime("20241009", "00:00:00", 0)));
    recorder.Refresh<CVxStructPosition>("Position", {&before});
    Testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(parked.List().GetCount(), 2);
    recorder.Send(Views::RefreshTopic("ALL_INITED"));
    const CVxStructPosition added = Position("rb2410", 1, CVxEnumDirection::Buy, 2, 3600);
    recorder.Refresh<CVxStructPosition>("Position", {&added});
    ASSERT_TRUE(Testing::PumpUntil([&] {
        return parked.List().GetCount() == 2 && parked.List().GetRowAt(0)->Volume.ToString() == "2";
    })) << "the stops no longer follow the position";
}

TEST_F(TradingPanes, WorkingAndAllOrders) {
    UseAllColumns("ListCtrl未成交单", CConfig::GetInstance().m_OrderColumnInfo);
    UseAllColumns("ListCtrl所有委托单", CConfig::GetInstance().m_OrderColumnInfo);
    CConfig::GetInstance().m_bModifyOrder = true;
    CFakeOrderService service;
    CViewOrderAlive alive;
    CViewOrderAll all;
    Show(alive);
    Show(all);
    alive.BroadcastApplySettings(nullptr);
    all.BroadcastApplySettings(nullptr);
    CVxStructOrder working = Order(1, CVxEnumOrderKind::Ordinary, CVxEnumOrderStatus::NoTrade);
    const CVxStructOrder traded = Order(2, CVxEnumOrderKind::Ordinary, CVxEnumOrderStatus::AllTraded, 0);
    const CVxStructOrder local = Order(3, CVxEnumOrderKind::LocalCondition, CVxEnumOrderStatus::NoTrade);
    const CVxStructOrder cancelled = Order(4, CVxEnumOrderKind::Ordinary, CVxEnumOrderStatus::Canceled);
    recorder.Refresh<CVxStructOrder>("Order", {&working, &traded, &local, &cancelled});
    EXPECT_EQ(Keys(alive.List()), (std::vector<unsigned>{3, 1}));  // newest on top
    EXPECT_EQ(Keys(all.List()), (std::vector<unsigned>{4, 2, 1}));
    EXPECT_EQ(FormatOf(all.List(), 2, "报单价格"), ListCtrl::ITEM_FORMAT_NUMERIC);
    EXPECT_EQ(FormatOf(all.List(), 1, "报单价格"), ListCtrl::ITEM_FORMAT_NONE);  // finished
    EXPECT_EQ(FormatOf(all.List(), 2, "撤单锁定"), ListCtrl::ITEM_FORMAT_CHECKBOX);

    struct Filter {
        int mode;
        std::vector<unsigned> shown;
    } filters[] = {{CViewOrderAll::kWorking, {1}}, {CViewOrderAll::kTraded, {2}}, {CViewOrderAll::kCancelledOrFailed, {4}},
                   {CViewOrderAll::kAll, {4, 2, 1}}};
    for (const Filter& f : filters) {
        all.SetFilterMode(f.mode);
        EXPECT_EQ(Keys(all.List()), f.shown) << f.mode;
    }

    // Cancels go to the order service: the selected cancellable orders by id, or every one.
    all.List().SelectItem(1, 0, 0);
    all.SendMessage(WM_COMMAND, 3502);
    EXPECT_TRUE(service.cancels.empty());  // only a finished order selected
    all.List().SelectItem(2, 0, MK_CONTROL);
    all.SendMessage(WM_COMMAND, 3502);
    ASSERT_EQ(service.cancels.size(), 1u);
    EXPECT_EQ(service.cancels[0].kind, CVxDescriptorOrderAlive::DescType::GivenIds);
    EXPECT_EQ(service.cancels[0].ids, (std::vector<CVxOrderUniqueID>{CVxOrderUniqueID(1)}));
    all.SetFilterMode(CViewOrderAll::kTraded);
    all.SendMessage(WM_COMMAND, 3503);
    ASSERT_EQ(service.cancels.size(), 2u);
    EXPECT_EQ(service.cancels[1].kind, CVxDescriptorOrderAlive::DescType::All);

    // A fill leaves the working orders and the 挂单 filter at the same refresh.
    all.SetFilterMode(CViewOrderAll::kWorking);
    working.OrderStatus = CVxEnumOrderStatus::AllTraded;
    working.VolumeTotal = CVxTypeVolume(0);
    recorder.Refresh<CVxStructOrder>("Order", {&working});
    EXPECT_EQ(Keys(alive.List()), (std::vector<unsigned>{3}));
    EXPECT_TRUE(Keys(all.List()).empty());
    all.SendMessage(WM_COMMAND, 3503);  // nothing shown: nothing cancelled
    EXPECT_EQ(service.cancels.size(), 2u);

    // Hidden cancel buttons give the list the whole pane.
    CConfig::GetInstance().m_bHideCancelButton = true;
    alive.BroadcastApplySettings(nullptr);
    RECT client{}, list{};
    alive.GetClientRect(&client);
    alive.List().GetClientRect(&list);
    EXPECT_EQ(list.right, client.right);
    EXPECT_FALSE(IsWindowVisible(alive.GetDlgItem(3502)));
}

// A start-up refresh hands the day's orders as a set of record addresses; the lists show
// them in their sequence all the same (newest on top).
TEST_F(TradingPanes, OrderListsKeepTheSequenceOfTheDay) {
    CViewOrderAlive alive;
    CViewOrderAll all;
    Show(alive);
    Show(all);
    // Later records in memory arrived earlier: address order is the reverse of the sequence.
    std::vector<CVxStructOrder> orders;
    for (unsigned i = 0; i < 12; ++i) {
        orders.push_back(Order(100 + i, CVxEnumOrderKind::Ordinary, CVxEnumOrderStatus::NoTrade));
        orders.back().OrderSeqID = 12 - i;
    }
    std::vector<const CVxStructOrder*> records;
    for (const CVxStructOrder& o : orders) records.push_back(&o);
    recorder.Refresh<CVxStructOrder>("Order", records);
    std::vector<unsigned> newestFirst;
    for (unsigned i = 0; i < 12; ++i) newestFirst.push_back(100 + i);  // sequence 12 down to 1
    EXPECT_EQ(Keys(alive.List()), newestFirst);
    EXPECT_EQ(Keys(all.List()), newestFirst);
}

// Typed digits find an order by its sequence number wherever "序列号" stands among the
// shown columns.
TEST_F(TradingPanes, OrderListsFindTypedSequenceNumbers) {
    for (const char* list : {"ListCtrl未成交单", "ListCtrl所有委托单"})
        CConfig::GetInstance().m_ListCtrlColumns[list] = {{"合约", 80}, {"报单价格", 80}, {"序列号", 80}};
    CViewOrderAlive alive;
    CViewOrderAll all;
    Show(alive);
    Show(all);
    std::vector<CVxStructOrder> orders;
    for (unsigned i = 1; i <= 12; ++i) {
        orders.push_back(Order(100 + i, CVxEnumOrderKind::Ordinary, CVxEnumOrderStatus::NoTrade));
        orders.back().OrderSeqID = i;
    }
    for (const CVxStructOrder& o : orders) recorder.Refresh<CVxStructOrder>("Order", {&o});
    for (CVxListCtrlOrder* list : {&alive.List(), static_cast<CVxListCtrlOrder*>(&all.List())}) {
        Testing::PressKey(list->m_hWnd, '1');
        Testing::PressKey(list->m_hWnd, '0');
        const std::set<int>& selected = list->GetSelectedItems();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(list->GetRowAt(*selected.begin())->OrderSeqID.value, 10u);
    }
}

TEST_F(TradingPanes, ParkedOrdersWaitForTheirRoads) {
    UseAllColumns("ListCtrl预埋单", CConfig::GetInstance().m_ParkedOrderColumnInfo);
    CFakeOrderService service;
    core->SetAllInited();  // the day is loaded: trading is ready for the rows that go out
    CViewOrderParked pane;
    Show(pane);
    EXPECT_TRUE(pane.AllOrdersSent());
    CVxStructOrder parked = Order(core->NewGroupOrderID().value, CVxEnumOrderKind::ParkedOther, 0);
    parked.ParkedStatus = CVxEnumParkedStatus::NotSent;
    CVxStructOrder condition = Order(core->NewGroupOrderID().value, CVxEnumOrderKind::LocalCondition, 0);
    condition.ParkedStatus = CVxEnumParkedStatus::NotSent;
    condition.Direction = CVxEnumDirection::Sell;
    condition.Offset = CVxEnumOffsetFlag::Close;
    condition.ConditionCompare = CVxEnumCompareType::LessEqual;
    condition.ConditionPrice = CVxTypePrice(3400, 0);
    pane.AddOrder(parked);
    pane.AddOrder(condition);
    CVxStructOrder server = Order(0, CVxEnumOrderKind::ServerCondition, 0);
    pane.AddOrder(server);
    EXPECT_EQ(pane.List().GetCount(), 2);  // the server order is the core's
    bool created = false;
    for (const auto& [id, order] : core->Orders()) created = created || order.OrderKind == CVxEnumOrderKind::ServerCondition;
    EXPECT_TRUE(created);
    EXPECT_FALSE(pane.AllOrdersSent());
    CViewOrderParked::CVxListCtrlParkedOrder& list = pane.List();
    EXPECT_EQ(FormatOf(list, 1, "触发条件"), ListCtrl::ITEM_FORMAT_NUMERIC);
    EXPECT_EQ(FormatOf(list, 0, "触发条件"), ListCtrl::ITEM_FORMAT_NONE);
    EXPECT_EQ(FormatOf(list, 0, "报单手数"), ListCtrl::ITEM_FORMAT_NUMERIC);

    pane.SetFilter(CParkedOrderBook::kFilterCondition);
    EXPECT_EQ(Keys(list), (std::vector<unsigned>{condition.UniqueID.value}));
    pane.SetFilter(CParkedOrderBook::kFilterAll);

    // Continuous trading on SHFE sends the parked order of kind 2.
    CTopic status(Item("CORE_MSG", "OnExchangeStatus", 1));
    status.AddItem(Item("ExchangeID", "", CVxEnumExchangeType::SHFE));
    recorder.Post(status, CVxParam(CVxEnumInstrumentStatus(CVxEnumInstrumentStatus::Continuous)));
    ASSERT_TRUE(Testing::PumpUntil([&] { return !service.packs.empty(); }));
    EXPECT_EQ(service.packs[0].description, "发出条件单");
    EXPECT_EQ(list.GetRowAt(0)->GetParkedStateText(), "已发送");
    EXPECT_EQ(FormatOf(list, 0, "报单手数"), ListCtrl::ITEM_FORMAT_NONE);

    // 立即发出 is enabled on a waiting row only, and off again after sending.
    list.SelectItem(1, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(pane.GetDlgItem(3503)));
    pane.SendMessage(WM_COMMAND, 3503);
    EXPECT_EQ(service.packs.size(), 2u);
    EXPECT_FALSE(IsWindowEnabled(pane.GetDlgItem(3503)));
    EXPECT_TRUE(pane.AllOrdersSent());
    pane.SendMessage(WM_COMMAND, 3504);  // 清空已发送
    // The local rows are gone; the server order stays as the core's record (refused here,
    // where there is no trading API).
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetRowAt(0)->OrderKind, CVxEnumOrderKind::ServerCondition);
}

// Another trading day empties the day's lists; they fill again with the new day's records,
// whose numbers may repeat the old day's. The local orders stay.
TEST_F(TradingPanes, ANewTradingDayEmptiesTheDaysListsAndKeepsLocalOrders) {
    CViewTrade trades;
    CViewOrderAll all;
    CViewOrderAlive alive;
    CViewPosition positions;
    CViewOrderParked parked;
    Show(trades);
    Show(all);
    Show(alive);
    Show(positions);
    Show(parked);
    CVxStructTrade trade;
    trade.InstrumentID = "rb2410";
    trade.TradeID = "1";
    trade.Volume = CVxTypeVolume(2);
    const CVxStructOrder working = Order(0x4001, CVxEnumOrderKind::Ordinary, CVxEnumOrderStatus::NoTrade);
    const CVxStructPosition held = Position("rb2410", 1, CVxEnumDirection::Buy, 2);
    recorder.Refresh<CVxStructTrade>("Trade", {&trade});
    recorder.Refresh<CVxStructOrder>("Order", {&working});
    recorder.Refresh<CVxStructPosition>("Position", {&held});
    CVxStructOrder local = Order(core->NewGroupOrderID().value, CVxEnumOrderKind::LocalCondition, 0);
    local.ParkedStatus = CVxEnumParkedStatus::NotSent;
    parked.AddOrder(local);
    ASSERT_EQ(trades.TradeList().GetCount(), 1);
    ASSERT_EQ(all.List().GetCount(), 1);
    ASSERT_EQ(alive.List().GetCount(), 1);
    ASSERT_EQ(positions.PositionList().GetCount(), 1);

    recorder.Send(Views::RefreshTopic("NewTradingDay"), CVxParam(CVxTypeDateTime("20240604", "00:00:00", 0)));
    EXPECT_EQ(trades.TradeList().GetCount(), 0);
    EXPECT_EQ(trades.StatList().GetCount(), 0);
    EXPECT_EQ(all.List().GetCount(), 0);
    EXPECT_EQ(alive.List().GetCount(), 0);
    EXPECT_EQ(positions.PositionList().GetCount(), 0);
    EXPECT_EQ(parked.List().GetCount(), 1);

    CVxStructTrade next = trade;  // the new day's first trade, numbered 1 again
    next.Volume = CVxTypeVolume(1);
    recorder.Refresh<CVxStructTrade>("Trade", {&next});
    ASSERT_EQ(trades.TradeList().GetCount(), 1);
    EXPECT_EQ(trades.TradeList().GetRowAt(0)->Volume.value, 1);
}

TEST_F(TradingPanes, TradesAndTheirStatistics) {
    UseAllColumns("ListCtrl成交记录", CConfig::GetInstance().m_TradeColumnInfo);
    CViewTrade pane;
    Show(pane);
    auto trade = [](const char* id, double price, double volume, double commission) {
        CVxStructTrade t;
        t.InstrumentID = "rb2410";
        t.TradeID = id;
        t.Price = CVxTypePrice(price, 0);
        t.Volume = CVxTypeVolume(volume);
        t.Commission = CVxTypeMoney(commission);
        return t;
    };
    const CVxStructTrade first = trade("1", 3500, 2, 6), second = trade("2", 3510, 3, 9);
    recorder.Refresh<CVxStructTrade>("Trade", {&first});
    recorder.Refresh<CVxStructTrade>("Trade", {&second});
    recorder.Refresh<CVxStructTrade>("Trade", {&second});  // delivered again: nothing changes
    ASSERT_EQ(pane.TradeList().GetCount(), 2);
    ASSERT_EQ(pane.StatList().GetCount(), 1);
    const CVxStructTrade& sum = *pane.StatList().GetRowAt(0);
    EXPECT_EQ(sum.Price.ToString(), "3506.000");
    EXPECT_EQ(sum.Volume.value, 5);
    EXPECT_DOUBLE_EQ(sum.Commission.value, 15);

    EXPECT_TRUE(pane.TradeList().IsWindowVisible());
    pane.SendMessage(WM_COMMAND, 4104);
    EXPECT_TRUE(pane.StatList().IsWindowVisible());
    EXPECT_FALSE(pane.TradeList().IsWindowVisible());
}

}  // namespace

// The task view: a task's row is replaced under its key, the state buttons filter the
// rows, 取消 sends -6 to the selected tasks and 全消 to the tasks shown, and a double
// click sends -8 to the task under the mouse.
TEST_F(TradingPanes, TheTaskViewFiltersByStateAndCommandsTheTasks) {
    CViewScriptInstance view("任务");
    Show(view);
    auto replace = [&](long id, int state, const std::string& name) {
        recorder.Post(CTopic(Item("GUI_TASK", "Replace")),
                      CVxParam(boost::make_tuple(std::string("APP_STRATEGY"), std::string("MakeOrderNormal"), name, id,
                                                 CVxEnumTaskStatus(state), std::string("rb2410 分批买入"))));
        Testing::Pump();
    };
    auto names = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < view.GetList().GetCount(); ++i) shown.push_back(view.GetList().GetRowAt(i)->Name);
        return shown;
    };
    // The tasks that got a command, in order.
    auto commanded = [&](int command) {
        std::vector<int> ids;
        for (const Got& g : recorder.got)
            if (g.topic.items().count(Item("APP_STRATEGY", "MakeOrderNormal", command))) ids.push_back(g.topic.GetTID());
        return ids;
    };
    recorder.Listen(CTopic(Item("APP_STRATEGY", "MakeOrderNormal", -6)));
    recorder.Listen(CTopic(Item("APP_STRATEGY", "MakeOrderNormal", -8)));

    replace(11, CVxEnumTaskStatus::Running, "一");
    replace(12, CVxEnumTaskStatus::Paused, "二");
    replace(13, CVxEnumTaskStatus::Finished, "三");
    replace(12, CVxEnumTaskStatus::Running, "二");  // the same task, now running again
    ASSERT_EQ(view.GetList().GetCount(), 3);
    EXPECT_EQ(view.GetList().GetItemText(view.GetList().GetItems().Find(CInstance::Key("APP_STRATEGY", "MakeOrderNormal", 12)), 1),
              "运行中");

    const struct {
        int button;
        std::vector<std::string> shown;
    } filters[] = {{1291, {"一", "二"}}, {1292, {}}, {1293, {"三"}}, {1290, {"一", "二", "三"}}};
    for (const auto& f : filters) {
        Testing::ClickCenter(view.GetDlgItem(f.button));
        std::vector<std::string> shown = names();
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> expected = f.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << f.button;
    }

    Testing::ClickCenter(view.GetDlgItem(1291));  // 运行中
    Testing::ClickCenter(view.GetDlgItem(3503));  // 全消: the running ones only
    Testing::Pump();
    std::vector<int> cancelled = commanded(-6);
    std::sort(cancelled.begin(), cancelled.end());
    EXPECT_EQ(cancelled, (std::vector<int>{11, 12}));

    recorder.got.clear();
    Testing::ClickCenter(view.GetDlgItem(1290));
    const int finished = view.GetList().GetItems().Find(CInstance::Key("APP_STRATEGY", "MakeOrderNormal", 13));
    ASSERT_GE(finished, 0);
    view.GetList().SelectItem(finished, 0, 0);
    Testing::ClickCenter(view.GetDlgItem(3502));  // 取消: the selected one
    Testing::Pump();
    EXPECT_EQ(commanded(-6), std::vector<int>{13});

    RECT cell{};
    view.GetList().GetCellRect(finished, 0, cell);
    Testing::SendMouse(view.GetList().m_hWnd, WM_LBUTTONDOWN, cell.left + 5, (cell.top + cell.bottom) / 2, MK_LBUTTON);
    Testing::SendMouse(view.GetList().m_hWnd, WM_LBUTTONUP, cell.left + 5, (cell.top + cell.bottom) / 2);
    Testing::SendMouse(view.GetList().m_hWnd, WM_LBUTTONDBLCLK, cell.left + 5, (cell.top + cell.bottom) / 2, MK_LBUTTON);
    Testing::SendMouse(view.GetList().m_hWnd, WM_LBUTTONUP, cell.left + 5, (cell.top + cell.bottom) / 2);
    Testing::Pump();
    Testing::Pump();
    EXPECT_EQ(commanded(-8), std::vector<int>{13});
}
