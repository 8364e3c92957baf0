// The order service on a real trading core: panel orders and their refusal box, quote
// and position clicks, the confirmation's "以后不再确认", the spread check, cancels and
// modifications from the order lists, the reverse, and the keyboard fast keys.
#include "OrderFixture.h"
#include "listctrl/ListGestures.h"
#include "orderentry/ServiceUserOrderAction.h"

namespace OrderTest {
namespace {

// A shell whose answers the test sets.
struct FakeShell : OrderEntry::IOrderEntryShell {
    // ctrl and alt are read back through the shell, while OnFastKey also takes modifier flags of
    // its own. A test that presses Alt therefore sets both, as the fast-key table below does.
    // inTrading starts true so that keys count as pressed inside the trading windows unless a test
    // says otherwise.
    bool ctrl = false, alt = false, inTrading = true, inQuotes = false;
    OrderEntry::FocusedEdit edit;
    std::vector<CVxStructOrder> selected;
    // Each shell action that changes the screen leaves one line here, its kind and then its
    // argument, such as "tab 自选". An empty list therefore proves that no tab, pane or list edit
    // was asked for.
    std::vector<std::string> calls;

    bool IsCtrlDown() const override { return ctrl; }
    bool IsAltDown() const override { return alt; }
    OrderEntry::FocusedEdit DescribeFocus(Platform::HWND) const override { return edit; }
    bool IsInTradingWindows(Platform::HWND) const override { return inTrading; }
    bool IsInQuoteTable(Platform::HWND) const override { return inQuotes; }
    // One vector steers both results: rows is overwritten even when nothing is selected, so the
    // caller's old contents never survive, and the area follows from whether the vector is empty.
    // Selected orders count as lying in the working list.
    OrderEntry::OrderListArea GetSelectedOrders(Platform::HWND, std::vector<CVxStructOrder>& rows) const override {
        rows = selected;
        return selected.empty() ? OrderEntry::OrderListArea::None : OrderEntry::OrderListArea::Working;
    }
    void StartOrderListEdit(OrderEntry::OrderListArea, const std::string& column) override {
        calls.push_back("edit " + column);
    }
    bool SelectCustomGroupTab(const std::string& name) override {
        calls.push_back("tab " + name);
        return true;
    }
    void ActivatePane(const std::string& name) override { calls.push_back("pane " + name); }
    // The middle panel is the one the focus test expects. It shares its second value with the
    // first panel and its flag with the third, so choosing it takes both properties; a choice by
    // one alone could land on a neighbour.
    std::vector<OrderEntry::OrderPanelWindow> OrderPanels() const override {
        return {{11, 1, "标准下单板", false}, {12, 1, "横条下单板", true}, {13, 5, "竖条下单板", true}};
    }
    Platform::HWND MainFrameWindow() const override { return 1; }
    Platform::HWND FocusedPaneWindow() const override { return 0; }
};

// Every test starts from the same trading state with a fresh service, shell and recorder. Input
// goes in as bus messages or direct calls, and results are read from four places: the recorder's
// sent requests, its boxes, its heard messages, and the questions a ConfirmRecorder collects.
class Service : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Three lots bought today join two older ones, giving the long of 5 that the closing tests
        // rely on. The split matters because rb2410 closes today's lots with 平今 and older ones
        // with 平仓, so an order of 4 becomes 3 and 1.
        TradedToday(0x4001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, 3, 3000);
        // The shell is in place before the service is built, so the service finds it from its
        // first call on.
        OrderEntry::SetShell(&shell);
        recorder = std::make_unique<Recorder>();
        recorder->Listen("GUI_ORDERPANEL", "FillOrder", 1);
        service = std::make_unique<ServiceUserOrderAction>();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the service and the recorder go while the core
        // they work with still stands, and CoreFixture dismantles that last.
        service.reset();
        recorder.reset();
        CoreFixture::TearDown();
    }
    // Publishes a list gesture as the lists do and runs it.
    template <class T>
    void Gesture(const char* gesture, const T& row, const std::string& column) {
        // The window name is the same for every kind of row. What tells a quote click from a
        // position or an order click is T, which is part of the topic, so a row passed as the
        // wrong type would reach a different handler or none.
        Dispatcher::CDispatcherAgentWindow list("ListCtrl持仓");
        list.Post(ListGesture::Topic<T>(gesture).AddItem(Item("ColName", column)), CVxParam(row));
        // The gesture is posted, not sent, so it has to be pumped through before the caller can
        // check anything. Callers therefore assert directly after Gesture returns.
        Pump();
    }
    // The fills the panels received: (direction, offset, price kind, price, volume).
    struct Fill {
        std::string instrument;
        int direction, offset, priceKind;
        double price, volume;
        // The kind says how to read the number beside it. With Preset the panel supplies its own
        // volume, so tests check the kind and leave the number alone; the same holds for priceKind
        // with quote-based prices such as Bid1.
        int volumeKind;
    };
    std::vector<Fill> Fills() const {
        std::vector<Fill> fills;
        using Tuple = boost::tuple<CVxTypeInstrumentID, CVxEnumDirection, CVxEnumOffsetFlag, CVxDescriptorPrice,
                                   CVxDescriptorVolume, CVxEnumHedgeFlag>;
        for (const auto& heard : recorder->heard) {
            // get yields null unless the parameter holds exactly this tuple type, so other
            // messages are passed over. The element types have to match the sender's one for one:
            // a changed type there shows up here as missing fills, not as a compile error.
            if (const Tuple* t = heard.param.get<Tuple>()) {
                fills.push_back({t->get<0>().ToString(), t->get<1>().code, t->get<2>().code, t->get<3>().kind.code,
                                 t->get<3>().price.value, t->get<4>().volume.value, t->get<4>().kind.code});
            }
        }
        return fills;
    }
    std::vector<std::string> SentSummary() const {
        std::vector<std::string> texts;
        for (const SentRequest& request : recorder->sent) {
            texts.push_back(std::string(request.action == 2 ? "撤单 " : "下单 ") +
                            request.order.Direction.ToString() + request.order.Offset.ToString() +
                            request.order.Volume.volume.ToString());
        }
        return texts;
    }

    // Declared before the service, and so destroyed after it, since the service works through this
    // object by the pointer given to SetShell.
    FakeShell shell;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<ServiceUserOrderAction> service;
};

TEST_F(Service, PanelOrderConfirmsSendsOrShowsTheRefusal) {
    ConfirmRecorder confirm;
    Dispatcher::CDispatcherAgentWindow panel("标准下单板");
    // All these orders are sells, so with Auto they close the long position first. The offset is a
    // parameter for the one case that asks for 平今 explicitly.
    auto send = [&](const char* id, double lots, int offset = CVxEnumOffsetFlag::Auto) {
        const CVxTypeInstrumentID instrument(id);
        const CVxDescriptorPrice price = Limit(3000);
        const CVxDescriptorVolume volume = Lots(lots);
        // The tuple carries references to the three locals above, not copies. They stay alive
        // until Pump has returned, so nothing may keep the message beyond this lambda.
        panel.Send(CTopic(Item("APP_ORDERACTION", "MakeOrderByPanel", kServiceInt)),
                   CVxParam(boost::tuple<const CVxTypeInstrumentID&, CVxEnumDirection, CVxEnumOffsetFlag,
                                         const CVxDescriptorPrice&, const CVxDescriptorVolume&, CVxEnumHedgeFlag>(
                       instrument, CVxEnumDirection::Sell, offset, price, volume, '1')));
        Pump();
    };
    send("xx9999", 1);
    EXPECT_EQ((std::vector<std::string>{"错误:您输入的合约代码有误!"}), recorder->boxes);
    // The instrument is checked before the trader is asked, so an unknown code costs one error box
    // and no question.
    EXPECT_TRUE(confirm.asked.empty());

    send("rb2410", 4);
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ("下单: 价格 3000.00, 自动 卖 rb2410 4手", confirm.asked[0].description);
    // Auto is resolved before the question is shown: of the 4 lots, 3 use up today's part and the
    // remaining 1 comes from the older part. The description still says 自动, while the pack already
    // holds the real legs.
    EXPECT_EQ("平今3手,平仓1手", Summary(confirm.asked[0].pack));
    EXPECT_TRUE(recorder->sent.empty());  // refused

    // A 平今 on DCE goes out as the 平仓 the exchange takes it for, and the question says so.
    send("m2409", 1, CVxEnumOffsetFlag::CloseToday);
    ASSERT_EQ(2u, confirm.asked.size());
    EXPECT_EQ("下单: 价格 3000.00, 平仓 卖 m2409 1手", confirm.asked[1].description);
    EXPECT_EQ("平仓1手", Summary(confirm.asked[1].pack));

    // Confirmed: the legs go out one after the other, the first at once.
    confirm.answer = 1;
    send("rb2410", 4);
    // The pack is 平今3 and 平仓1, yet one request is out. No return for the first leg arrives in this
    // test, so the second leg is still waiting. The earlier questions were refused and add nothing
    // to the list.
    EXPECT_EQ((std::vector<std::string>{"下单 　卖平今3"}), SentSummary());
    // Confirming an order does not switch the question off. That takes the never-again tick, which
    // is not set here.
    EXPECT_TRUE(Config().m_OrderPanelNeedConfirm);
}

// From a lost trading front until the next login nothing is confirmed or sent: the trader
// is told at once that the connection is down and the order (or cancel) was not sent, or,
// once logged in again, that the new day's statement waits for confirmation.
TEST_F(Service, WhileTheTradingFrontIsDownOrdersAndCancelsAreRefusedAtOnce) {
    ConfirmRecorder confirm;
    // With every question answered yes, anything that got as far as the confirmation would also be
    // sent. The empty lists checked below therefore mean that the refusal came earlier, not that
    // the trader declined.
    confirm.answer = 1;
    const CVxStructOrder working = *Return(0xD001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                                           CVxEnumOrderStatus::NoTrade, 1, 2990);
    Dispatcher::CDispatcherAgentWindow gui("TestGui");
    auto connection = [&](const char* event) {
        gui.Post(CTopic(Item("GUI_Message", event)));
        Pump();
    };
    auto order = [&] {
        service->MakeOrderByPanel("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, Limit(3000), Lots(1), '1');
        Pump();
    };
    auto cancel = [&] {
        CVxDescriptorOrderAlive one;
        one.kind = CVxDescriptorOrderAlive::DescType::GivenIds;
        // The cancel names a working order that the core knows, so a refusal can come from the
        // connection state and not from an unknown order.
        one.ids = {working.UniqueID};
        service->CancelOrderByDescriptor(one);
        Pump();
    };
    connection("FrontDisconnected");
    order();
    cancel();
    connection("FrontConnected");  // connected again, not yet logged in
    order();
    gui.Post(CTopic(Item("GUI_DialogSettlementInfo", "Show")));  // logged in: the new day's statement
    Pump();
    order();
    cancel();
    EXPECT_TRUE(confirm.asked.empty());
    EXPECT_TRUE(recorder->sent.empty());
    // Five attempts, five boxes, in order. Order and cancel while disconnected, then the order
    // after FrontConnected, all report the connection, because a connected front without a login
    // is still no use. Once the statement is shown the reason changes to the confirmation it waits
    // for. Orders and cancels have their own wording.
    EXPECT_EQ((std::vector<std::string>{"错误:交易服务器连接中断, 报单未发出", "错误:交易服务器连接中断, 撤单未发出",
                                        "错误:交易服务器连接中断, 报单未发出",
                                        "错误:结算单等待确认, 报单未发出: 请先确认结算单",
                                        "错误:结算单等待确认, 撤单未发出: 请先确认结算单"}),
              recorder->boxes);

    // The login event lifts the block. The one question and the one request also show that the
    // refused orders were dropped and not queued: had they been kept, more than 开仓1 would go out
    // now.
    connection("TradeLoginSuccess");
    order();
    EXPECT_EQ(1u, confirm.asked.size());
    EXPECT_EQ((std::vector<std::string>{"下单 买　开仓1"}), SentSummary());
}

TEST_F(Service, QuoteClicksChooseSidePriceAndVolume) {
    CVxStructQuote quote = *core->GetQuote("rb2410");
    // Low enough for the clicked ask volume to run into it, so the case with clickedVolume expects
    // 20 and not the volume shown in the quote.
    core->FindInstrument("rb2410")->MaxLimitOrderVolume.value = 20;
    Config().m_MousePriceAdjust = 1;
    Config().m_QuoteAlwaysOpen = false;
    Config().m_MouseQuoteSingleAction = CVxEnumUserAction::FillStay;
    // Directions are 1 for buy and 2 for sell. With select 1 a click on the bid side buys and one
    // on the ask side sells; 0 swaps them, and Ctrl swaps once more. For 买价 with select 0 that
    // gives 2, and with Ctrl 1 again. A side's price and volume columns choose the same direction.
    const struct {
        const char* name;
        const char* column;
        int select;
        bool ctrl, clickedVolume;
        int direction, priceKind;
        double volume;  // 0: the preset volume
    } cases[] = {
        {"bid buys", "买价", 1, false, false, 1, CVxDescriptorPrice::DescType::Bid1, 0},
        {"bid sells when reversed", "买价", 0, false, false, 2, CVxDescriptorPrice::DescType::Bid1, 0},
        {"Ctrl flips again", "买价", 0, true, false, 1, CVxDescriptorPrice::DescType::Bid1, 0},
        {"ask sells", "卖量", 1, false, false, 2, CVxDescriptorPrice::DescType::Ask1, 0},
        {"clicked ask volume, capped by the largest order", "卖量", 0, false, true, 1,
         CVxDescriptorPrice::DescType::Ask1, 20},
        {"upper limit sells at it", "涨停价", 1, false, false, 2, CVxDescriptorPrice::DescType::Limit, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one fill, so the messages of the case before must be gone.
        recorder->heard.clear();
        Config().m_MouseQuoteActionDirectionSelect = c.select;
        Config().m_AllowCtrlChangeDirection = true;
        Config().m_QuoteUseClickedVolume = c.clickedVolume;
        shell.ctrl = c.ctrl;
        Gesture(ListGesture::kLeftClicked, quote, c.column);
        const std::vector<Fill> fills = Fills();
        ASSERT_EQ(1u, fills.size());
        EXPECT_EQ("rb2410", fills[0].instrument);
        EXPECT_EQ(c.direction, fills[0].direction);
        EXPECT_EQ(CVxEnumOffsetFlag::Auto, fills[0].offset);
        EXPECT_EQ(c.priceKind, fills[0].priceKind);
        if (c.volume > 0) {
            EXPECT_DOUBLE_EQ(c.volume, fills[0].volume);
        } else {
            // Without a clicked volume the fill carries no number of its own, just the wish for
            // the preset one, which leaves the panel to apply its setting.
            EXPECT_EQ(CVxDescriptorVolume::DescType::Preset, fills[0].volumeKind);
        }
        // A click on 涨停价 has a fixed number to hand over, so the price is checked here. The Bid1
        // and Ask1 cases name a quote side instead, and there the kind alone is compared.
        if (c.priceKind == CVxDescriptorPrice::DescType::Limit) {
            EXPECT_NEAR(3300, fills[0].price, 1e-9);
        }
    }
    // A limit price never sends by itself; a column without a meaning does nothing.
    ConfirmRecorder confirm;
    // The same column filled the panel under FillStay in the table above. Clearing first makes the
    // empty Fills below speak for the two clicks that follow and not for that earlier fill.
    recorder->heard.clear();
    Config().m_MouseQuoteSingleAction = CVxEnumUserAction::SendWithConfirm;
    Gesture(ListGesture::kLeftClicked, quote, "涨停价");
    Gesture(ListGesture::kLeftClicked, quote, "最新价");
    EXPECT_TRUE(confirm.asked.empty());
    EXPECT_TRUE(Fills().empty());
}

TEST_F(Service, NeverAgainTurnsTheGestureIntoASendWithoutConfirmation) {
    ConfirmRecorder confirm;
    confirm.answer = 1;
    // The tick is written back to the setting of the gesture that raised the question, here the
    // single click on quotes: it moves from SendWithConfirm to SendWithoutConfirm. An order from
    // the panel has its own setting.
    confirm.tickNeverAgain = true;
    Config().m_MouseQuoteSingleAction = CVxEnumUserAction::SendWithConfirm;
    Config().m_MouseQuoteActionDirectionSelect = 1;
    Config().m_QuoteUseClickedVolume = false;
    const CVxStructQuote quote = *core->GetQuote("rb2410");
    Gesture(ListGesture::kLeftClicked, quote, "卖价");  // sell at the ask: closes
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ(CVxEnumUserAction::SendWithoutConfirm, Config().m_MouseQuoteSingleAction.code);
    Gesture(ListGesture::kLeftClicked, quote, "卖价");
    EXPECT_EQ(1u, confirm.asked.size());
    // One request for each click: the first after the question, the second without one. The count
    // of questions stays at 1 in between.
    EXPECT_EQ(2u, recorder->sent.size());

    // The spread check: a buy at the ask without confirmation still asks while the
    // spread is wider than the limit (3 ticks of 1).
    Config().m_PriceBidAskRangeLimit = 3;
    CVxStructQuote wide = Quote("rb2410", 3000, 4);
    core->OnQuote(wide);
    // A spread of 4 is above the limit of 3, and a buy at the ask pays all of it. A sell at the
    // ask does not cross the spread, so the next check expects no objection to the same quote.
    EXPECT_TRUE(service->IsSpreadTooWide(Kind(CVxDescriptorPrice::DescType::Ask1), "rb2410", CVxEnumDirection::Buy));
    EXPECT_FALSE(service->IsSpreadTooWide(Kind(CVxDescriptorPrice::DescType::Ask1), "rb2410", CVxEnumDirection::Sell));
    core->OnQuote(Quote("rb2410", 3000, 3));
    // A spread equal to the limit still passes; the check objects from the first tick beyond it.
    EXPECT_FALSE(service->IsSpreadTooWide(Kind(CVxDescriptorPrice::DescType::Ask1), "rb2410", CVxEnumDirection::Buy));
}

TEST_F(Service, PositionClicksCloseAndReverse) {
    ConfirmRecorder confirm;
    Config().m_MousePositionSingleAction = CVxEnumUserAction::SendWithConfirm;
    Config().m_MousePriceAdjust = 0;
    const CVxStructPosition long5 = *core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1));
    // Everything below counts on 5 lots, 3 of today and 2 older. The assertion stops the test here
    // if the fixture's position changes, before the expected packs fail for a less obvious reason.
    ASSERT_DOUBLE_EQ(5, long5.Position.value);
    // With choice 0 the clicked column decides the volume: 今仓 gives 3, 总持仓 gives 5, split into 3
    // and 2. A column of the other side has no volume in a long row, so it falls back to the whole
    // position. With choice 1 the column no longer matters and the default of 1 lot is taken.
    const struct {
        const char* column;
        int choice;
        const char* expected;
    } cases[] = {
        {"今仓", 0, "平今3手"},
        {"总持仓", 0, "平今3手,平仓2手"},
        {"今空仓", 0, "平今3手,平仓2手"},  // the wrong side: the whole position
        {"今仓", 1, "平今1手"},             // the default volume
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        confirm.asked.clear();
        Config().m_DefualtCloseVolumeSelect = c.choice;
        Gesture(ListGesture::kLeftClicked, long5, c.column);
        ASSERT_EQ(1u, confirm.asked.size());
        EXPECT_EQ(c.expected, Summary(confirm.asked[0].pack));
    }

    // The reverse closes everything at the market and opens as much on the other side.
    confirm.asked.clear();
    // The reverse comes from the position view as a command and not as a list gesture, so it is
    // posted under its own topic with the whole position as its parameter.
    Dispatcher::CDispatcherAgentWindow view("持仓");
    view.Post(CTopic(Item("Position", "NegPosition")), CVxParam(long5));
    Pump();
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ("平今3手,平仓2手,开仓5手", Summary(confirm.asked[0].pack));
    EXPECT_EQ("市价反手: rb2410 买->卖 5手", confirm.asked[0].description);
    // The opening leg stands last, so nothing is opened before the closes have had their turn. It
    // sells like the closes do, since closing a long and opening a short are both sells.
    EXPECT_EQ(CVxEnumDirection::Sell, confirm.asked[0].pack.m_Actions.back().Direction.code);
    EXPECT_EQ(CVxEnumOrderPriceType::AnyPrice, confirm.asked[0].pack.m_Actions.back().PriceType.code);
    // The last table case left this at 1, under which a click closes a single lot. The reverse
    // still took all 5, so it must not go by the setting, and the trader's choice has to be the
    // same afterwards or later clicks would close more than asked.
    EXPECT_EQ(1, Config().m_DefualtCloseVolumeSelect);  // restored

    // Nothing to close: nothing is opened, the box says why.
    CVxStructPosition none = long5;
    // A copy of the long row turned into a short that the account does not hold. The close finds
    // nothing, and the opening leg must then be dropped too; otherwise the reverse would build a
    // new position out of nothing.
    none.Direction = CVxEnumDirection::Sell;
    view.Post(CTopic(Item("Position", "NegPosition")), CVxParam(none));
    Pump();
    // Still the one question from the successful reverse above.
    EXPECT_EQ(1u, confirm.asked.size());
    EXPECT_EQ((std::vector<std::string>{"错误:没有可平的持仓!"}), recorder->boxes);
}

// The exchange takes no more lots in one order than the instrument's largest limit or
// market order. What the terminal makes on its own (一键清仓, 快捷平仓, the reverse, a stop
// or a parked row going out) goes in pieces of the largest and the rest; what the trader
// types above the largest is refused before anything is sent, naming the largest.
TEST_F(Service, OrdersTheTerminalMakesGoInPiecesTheExchangeTakesAndATypedOneAboveTheLargestIsRefused) {
    // A reference into the core, so the two limits set below are the ones the service reads. They
    // differ, 2 for limit and 1 for market orders, so the expected packs show which of them was
    // applied.
    CVxStructInstrument& rb = *core->FindInstrument("rb2410");
    rb.MaxLimitOrderVolume.value = 2;
    rb.MaxMarketOrderVolume.value = 1;
    Config().m_SimMarketPrice = false;
    Config().m_DefualtCloseVolumeSelect = 0;
    const CVxDescriptorPrice limit = Kind(CVxDescriptorPrice::DescType::Opposite);
    const CVxDescriptorPrice market = Kind(CVxDescriptorPrice::DescType::Market);
    // Each leg is cut separately. Closing 5 at a limit price cuts today's 3 into 2 and 1 and
    // leaves the older 2 whole; the odd lot of today is not joined with an older one, as the two
    // need different offsets. An open of 5 becomes 2, 2 and 1. A typed volume is compared with the
    // limit as a whole: 3 is refused, 2 passes.
    const struct {
        const char* name;
        bool typed, closeOnly;
        const CVxDescriptorPrice& price;
        CVxEnumOffsetFlag offset;
        double lots;
        const char* expected;  // the pack, or the refusal
    } cases[] = {
        {"closing all at a limit price", false, true, limit, CVxEnumOffsetFlag::Auto, 5, "平今2手,平今1手,平仓2手"},
        {"closing all at the market", false, true, market, CVxEnumOffsetFlag::Auto, 5,
         "平今1手,平今1手,平今1手,平仓1手,平仓1手"},
        {"a parked open of a given offset", false, false, limit, CVxEnumOffsetFlag::Open, 5, "开仓2手,开仓2手,开仓1手"},
        {"typed above the largest limit order", true, false, limit, CVxEnumOffsetFlag::Open, 3,
         "下单手数超过交易所限价单最大下单量2手!"},
        {"typed above the largest market order", true, false, market, CVxEnumOffsetFlag::Auto, 2,
         "下单手数超过交易所市价单最大下单量1手!"},
        {"typed at the largest", true, false, limit, CVxEnumOffsetFlag::Open, 2, "开仓2手"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVxOrderActionPack pack;
        // This flag makes the difference between cutting and refusing. It has to be set before the
        // pack is prepared, and preparing must leave it as it was.
        pack.m_bTyped = c.typed;
        const CVxDescriptorVolume volume(CVxTypeVolume(c.lots));
        const bool prepared =
            c.closeOnly ? service->PrepareCloseOnly(pack, "rb2410", CVxEnumDirection::Sell, c.price, volume, '1')
                        : service->PrepareMakeOrder(pack, "rb2410", CVxEnumDirection::Buy, c.offset, c.price, volume, '1');
        // When preparing fails, the reason is left in the pack's m_ErrorText and no box is shown
        // from there; the caller decides how to tell the trader.
        EXPECT_EQ(c.expected, prepared ? Summary(pack) : pack.m_ErrorText);
        EXPECT_EQ(c.typed, pack.m_bTyped);
    }

    // The panel's order above the largest: the box names it, nothing is sent.
    service->MakeOrderByPanel("rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, limit,
                              CVxDescriptorVolume(CVxTypeVolume(3.0)), '1');
    Pump();
    // The same text as in the table with the box's prefix in front, so an order from the panel
    // counts as typed without the caller having to say so.
    EXPECT_EQ((std::vector<std::string>{"错误:下单手数超过交易所限价单最大下单量2手!"}), recorder->boxes);
    EXPECT_TRUE(recorder->sent.empty());

    // The reverse at the market: the closes and the open alike in pieces of one.
    ConfirmRecorder confirm;
    Dispatcher::CDispatcherAgentWindow view("持仓");
    view.Post(CTopic(Item("Position", "NegPosition")),
              CVxParam(*core->FindPosition(CVxStructPosition::Key("rb2410", 1, '1', 1))));
    Pump();
    ASSERT_EQ(1u, confirm.asked.size());
    // Ten legs of one lot: 3 of today and 2 older to close, then 5 to open. The market limit of 1
    // applies to both halves, and the closes still come first.
    EXPECT_EQ("平今1手,平今1手,平今1手,平仓1手,平仓1手,开仓1手,开仓1手,开仓1手,开仓1手,开仓1手",
              Summary(confirm.asked[0].pack));
}

TEST_F(Service, DetailClicksFillTheCloseOfTheirExchange) {
    Config().m_MousePositionDoubleAction = CVxEnumUserAction::FillToVolume;
    CVxStructPositionDetail detail;
    detail.InstrumentID = "rb2410";
    detail.ExchangeID = CVxEnumExchangeType::SHFE;
    detail.PositionDate = CVxEnumPositionDate::Today;
    detail.Direction = CVxEnumDirection::Buy;
    detail.Volume.value = 2;
    Gesture(ListGesture::kDoubleClicked, detail, "手数");
    // Just the instrument and its exchange change; the date stays Today. That isolates the rule
    // under test: a lot bought today is closed with 平今 on SHFE and with plain 平仓 on DCE.
    detail.InstrumentID = "m2409";
    detail.ExchangeID = CVxEnumExchangeType::DCE;
    Gesture(ListGesture::kDoubleClicked, detail, "手数");
    const std::vector<Fill> fills = Fills();
    ASSERT_EQ(2u, fills.size());
    EXPECT_EQ(CVxEnumOffsetFlag::CloseToday, fills[0].offset);
    EXPECT_EQ(CVxEnumOffsetFlag::Close, fills[1].offset);
    EXPECT_EQ(CVxEnumDirection::Sell, fills[0].direction);
    // A bought lot is closed by a sell, and the price filled in for it is the bid, the side that a
    // sell can trade against at once.
    EXPECT_EQ(CVxDescriptorPrice::DescType::Bid1, fills[0].priceKind);
    EXPECT_DOUBLE_EQ(2, fills[0].volume);
}

TEST_F(Service, OrderListsCancelAndModify) {
    // The answer is left at its default, which declines. Nothing is cancelled for real, so the
    // same working order can be clicked and edited again in each step below.
    ConfirmRecorder confirm;
    Config().m_bMouseCancelOrder = true;
    Config().m_bModifyOrder = true;
    const CVxStructOrder working = *Return(0xD001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                                           CVxEnumOrderStatus::NoTrade, 4, 2990);
    const CVxStructOrder filled = *Return(0xD002, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                                          CVxEnumOrderStatus::AllTraded, 1, 2990);
    Gesture(ListGesture::kDoubleClicked, filled, "合约");
    // A filled order has nothing left to cancel, so the double click that cancels a working one
    // does nothing here, not even ask.
    EXPECT_TRUE(confirm.asked.empty());
    Gesture(ListGesture::kDoubleClicked, working, "合约");
    ASSERT_EQ(1u, confirm.asked.size());
    // The number in the description and in the pack is the order's id in decimal: 0xD001 is 53249.
    EXPECT_EQ("撤单: S53249", confirm.asked[0].description);
    EXPECT_EQ("撤单53249", Summary(confirm.asked[0].pack));

    // A new price: the order is cancelled and placed again at it; the same price sends nothing.
    CVxStructOrder edited = working;
    edited.Price = Limit(2995);
    // The gesture carries the whole edited row, and the column tells which field the trader
    // changed. The service compares that field with the order it knows.
    Gesture(ListGesture::kModified, edited, "报单价格");
    ASSERT_EQ(2u, confirm.asked.size());
    EXPECT_EQ("改单: 价格调整为 2995.00", confirm.asked[1].description);
    const CVxOrderActionPack& modify = confirm.asked[1].pack;
    ASSERT_EQ(2u, modify.m_Actions.size());
    EXPECT_EQ(CVxEnumOrderAction::Cancel, modify.m_Actions[0].Action.code);
    EXPECT_DOUBLE_EQ(2995, modify.m_Actions[1].Price.value);
    // The new order keeps the 4 lots, as the price alone was changed.
    EXPECT_DOUBLE_EQ(4, modify.m_Actions[1].Volume.value);
    Gesture(ListGesture::kModified, working, "报单价格");
    // A new price off the tick: nothing is asked or sent, and the trader hears why.
    CVxStructOrder offTick = working;
    offTick.Price = Limit(2995.5);
    Gesture(ListGesture::kModified, offTick, "报单价格");
    // Still 2, which covers both edits since the last count: the unchanged price, which passes
    // silently, and 2995.5, which falls between two ticks of 1 and gets a box.
    EXPECT_EQ(2u, confirm.asked.size());
    EXPECT_EQ((std::vector<std::string>{"错误:价格不能有小数 (最小变动价位 1)"}), recorder->boxes);
    CVxStructOrder fewer = working;
    fewer.VolumeTotal.value = 2;
    Gesture(ListGesture::kModified, fewer, "未成交手数");
    ASSERT_EQ(3u, confirm.asked.size());
    EXPECT_EQ("改单: 手数调整为 2", confirm.asked[2].description);
    EXPECT_EQ("撤单53249,开仓2手", Summary(confirm.asked[2].pack));
    // This row still has 2 lots against the order's 4, but 合约 is not a column that can be
    // modified. The column decides, so the difference in volume is not picked up.
    Gesture(ListGesture::kModified, fewer, "合约");
    EXPECT_EQ(3u, confirm.asked.size());

    // Two orders by their numbers: a comma between them, none behind the last.
    const CVxStructOrder second = *Return(0xD003, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                                          CVxEnumOrderStatus::NoTrade, 1, 2980);
    CVxDescriptorOrderAlive both;
    both.kind = CVxDescriptorOrderAlive::DescType::GivenIds;
    both.ids = {working.UniqueID, second.UniqueID};
    service->CancelOrderByDescriptor(both);
    // The question is asked inside the call itself, so no Pump is needed here, unlike after a
    // posted gesture.
    ASSERT_EQ(4u, confirm.asked.size());
    EXPECT_EQ("撤单: S53249,S53251", confirm.asked[3].description);
}

TEST_F(Service, OrderKeysFireWhereTheTraderIsNotTyping) {
    ConfirmRecorder confirm;
    Config().m_bEnableOrderFastkey = true;
    Config().m_InstrumentID = "rb2410";
    Config().m_OrderFastKeys.clear();
    CVxStructOrderFastKey buy;
    buy.KeyCode = CMultiKey(112, false, false, false);  // F1
    buy.Direction = CVxEnumDirection::Buy;
    buy.PriceSelector = COptionEnumPriceSelector::Ask;
    buy.PriceAdjust = 0;
    buy.Action = CVxEnumUserAction::SendWithoutConfirm;
    buy.EffectiveArea = COptionEnumOrderFastKeyArea::Global;
    Config().m_OrderFastKeys.Set(buy);
    // A copy that differs in key and area alone, so a difference between the two in the table
    // comes from the area.
    CVxStructOrderFastKey quotesOnly = buy;
    quotesOnly.KeyCode = CMultiKey(113, false, false, false);  // F2
    quotesOnly.EffectiveArea = COptionEnumOrderFastKeyArea::QuoteList;
    Config().m_OrderFastKeys.Set(quotesOnly);

    // An edit box normally keeps the key for typing. The exception is the instrument box when its
    // whole text is selected and equals the current instrument, as it does right after a choice;
    // partly selected, the trader is taken to be typing. Alt+F1 counts as F1 when the Alt switch
    // is on and matches nothing when it is off.
    const struct {
        const char* name;
        int key;
        bool alt, edit, instrumentEdit, wholeSelected, inQuotes, altSwitch;
        bool fires;
    } cases[] = {
        {"global key", 112, false, false, false, false, false, false, true},
        {"typing in a price box", 112, false, true, false, false, false, false, false},
        {"instrument box showing the current instrument selected", 112, false, true, true, true, false, false, true},
        {"instrument box partly selected", 112, false, true, true, false, false, false, false},
        {"quote-table key elsewhere", 113, false, false, false, false, false, false, false},
        {"quote-table key in the quote table", 113, false, false, false, false, true, false, true},
        {"Alt+F1 without the Alt switch", 112, true, false, false, false, false, false, false},
        {"Alt+F1 with the Alt switch", 112, true, false, false, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->sent.clear();
        shell.edit = OrderEntry::FocusedEdit();
        shell.edit.isEdit = c.edit;
        shell.edit.inInstrumentInput = c.instrumentEdit;
        shell.edit.wholeTextSelected = c.wholeSelected;
        shell.edit.text = "rb2410";
        shell.inQuotes = c.inQuotes;
        shell.alt = c.alt;
        Config().m_bAltSwitchAutoClose = c.altSwitch;
        bool handled = false;
        service->OnFastKey(7, c.key, false, c.alt, false, &handled);
        // handled tells the caller whether the key was used up. It has to stay false where no
        // order fires, so that the key goes on to the window that has the focus.
        EXPECT_EQ(c.fires, handled);
        ASSERT_EQ(c.fires ? 1u : 0u, recorder->sent.size());
        if (c.fires) {
            EXPECT_EQ(CVxEnumDirection::Buy, recorder->sent[0].order.Direction.code);
            // A buy has no short rb2410 to close here, so each key that fires opens. The price is
            // the ask of 3001 with no adjustment.
            EXPECT_EQ(CVxEnumOffsetFlag::Open, recorder->sent[0].order.Offset.code);
            EXPECT_DOUBLE_EQ(3001, recorder->sent[0].order.Price.price.value);
        }
    }
    EXPECT_TRUE(confirm.asked.empty());

    // A list cell being edited and windows outside the terminal keep their keys.
    shell.edit = OrderEntry::FocusedEdit();
    // isEdit is not set here: the list cell is reported by its own flag and blocks even a key
    // whose area is Global.
    shell.edit.inListCell = true;
    bool handled = false;
    service->OnFastKey(7, 112, false, false, false, &handled);
    EXPECT_FALSE(handled);
}

TEST_F(Service, ClearAllKeyClosesEveryPositionWithoutOpening) {
    Config().m_CleanAllPositionsKey = CMultiKey(123, true, false, false);  // Ctrl+F12
    Config().m_StopLossOrderPrice = Kind(CVxDescriptorPrice::DescType::Opposite);
    // A setting other than the one that closes by column. The key must close whole positions
    // whatever is chosen here, and the check at the end makes sure the choice is unchanged
    // afterwards.
    Config().m_DefualtCloseVolumeSelect = 2;
    Config().m_bEnableOrderFastkey = true;
    CVxStructOrderFastKey same;  // an order key on the same combination never fires with it
    same.KeyCode = Config().m_CleanAllPositionsKey;
    same.Action = CVxEnumUserAction::SendWithoutConfirm;
    Config().m_OrderFastKeys.Set(same);
    bool handled = false;
    service->OnFastKey(7, 123, true, false, false, &handled);
    EXPECT_TRUE(handled);
    // rb2410: 3 today and 2 older; m2409: 2 older. Each pack goes its own way and
    // sends its first leg.
    std::vector<std::string> sent = SentSummary();
    // Sorted because the order in which positions are closed is not part of the promise. The 平仓2
    // belongs to m2409; rb2410's own older 2 wait behind its 平今3, which is why two requests are
    // out and not three.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ((std::vector<std::string>{"下单 　卖平今3", "下单 　卖平仓2"}), sent);
    EXPECT_EQ(2, Config().m_DefualtCloseVolumeSelect);
}

TEST_F(Service, ClearAllKeyNamesEveryPositionItDoesNotClose) {
    Config().m_CleanAllPositionsKey = CMultiKey(123, true, false, false);
    Config().m_StopLossOrderPrice = Kind(CVxDescriptorPrice::DescType::Opposite);
    Config().m_DefualtCloseVolumeSelect = 2;
    // No bid for m2409 and no lower limit to fall back on: no price to close it at.
    CVxStructQuote noBid = Quote("m2409", 3500);
    // Closing a long at the opposite price needs a bid. With the bid gone, the lower limit would
    // be the substitute, so both have to be unknown before the position has no price at all.
    noBid.BidPrice1.value = kNoValue;
    noBid.BidVolume1.value = 0;
    noBid.LowerLimitPrice.value = kNoValue;
    core->OnQuote(noBid);
    bool handled = false;
    service->OnFastKey(7, 123, true, false, false, &handled);
    Pump();
    std::vector<std::string> sent = SentSummary();
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ((std::vector<std::string>{"下单 　卖平今3"}), sent);  // rb2410 closes
    // One box lists what stayed open, with the reason for each position. The failure of m2409 must
    // not hold up rb2410, whose first leg is already out.
    ASSERT_EQ(1u, recorder->boxes.size());
    EXPECT_EQ("错误:一键清仓未平以下持仓:\nm2409 多头: 下单价格错误!", recorder->boxes[0]);
}

TEST_F(Service, OtherKeysSwitchTabsPanesMultiplesAndCancel) {
    ConfirmRecorder confirm;
    VxDataType::CVxStructCustomInstrument group;
    group.GroupName = "自选";
    group.FastKey = CMultiKey(49, true, false, false);
    Config().m_CustomInstruments.Set(group);
    CVxStructOptionKeyVolumeMultiple multiple;
    multiple.KeyCode = CMultiKey(50, true, false, false);
    multiple.VolumeMultiple = 3.0;
    Config().m_VolumeMultipleFastKeys.Set(multiple);
    Config().m_bEnableOrderActionFastkey = true;
    CVxStructOrderActionFastKey cancelAll;
    cancelAll.KeyCode = CMultiKey(51, true, false, false);
    cancelAll.Action = CVxEnumUserOrderAction::CancelAll;
    Config().m_OrderActionFastKeys.Set(cancelAll);
    CVxStructOrderActionFastKey opposite;
    opposite.KeyCode = CMultiKey(52, true, false, false);
    opposite.Action = CVxEnumUserOrderAction::ModifyToOpposite;
    Config().m_OrderActionFastKeys.Set(opposite);
    // Listening starts after the setup, so the single message counted below is the one caused by
    // the key for the multiple. The panels learn of the new value this way, besides finding it in
    // the settings.
    recorder->Listen("GUI_InsertOrder", "VolumeMultiple");

    auto press = [&](int key) {
        bool handled = false;
        // All keys of this test are held with Ctrl, matching the first flag of the CMultiKey
        // values above. The return value tells whether the service took the key.
        service->OnFastKey(7, key, true, false, false, &handled);
        Pump();
        return handled;
    };
    EXPECT_TRUE(press(49));
    EXPECT_EQ((std::vector<std::string>{"tab 自选"}), shell.calls);
    EXPECT_TRUE(press(50));
    EXPECT_DOUBLE_EQ(3.0, Config().m_DefaultVolumeMultiple.value);
    ASSERT_EQ(1u, recorder->heard.size());
    EXPECT_EQ("VolumeMultiple", recorder->heard[0].name);

    const CVxStructOrder a = *Return(0xE001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                                     CVxEnumOrderStatus::NoTrade, 1, 2990);
    Return(0xE002, "m2409", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Open, CVxEnumOrderStatus::NoTrade, 1, 3600);
    EXPECT_TRUE(press(51));
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ("撤单全部单", confirm.asked[0].description);
    // Cancelling all takes in both instruments and both directions in one pack, behind a single
    // question. The question is declined, so order a is still working for the next key.
    EXPECT_EQ("撤单57345,撤单57346", Summary(confirm.asked[0].pack));

    // 按对手价改单 on the selected buy: cancelled and placed again at the ask, through the
    // order lists' modification.
    Config().m_bModifyOrder = true;
    shell.selected = {a};
    EXPECT_TRUE(press(52));
    ASSERT_EQ(2u, confirm.asked.size());
    EXPECT_EQ("改单: 价格调整为 3001", confirm.asked[1].description);  // in the instrument's decimals
    // The buy moves from 2990 to the ask of 3001. Index 1 is the new order; the cancel stands in
    // front of it at index 0.
    EXPECT_DOUBLE_EQ(3001, confirm.asked[1].pack.m_Actions.at(1).Price.value);
    EXPECT_FALSE(press(53));  // no such key

    // An order without a quote, or whose opposite side and limit price are unknown, is
    // left alone: nothing is modified to an unknown price.
    CVxStructOrder unquoted = a;
    unquoted.InstrumentID = "cu1305";
    CVxStructQuote empty;
    empty.InstrumentID = "rb2410";
    // This replaces rb2410's quote with one that has neither prices nor limits, so order a now has
    // no opposite price and nothing to fall back on. The other selected order fails one step
    // earlier, as cu1305 has no quote.
    core->OnQuote(empty);
    shell.selected = {unquoted, a};
    // The key still counts as taken, because it is bound to an action; the orders are just
    // skipped. The count of questions stays at 2.
    EXPECT_TRUE(press(52));
    EXPECT_EQ(2u, confirm.asked.size());
}

// A key that acts on the selected order with none selected (after a modification the
// working list has none) says so instead of taking the key without a word.
TEST_F(Service, OrderActionKeysOnTheSelectedOrderSayWhenNoneIsSelected) {
    ConfirmRecorder confirm;
    Config().m_bEnableOrderActionFastkey = true;
    Config().m_bModifyOrder = true;
    using A = CVxEnumUserOrderAction;
    // These six need a selected order to know what to act on. CancelByInstrument is not among
    // them, since it can fall back on the instrument in the order panel, which the next test
    // covers.
    const int actions[] = {A::CancelSelected, A::CancelByDirection, A::CancelByInstrumentAndDirection,
                           A::ModifyToOpposite, A::ModifyPrice, A::ModifyVolume};
    int code = 60;
    for (const auto action : actions) {
        CVxStructOrderActionFastKey key;
        key.KeyCode = CMultiKey(++code, false, false, false);
        key.Action = action;
        // One binding at a time, each on a fresh key code from 61 upwards, so a box can come from
        // the action under test alone.
        Config().m_OrderActionFastKeys.clear();
        Config().m_OrderActionFastKeys.Set(key);
        recorder->boxes.clear();
        shell.selected.clear();
        bool handled = false;
        service->OnFastKey(7, code, false, false, false, &handled);
        Pump();
        EXPECT_TRUE(handled);
        ASSERT_EQ(recorder->boxes.size(), 1u) << key.Action.ToString();
        // The text starts with the action's own name, so the trader can see which key was pressed.
        EXPECT_EQ(recorder->boxes[0], "错误:" + key.Action.ToString() + "：没有选中的委托单，请先在未成交单或所有委托单中选中委托单");
    }
    EXPECT_TRUE(confirm.asked.empty());
    // An "edit" entry would stand here if one of the modify keys had opened a list cell without an
    // order to edit.
    EXPECT_TRUE(shell.calls.empty());

    // With the order selected, 撤销选中单 cancels it without a word.
    const CVxStructOrder a = *Return(0xE001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                                     CVxEnumOrderStatus::NoTrade, 1, 2990);
    CVxStructOrderActionFastKey cancel;
    cancel.KeyCode = CMultiKey(120, false, false, false);
    cancel.Action = CVxEnumUserOrderAction::CancelSelected;
    Config().m_OrderActionFastKeys.clear();
    Config().m_OrderActionFastKeys.Set(cancel);
    recorder->boxes.clear();
    shell.selected = {a};
    bool handled = false;
    service->OnFastKey(7, 120, false, false, false, &handled);
    Pump();
    EXPECT_TRUE(recorder->boxes.empty());
    // The cancel still passes through the confirmation; what no longer appears is the box about
    // the missing selection.
    ASSERT_EQ(confirm.asked.size(), 1u);
    EXPECT_EQ(Summary(confirm.asked[0].pack), "撤单57345");
}

// 按合约撤单 cancels every working order of the selected order's instrument; with nothing
// selected, every working order of the instrument in the order panel, and no other.
TEST_F(Service, CancelByInstrumentTakesThePanelsInstrumentWhenNothingIsSelected) {
    ConfirmRecorder confirm;
    Config().m_bEnableOrderActionFastkey = true;
    CVxStructOrderActionFastKey key;
    key.KeyCode = CMultiKey(121, false, false, false);
    key.Action = CVxEnumUserOrderAction::CancelByInstrument;
    Config().m_OrderActionFastKeys.clear();
    Config().m_OrderActionFastKeys.Set(key);
    Return(0xE001, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, CVxEnumOrderStatus::NoTrade, 1, 2990);
    Return(0xE002, "m2409", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Open, CVxEnumOrderStatus::NoTrade, 1, 3600);
    // Partly traded and on the other side, yet it still counts as working, so it belongs in the
    // rb2410 cancel next to the buy. The order after it is fully traded and must stay out.
    Return(0xE003, "rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Open, CVxEnumOrderStatus::PartTraded, 2,
           3100);
    Return(0xE004, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, CVxEnumOrderStatus::AllTraded, 1, 2995);
    const auto press = [&] {
        bool handled = false;
        service->OnFastKey(7, 121, false, false, false, &handled);
        Pump();
        EXPECT_TRUE(handled);
    };
    Config().m_InstrumentID = CVxTypeInstrumentID("rb2410");
    shell.selected.clear();
    press();
    ASSERT_EQ(confirm.asked.size(), 1u);
    EXPECT_EQ(Summary(confirm.asked[0].pack), "撤单57345,撤单57347");  // the working rb2410 orders
    EXPECT_TRUE(recorder->boxes.empty());

    // The panel still shows rb2410 while the selected order is for m2409, so the result shows that
    // the selection goes before the panel.
    shell.selected = {*core->FindOrder(CVxOrderUniqueID(0xE002))};
    press();
    ASSERT_EQ(confirm.asked.size(), 2u);
    EXPECT_EQ(Summary(confirm.asked[1].pack), "撤单57346");  // the selected order's instrument
    Config().m_InstrumentID = CVxTypeInstrumentID();
}

TEST_F(Service, APackMadeWhileAConfirmationIsShownGoesOutOnItsOwn) {
    // A triggered order prepared while the trader reads a confirmation: both packs go out
    // whole, each from its own channel.
    std::vector<std::string> asked;
    APP_STRATEGY_MakeOrderNormal::SetConfirmHandler(
        [&](const std::string& description, const CVxOrderActionPack&, bool*) {
            // Recorded before the size is tested, so the size is 1 for the outer pack alone. The
            // inner pack's question then finds 2 and is simply answered, which ends the nesting
            // after one level.
            asked.push_back(description);
            if (asked.size() == 1) {
                CVxOrderActionPack inner;
                EXPECT_TRUE(service->PrepareMakeOrder(inner, "m2409", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open,
                                                      Limit(3500), Lots(1), '1'));
                bool ask = true;
                EXPECT_TRUE(service->MakeOrderPack(inner, "inner", &ask, CVxEnumOrderPackAction::Sequential));
                Pump();  // deliveries run in the confirmation's loop
            }
            return 1;  // IDOK
        });
    CVxOrderActionPack outer;
    ASSERT_TRUE(service->PrepareMakeOrder(outer, "rb2410", CVxEnumDirection::Buy, CVxEnumOffsetFlag::Open, Limit(3000),
                                          Lots(2), '1'));
    bool ask = true;
    EXPECT_TRUE(service->MakeOrderPack(outer, "outer", &ask, CVxEnumOrderPackAction::Sequential));
    Pump();
    // The handler holds references to this test's locals, so it has to be removed before they go
    // out of scope.
    APP_STRATEGY_MakeOrderNormal::SetConfirmHandler(nullptr);
    EXPECT_EQ((std::vector<std::string>{"outer", "inner"}), asked);
    ASSERT_EQ(2u, recorder->sent.size());
    // The inner order goes out first, although it was asked second: it is delivered by the Pump
    // inside the outer confirmation, when the outer question has not yet been answered.
    EXPECT_EQ("m2409", recorder->sent[0].order.InstrumentID.ToString());
    EXPECT_EQ("rb2410", recorder->sent[1].order.InstrumentID.ToString());
    EXPECT_DOUBLE_EQ(2, recorder->sent[1].order.Volume.volume.value);
    // Different ids show that the packs did not share a channel. On a shared one the inner pack
    // could replace the outer one's legs while its question is open; the outer order still arrives
    // with its full 2 lots.
    EXPECT_NE(recorder->sent[0].tid, recorder->sent[1].tid);
}

TEST_F(Service, FocusGoesToThePanelTheTraderWorksWith) {
    std::vector<std::string> focused;
    // Every panel is watched, not just the expected one, so a focus sent to a wrong panel or to
    // several at once would show up in the list.
    for (const char* name : {"标准下单板", "横条下单板", "竖条下单板"}) {
        recorder->Subscribe(CTopic(Item(name, "FocusToVolume")),
                            boost::function<void()>([&focused, name] { focused.push_back(name); }));
    }
    // The popped-out panel would do, but a visible one (the first) is preferred.
    service->FocusOrderPanel(6);
    service->FocusOrderPanel(0);
    Pump();
    // Two calls were made and one focus message arrived, so the list also checks that the focus is
    // not given twice.
    EXPECT_EQ((std::vector<std::string>{"横条下单板"}), focused);
}

}  // namespace
}  // namespace OrderTest
