// The order panels off-screen on a real core and order service: typing an order and
// pressing 下单 ("MakeOrderByPanel" with the six values), the questions about price and
// volume, the open/close preview, a fill from a gesture, the keyboard flow, the
// horizontal and vertical arrangements, and the parked/conditional button with its
// dialog.
#include "PanelFigures.h"
#include "PanelFixture.h"
#include "app/services/MenuItem.h"
#include "listctrl/ListGestures.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ViewInsertOrderHorizon.h"
#include "orderentry/ViewInsertOrderStand.h"
#include "orderentry/ViewInsertOrderVertical.h"
#include "skin/SkinBmpBtn.h"

namespace OrderTest {
namespace {

// What "MakeOrderByPanel" carried.
struct PanelOrder {
    std::string instrument;
    int direction, offset, priceKind;
    double price;
    int volumeKind;
    double volume;
    int hedge;
};

class Panels : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        listener = std::make_unique<Dispatcher::CDispatcherAgentWindow>("PanelListener");
        using Six = void(const CVxTypeInstrumentID&, CVxEnumDirection, CVxEnumOffsetFlag, const CVxDescriptorPrice&,
                         const CVxDescriptorVolume&, CVxEnumHedgeFlag);
        listener->Subscribe(CTopic(Item("APP_ORDERACTION", "MakeOrderByPanel", kServiceInt)),
                            boost::function<Six>([this](const CVxTypeInstrumentID& id, CVxEnumDirection d,
                                                        CVxEnumOffsetFlag o, const CVxDescriptorPrice& p,
                                                        const CVxDescriptorVolume& v, CVxEnumHedgeFlag h) {
                                orders.push_back({id.ToString(), d.code, o.code, p.kind.code, p.price.value, v.kind.code,
                                                  v.volume.value, h.code});
                            }));
        listener->Subscribe(CTopic(Item("GUI_CurrentInstrument", "SetCurInst")),
                            boost::function<void(const CVxTypeInstrumentID&)>(
                                [this](const CVxTypeInstrumentID& id) { current.push_back(id.ToString()); }));
    }
    void TearDown() override {
        listener.reset();
        PanelFixture::TearDown();
    }
    static HWND Control(HWND panel, int id) { return GetDlgItem(panel, id); }
    static bool Visible(HWND panel, int id) { return (GetWindowStyle(GetDlgItem(panel, id)) & WS_VISIBLE) != 0; }

    std::unique_ptr<Dispatcher::CDispatcherAgentWindow> listener;
    std::vector<PanelOrder> orders;
    std::vector<std::string> current;
    ConfirmRecorder confirm;  // every confirmation refused: nothing reaches the exchange
};

TEST_F(Panels, TypedOrderGoesOutWithItsSixValuesAndTheQuestionsAsked) {
    CViewInsertOrderStand panel;
    Open(panel);
    Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
    EXPECT_EQ((std::vector<std::string>{"rb2410"}), current);  // the terminal's current instrument
    EXPECT_EQ("1", GetWindowText(panel.VolumeInput().GetEditWindow()));  // the default volume
    EXPECT_EQ("3001", GetWindowText(panel.PriceInput().GetEditWindow()));  // the ask for a buy
    EXPECT_EQ("3001", GetWindowText(Control(panel, 3331)));                     // the quote figures
    EXPECT_EQ("3300", GetWindowText(Control(panel, 3328)));

    Type(panel.VolumeInput().GetEditWindow(), "2");
    Testing::ClickCenter(Control(panel, 3320));
    ASSERT_EQ(1u, orders.size());
    const PanelOrder& first = orders[0];
    EXPECT_EQ("rb2410", first.instrument);
    EXPECT_EQ(CVxEnumDirection::Buy, first.direction);
    EXPECT_EQ(CVxEnumOffsetFlag::Open, first.offset);
    EXPECT_EQ(CVxDescriptorPrice::DescType::Limit, first.priceKind);
    EXPECT_DOUBLE_EQ(3001, first.price);
    EXPECT_EQ(CVxDescriptorVolume::DescType::Given, first.volumeKind);
    EXPECT_DOUBLE_EQ(2, first.volume);
    EXPECT_EQ(CVxEnumHedgeFlag::Speculation, first.hedge);
    // The service prepared it and asked for the panel's confirmation.
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ("开仓2手", Summary(confirm.asked[0].pack));

    // Price band of 5 ticks around 3000: 3005 passes, 3006 asks; Cancel sends nothing.
    Config().m_PriceLimit = 5;
    Type(panel.PriceInput().GetEditWindow(), "3005");
    Testing::ClickCenter(Control(panel, 3320));
    EXPECT_EQ(2u, orders.size());
    EXPECT_TRUE(boxes.empty());
    Type(panel.PriceInput().GetEditWindow(), "3006");
    answers = {IDCANCEL};
    Testing::ClickCenter(Control(panel, 3320));
    EXPECT_EQ(2u, orders.size());
    EXPECT_EQ((std::vector<std::string>{"价格限制:您的下单价格超过限制，是否继续下单？"}), boxes);
    answers = {IDOK};
    Testing::ClickCenter(Control(panel, 3320));
    EXPECT_EQ(3u, orders.size());

    // Volume limit 10: 10 passes, 11 asks.
    Config().m_PriceLimit = 0;
    Config().m_VolumeLimit = CVxTypeVolume(10.0);
    boxes.clear();
    Type(panel.VolumeInput().GetEditWindow(), "10");
    Testing::ClickCenter(Control(panel, 3320));
    EXPECT_TRUE(boxes.empty());
    Type(panel.VolumeInput().GetEditWindow(), "11");
    answers = {IDCANCEL};
    Testing::ClickCenter(Control(panel, 3320));
    EXPECT_EQ((std::vector<std::string>{"手数限制:您的下单手数超过限制，是否继续下单？"}), boxes);
    EXPECT_EQ(4u, orders.size());
}

// The price that follows the opposite best price (价格 on): the ask for a buy and the bid
// for a sell, moved by each quote of the panel's instrument and by a change of direction,
// through orders sent at the price shown; a typed price stops the follow (价格 goes off and
// the price stays through quotes) until the next instrument switch; 价格 clicked off leaves
// the price, clicked on follows at once.
TEST_F(Panels, ThePriceFollowsTheOppositeBestPriceUntilOneIsTyped) {
    Config().m_bAutoPriceFollow = true;
    CViewInsertOrderStand panel;
    Open(panel);
    const HWND instrument = panel.InstrumentInput().GetEditWindow(), price = panel.PriceInput().GetEditWindow();
    // A quote of the instrument, bid and ask one tick either side of the last price.
    auto quote = [&](const char* id, double last) {
        CVxStructQuote moved = *core->GetQuote(id);
        moved.LastPrice.value = last;
        moved.BidPrice1.value = last - 1;
        moved.AskPrice1.value = last + 1;
        core->OnApiQuote(CTopic(Item("CThostApiGateway", "MdOnRtnDepthMarketData")), moved);
        Testing::Pump();
        Testing::Pump();
    };
    auto following = [&] { return IsDlgButtonChecked(panel, 3319) == BST_CHECKED; };

    Type(instrument, "rb2410");
    EXPECT_TRUE(following());
    EXPECT_EQ("3001", GetWindowText(price));
    quote("rb2410", 3010);
    EXPECT_EQ("3011", GetWindowText(price));
    quote("m2409", 3600);  // another instrument's quote moves nothing
    EXPECT_EQ("3011", GetWindowText(price));
    Testing::ClickCenter(Control(panel, 3311));  // sell
    EXPECT_EQ("3009", GetWindowText(price));
    quote("rb2410", 3020);
    EXPECT_EQ("3019", GetWindowText(price));
    // An order goes out at the price shown, and the follow goes on after it.
    Testing::ClickCenter(Control(panel, 3320));
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ(CVxDescriptorPrice::DescType::Limit, orders[0].priceKind);
    EXPECT_DOUBLE_EQ(3019, orders[0].price);
    quote("rb2410", 3025);
    EXPECT_EQ("3024", GetWindowText(price));

    Type(price, "3015");
    EXPECT_FALSE(following());
    quote("rb2410", 3030);
    EXPECT_EQ("3015", GetWindowText(price));
    Testing::ClickCenter(Control(panel, 3320));
    ASSERT_EQ(2u, orders.size());
    EXPECT_DOUBLE_EQ(3015, orders[1].price);

    Type(instrument, "m2409");  // the setting stayed on: the switch follows again
    EXPECT_TRUE(following());
    EXPECT_EQ("3599", GetWindowText(price));
    Testing::ClickCenter(Control(panel, 3319));
    EXPECT_FALSE(following());
    EXPECT_FALSE(Config().m_bAutoPriceFollow);
    quote("m2409", 3700);
    EXPECT_EQ("3599", GetWindowText(price));
    Testing::ClickCenter(Control(panel, 3319));
    EXPECT_TRUE(Config().m_bAutoPriceFollow);
    EXPECT_EQ("3699", GetWindowText(price));
}

// Orders one after another, each pressed as soon as its fields were typed (the field typed
// last still has the focus): each order, as the service hears it and as its channel holds
// it, carries what the panel showed at its press; then the instrument is selected in its edit.
TEST_F(Panels, EachPressSendsWhatThePanelShowsAtThatMoment) {
    Config().m_PriceReturnMakeOrder = true;
    CViewInsertOrderStand panel;
    Open(panel);
    const HWND instrument = panel.InstrumentInput().GetEditWindow(), price = panel.PriceInput().GetEditWindow(),
               volume = panel.VolumeInput().GetEditWindow();
    Type(instrument, "rb2410");
    enum Press { EnterInPrice, CtrlEnterInFocus, ClickOrder };
    const struct {
        const char* instrument;  // typed first when set
        int side;                // 3310 buy, 3311 sell
        const char* volume;
        const char* price;  // typed after the volume when set
        Press press;
        double sentVolume, sentPrice;
    } steps[] = {
        {nullptr, 3310, nullptr, "3002", EnterInPrice, 1, 3002},
        {nullptr, 3310, "3", "2998", EnterInPrice, 3, 2998},
        {nullptr, 3310, "5", nullptr, CtrlEnterInFocus, 5, 2998},
        {nullptr, 3311, "2", "3004", ClickOrder, 2, 3004},
        {"m2409", 3311, nullptr, nullptr, CtrlEnterInFocus, 1, 3499},  // the switch fills volume and bid
        {nullptr, 3311, nullptr, "3507", EnterInPrice, 1, 3507},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        SCOPED_TRACE(i);
        if (step.instrument) Type(instrument, step.instrument);
        if (IsDlgButtonChecked(panel, step.side) != BST_CHECKED) Testing::ClickCenter(Control(panel, step.side));
        if (step.volume) Type(volume, step.volume);
        if (step.price) Type(price, step.price);
        if (step.press == EnterInPrice) Testing::PressKey(price, VK_RETURN);
        else if (step.press == CtrlEnterInFocus) Testing::PressKey(GetFocus(), VK_RETURN, MOD_CONTROL);
        else Testing::ClickCenter(Control(panel, 3320));
        const std::string shown = step.instrument ? step.instrument : orders.empty() ? "rb2410" : orders.back().instrument;
        ASSERT_EQ(i + 1, orders.size());
        EXPECT_EQ(shown, orders[i].instrument);
        EXPECT_EQ(step.side == 3310 ? CVxEnumDirection::Buy : CVxEnumDirection::Sell, orders[i].direction);
        EXPECT_DOUBLE_EQ(step.sentVolume, orders[i].volume);
        EXPECT_DOUBLE_EQ(step.sentPrice, orders[i].price);
        ASSERT_EQ(i + 1, confirm.asked.size());
        ASSERT_EQ(1u, confirm.asked[i].pack.m_Actions.size());
        const CVxOrderAction& held = confirm.asked[i].pack.m_Actions[0];
        EXPECT_EQ(shown, held.InstrumentID.ToString());
        EXPECT_DOUBLE_EQ(step.sentVolume, held.Volume.value);
        EXPECT_DOUBLE_EQ(step.sentPrice, held.Price.value);
        // Ready for the next instrument: the one shown is selected, so typing replaces it.
        EXPECT_EQ(instrument, GetFocus());
        int start = -1, end = -1;
        SendMessage(instrument, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(0, start);
        EXPECT_EQ(static_cast<int>(shown.size()), end);
    }
}

TEST_F(Panels, AutomaticOffsetPreviewsTheSplit) {
    CViewInsertOrderStand panel;
    Open(panel);
    Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
    Testing::ClickCenter(Control(panel, 3311));  // sell: closes the long position
    Testing::ClickCenter(Control(panel, 3321));  // 开平
    // 1 lot: one close-today of the volume shown; the radios show it.
    auto radios = [&panel] {
        std::vector<UINT> states;
        for (int id : {3312, 3313, 3314}) states.push_back(IsDlgButtonChecked(panel, id));
        return states;
    };
    EXPECT_EQ("平今1手", Summary(panel.GetActionPack()));
    EXPECT_FALSE(Visible(panel, 3305));
    EXPECT_TRUE(Visible(panel, 3312));
    EXPECT_EQ((std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}), radios());
    // A buy has nothing to close: the radios move to 开仓 and back with the sell.
    Testing::ClickCenter(Control(panel, 3310));
    EXPECT_EQ("开仓1手", Summary(panel.GetActionPack()));
    EXPECT_EQ((std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}), radios());
    Testing::ClickCenter(Control(panel, 3311));
    EXPECT_EQ((std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}), radios());
    // 4 lots: 3 today, 1 older: the preview in place of the radios.
    Type(panel.VolumeInput().GetEditWindow(), "4");
    EXPECT_EQ("平今3手,平仓1手", Summary(panel.GetActionPack()));
    EXPECT_TRUE(Visible(panel, 3305));
    EXPECT_FALSE(Visible(panel, 3312));
    EXPECT_EQ("平今3手,平仓1手", GetWindowText(Control(panel, 3305)));
    Testing::ClickCenter(Control(panel, 3320));
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ(CVxEnumOffsetFlag::Auto, orders[0].offset);
    // The right-click menu of 开平: the close choices and the cancel-first switch, the
    // current ones marked; choosing one stores it and previews again.
    std::vector<MenuItem> menu;
    Dispatcher::CDispatcherAgentWindow manager("CVxPopupMenuManager");
    manager.Subscribe(CTopic(Item("CVxPopupMenuManager", "PopMenus")),
                      boost::function<void(const std::vector<MenuItem>&)>(
                          [&menu](const std::vector<MenuItem>& items) { menu = items; }));
    Testing::SendMouse(Control(panel, 3321), WM_RBUTTONDOWN, 5, 5);
    Testing::SendMouse(Control(panel, 3321), WM_RBUTTONUP, 5, 5);
    Testing::Pump();
    ASSERT_EQ(5u, menu.size());
    EXPECT_EQ("平仓时按默认手数, 超出可平量部分不处理", menu[1].text);
    EXPECT_TRUE(menu[1].marked);
    EXPECT_TRUE(menu[3].text.empty());
    EXPECT_EQ("下单前先撤销同方向挂单", menu[4].text);
    Type(panel.VolumeInput().GetEditWindow(), "7");
    EXPECT_EQ("平今3手,平仓2手", Summary(panel.GetActionPack()));
    (*menu[2].params.at("func").get<boost::function<void()>>())();
    EXPECT_EQ(2, Config().m_DefualtCloseVolumeSelect);
    EXPECT_EQ("平今3手,平仓2手,开仓2手", Summary(panel.GetActionPack()));

    // Unchecked: the pack empties and the radios come back.
    Testing::ClickCenter(Control(panel, 3321));
    EXPECT_TRUE(panel.GetActionPack().m_Actions.empty());
    EXPECT_TRUE(Visible(panel, 3312));
}

TEST_F(Panels, GestureFillsThePanelWithWhatItWouldSend) {
    CViewInsertOrderStand panel;
    Open(panel);
    shell.current = panel;
    CVxDescriptorVolume all;
    all.kind = CVxDescriptorVolume::DescType::All;
    all.volume = CVxTypeVolume(0.0);
    // A close of 7 with the excess reversed: 3 today, 2 older, 2 opened.
    Config().m_DefualtCloseVolumeSelect = 2;
    service->FillOrderPanels("rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Auto,
                             Kind(CVxDescriptorPrice::DescType::Bid1), Lots(7), '1');
    Testing::Pump();
    EXPECT_EQ("rb2410", GetWindowText(panel.InstrumentInput().GetEditWindow()));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(panel, 3311));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(panel, 3321));
    EXPECT_EQ("2999", GetWindowText(panel.PriceInput().GetEditWindow()));
    EXPECT_EQ("7", GetWindowText(panel.VolumeInput().GetEditWindow()));
    EXPECT_EQ("平今3手,平仓2手,开仓2手", GetWindowText(Control(panel, 3305)));
    EXPECT_TRUE(Visible(panel, 3305));

    // 取消 with the clearing setting 0 clears the volume only; the order after a send
    // with setting 1 clears everything.
    Testing::ClickCenter(Control(panel, 3322));
    EXPECT_EQ("0", GetWindowText(panel.VolumeInput().GetEditWindow()));
    EXPECT_EQ("rb2410", GetWindowText(panel.InstrumentInput().GetEditWindow()));
    Config().m_ClearOrderPanelSelector = 1;
    panel.StartMakeOrder(true);
    EXPECT_EQ("", GetWindowText(panel.InstrumentInput().GetEditWindow()));
    EXPECT_EQ("0.00", GetWindowText(panel.PriceInput().GetEditWindow()));
}

// What the standard panel shows: instrument, the checked direction and offset, volume and price.
std::string Shows(HWND panel) {
    std::string shown = GetWindowText(GetWindow(GetDlgItem(panel, 3301), GW_CHILD));
    for (int id : {3310, 3311, 3312, 3313, 3314})
        if (IsDlgButtonChecked(panel, id) == BST_CHECKED) shown += " " + GetWindowText(GetDlgItem(panel, id));
    for (int id : {3302, 3303}) shown += " " + GetWindowText(GetWindow(GetDlgItem(panel, id), GW_CHILD));
    return shown;
}

// A double click begins with a single click, whose switch of the instrument (the list
// makes its row current) and fill are one gesture with it: when the double click's order
// is not confirmed, the panel shows what the trader had prepared. A confirmed gesture, an
// earlier gesture and what the trader changed after a gesture stay.
TEST_F(Panels, ADoubleClickNotConfirmedLeavesThePanelAsTheTraderHadIt) {
    Config().m_MouseQuoteSingleAction = CVxEnumUserAction::FillStay;
    Config().m_MouseQuoteDoubleAction = CVxEnumUserAction::SendWithConfirm;
    CViewInsertOrderStand panel;
    Open(panel);
    Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
    Testing::ClickCenter(Control(panel, 3311));
    Testing::ClickCenter(Control(panel, 3312));
    Type(panel.VolumeInput().GetEditWindow(), "3");
    Type(panel.PriceInput().GetEditWindow(), "3005");
    const std::string prepared = Shows(panel);
    EXPECT_EQ("rb2410 卖出 开仓 3 3005", prepared);

    Dispatcher::CDispatcherAgentWindow list("ListCtrl报价表");
    const CVxStructQuote quote = *core->GetQuote("m2409");
    auto click = [&](const char* gesture) {
        list.Post(ListGesture::Topic<CVxStructQuote>(gesture).AddItem(Item("ColName", "卖价")), CVxParam(quote));
    };
    auto doubleClick = [&] {
        list.Send(CTopic(Item("GUI_CurrentInstrument", "ChangeTo")), CVxParam(CVxTypeInstrumentID("m2409")));
        click(ListGesture::kLeftClicked);
        click(ListGesture::kDoubleClicked);
        Testing::Pump();
    };
    doubleClick();
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ(prepared, Shows(panel));
    ASSERT_FALSE(current.empty());
    EXPECT_EQ("rb2410", current.back());  // the panel's instrument is made current again

    // Confirmed, the gesture's fill stays.
    confirm.answer = IDOK;
    doubleClick();
    const std::string filled = Shows(panel);
    EXPECT_EQ("m2409 买入", filled.substr(0, filled.find(" 买入") + 7));

    // A single click, then the trader's own volume: not taken back by a double click
    // refused later, nor is the fill of a click longer than a double click's time ago.
    click(ListGesture::kLeftClicked);
    Testing::Pump();
    Type(panel.VolumeInput().GetEditWindow(), "4");
    const std::string edited = Shows(panel);
    panel.UndoGesture(std::chrono::steady_clock::now());
    EXPECT_EQ(edited, Shows(panel));
    click(ListGesture::kLeftClicked);
    Testing::Pump();
    const std::string earlier = Shows(panel);
    panel.UndoGesture(std::chrono::steady_clock::now() + std::chrono::milliseconds(GetDoubleClickTime()) +
                      std::chrono::seconds(1));
    EXPECT_EQ(earlier, Shows(panel));
}

TEST_F(Panels, KeyboardFlowMovesTypesAndOrders) {
    CConfig& config = Config();
    config.m_OrderPanelFastKey.OrderPanelBuy = CMultiKey('1', false, false, false);
    config.m_OrderPanelFastKey.OrderPanelSell = CMultiKey('2', false, false, false);
    config.m_OrderPanelFastKey.OrderPanelCloseToday = CMultiKey('4', false, false, false);
    config.m_13MoveNext = true;
    CViewInsertOrderStand panel;
    Open(panel);
    Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
    // Tab from the instrument to the direction group, the keypad's 2 sells and moves on.
    SetFocus(panel.InstrumentInput().GetEditWindow());
    Testing::PressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(Control(panel, 3310), GetFocus());
    Testing::PressKey(GetFocus(), VK_NUMPAD2);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(panel, 3311));
    EXPECT_EQ(Control(panel, 3312), GetFocus());  // the offset group
    Testing::PressKey(GetFocus(), '4');
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(panel, 3313));
    // On to the volume; Right steps it up; Enter moves on to the price.
    EXPECT_TRUE(IsChild(panel.VolumeInput(), GetFocus()));
    Testing::PressKey(GetFocus(), VK_RIGHT);
    EXPECT_EQ("2", GetWindowText(panel.VolumeInput().GetEditWindow()));
    Testing::PressKey(GetFocus(), VK_RETURN);
    EXPECT_TRUE(IsChild(panel.PriceInput(), GetFocus()));
    EXPECT_TRUE(orders.empty());
    // Enter in the price places the order when the setting says so.
    config.m_PriceReturnMakeOrder = true;
    Testing::PressKey(GetFocus(), VK_RETURN);
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ(CVxEnumDirection::Sell, orders[0].direction);
    EXPECT_EQ(CVxEnumOffsetFlag::CloseToday, orders[0].offset);
    EXPECT_DOUBLE_EQ(2, orders[0].volume);
    EXPECT_DOUBLE_EQ(3001, orders[0].price);  // filled on the instrument switch; no follow
    // Shift+Tab from the first control wraps to the order button; Esc in a docked panel clears.
    SetFocus(panel.InstrumentInput().GetEditWindow());
    Testing::PressKey(GetFocus(), VK_TAB, MOD_SHIFT);
    EXPECT_EQ(Control(panel, 3320), GetFocus());
    Testing::PressKey(GetFocus(), VK_ESCAPE);
    EXPECT_EQ("0", GetWindowText(panel.VolumeInput().GetEditWindow()));
}

// Esc in a popped-out panel never clears what it holds: a top-most frame is hidden and
// shown again, any other is minimised.
TEST_F(Panels, EscInAPoppedOutPanelPutsItsFrameAsideAndKeepsWhatItHolds) {
    for (const bool topmost : {true, false}) {
        SCOPED_TRACE(topmost);
        CHostWindow frame;
        ASSERT_TRUE(frame.Create(0, RECT{60, 60, 1200, 420}, "标准下单板", WS_POPUP | WS_VISIBLE,
                                 WS_EX_TOOLWINDOW | (topmost ? WS_EX_TOPMOST : 0)));
        CViewInsertOrderStand panel;
        ASSERT_TRUE(panel.Create(frame));
        panel.ShowWindow(SW_SHOW);
        panel.BroadcastApplySettings(nullptr);
        Testing::Pump();
        Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
        Type(panel.VolumeInput().GetEditWindow(), "3");
        SetFocus(panel.VolumeInput().GetEditWindow());
        Testing::PressKey(GetFocus(), VK_ESCAPE);
        Testing::Pump();
        EXPECT_EQ("3", GetWindowText(panel.VolumeInput().GetEditWindow()));
        EXPECT_EQ("rb2410", GetWindowText(panel.InstrumentInput().GetEditWindow()));
        if (topmost) {
            EXPECT_TRUE(IsWindowVisible(frame));
            EXPECT_FALSE(IsIconic(frame));
        } else {
            EXPECT_TRUE(IsIconic(frame));
        }
        panel.DestroyWindow();
        frame.DestroyWindow();
        Testing::Pump();
    }
}

TEST_F(Panels, HorizontalBarPlacesGroupsAndButtonRowBySettings) {
    CViewInsertOrderHorizon panel;
    Open(panel);
    auto left = [&](int id) { return panel.ControlOrigin(Control(panel, id)).x; };
    // Order keys off: the multiple is hidden and the order button stands where it stood.
    const int editLeft = left(3806), orderLeft = left(3320), clearLeft = left(3322);
    EXPECT_FALSE(Visible(panel, 3806));
    EXPECT_EQ(editLeft, orderLeft);
    Testing::ClickCenter(Control(panel, 1252));  // 快速 on: the row moves back right
    EXPECT_TRUE(Config().m_bEnableOrderFastkey);
    EXPECT_TRUE(Visible(panel, 3806));
    EXPECT_GT(left(3320), left(3806));
    EXPECT_EQ(left(3322) - left(3320), clearLeft - orderLeft);

    // Groups in the settings' order: 手数 first, then 合约.
    for (const char* name : {"手数", "合约"}) {
        CVxStructOptionNameItem item;
        item.ItemName = name;
        Config().m_VPanelItems.push_back(item);
    }
    panel.BroadcastApplySettings(nullptr);
    EXPECT_EQ(11, left(3805));
    EXPECT_EQ(96, left(3801));
    EXPECT_EQ(left(3805), left(1200));  // the label keeps its place over its field
    EXPECT_EQ(Control(panel, 3805), panel.GetFocusOrder().front());  // sorted by the left edge
    Testing::ClickCenter(Control(panel, 1312));
    EXPECT_EQ((std::vector<std::string>{"下单/下单板"}), shell.options);
}

// The largest volume the standard panel shows is no more than one order carries at the
// exchange: at a price, what the money opens (some hundreds of lots, within the 500 of a
// limit order); at the market (typed "*"), the 60 of a market order, unless the market
// order goes out as a limit order at the limit price.
TEST_F(Panels, TheLargestVolumeShownIsWhatOneOrderCarriesAtTheExchange) {
    CVxCore::GetInstance().FindInstrument("rb2410")->MaxMarketOrderVolume = CVxTypeVolume(60);
    Config().m_SimMarketPrice = false;
    CViewInsertOrderStand panel;
    Open(panel);
    Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
    EXPECT_EQ("3001", GetWindowText(panel.PriceInput().GetEditWindow()));
    const std::string byMoney = GetWindowText(Control(panel, 3327));
    EXPECT_GT(std::stoi(byMoney), 60);
    EXPECT_LT(std::stoi(byMoney), 500);
    Type(panel.PriceInput().GetEditWindow(), "*");
    EXPECT_EQ("市价", GetWindowText(panel.PriceInput().GetEditWindow()));
    EXPECT_EQ("60", GetWindowText(Control(panel, 3327)));
    Type(panel.PriceInput().GetEditWindow(), "3001");
    EXPECT_EQ(byMoney, GetWindowText(Control(panel, 3327)));
    Config().m_SimMarketPrice = true;
    Type(panel.PriceInput().GetEditWindow(), "*");
    EXPECT_GT(std::stoi(GetWindowText(Control(panel, 3327))), 60);  // what the money opens at the last price
}

// A contract delivered since the broker listed it keeps its last quote: typed in the
// standard panel, its figures are marked under them as the quote board marks its name, so
// that they are not read as a market that still trades; a traded contract shows none.
TEST_F(Panels, ADeliveredContractsLastQuoteIsMarkedExpired) {
    DeliverRb2405([&] {
        core->OnApiQuote(CTopic(Item("CThostApiGateway", "MdOnRtnDepthMarketData")), Quote("rb2405", 3600));
        Testing::Pump();
    });
    Testing::Pump();

    CViewInsertOrderStand panel;
    Open(panel);
    const HWND instrument = panel.InstrumentInput().GetEditWindow();
    Type(instrument, "rb2410");
    EXPECT_EQ("3001", GetWindowText(Control(panel, 3331)));
    EXPECT_EQ("", GetWindowText(Control(panel, 3350)));
    Type(instrument, "rb2405");
    EXPECT_EQ("3601", GetWindowText(Control(panel, 3331)));  // the last quote it had
    EXPECT_EQ("(已到期)", GetWindowText(Control(panel, 3350)));
    EXPECT_EQ("", Testing::UnreadableFigures(panel));
    Type(instrument, "rb2410");
    EXPECT_EQ("", GetWindowText(Control(panel, 3350)));
}

TEST_F(Panels, VerticalBarShowsFiguresAndPreviewLines) {
    CViewInsertOrderVertical panel;
    Open(panel);
    Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
    EXPECT_EQ("", GetWindowText(Control(panel, 3910)));  // multiple 1, no limit reached
    panel.SetVolumeMultiple(3.0);
    EXPECT_EQ("数量倍率: 3", GetWindowText(Control(panel, 3910)));
    // Selling: 2 older lots and 3 of today can be closed.
    SendMessage(Control(panel, 3902), CB_SETCURSEL, 1, 0);
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(3902, CBN_SELCHANGE), static_cast<LPARAM>(Control(panel, 3902)));
    EXPECT_EQ(" 可平/今：2/3", GetWindowText(Control(panel, 3913)));

    // A preview of a cancel and three inserts: the cancel alone, then two by two.
    Return(0xF001, "rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Close, CVxEnumOrderStatus::NoTrade, 1, 3100);
    Config().m_DefualtCloseVolumeSelect = 2;
    Config().m_bCancelBeforeInsert = true;
    Config().m_VolumeSplit = CVxTypeVolume(2.0);
    Type(panel.VolumeInput().GetEditWindow(), "4");
    Testing::ClickCenter(Control(panel, 3321));
    EXPECT_EQ("撤单61441,平今2手,平今1手,平仓1手", Summary(panel.GetActionPack()));
    EXPECT_EQ("撤原挂单\n平今2手,平今1手\n平仓1手", GetWindowText(Control(panel, 3305)));
}

// In a pane narrower than the bar, the horizontal bar scrolls (its places are still the
// settings' ones) and the vertical bar fits its fields and buttons into the width.
TEST_F(Panels, BarsWorkInTheWidthTheirPaneGives) {
    auto rectIn = [](HWND panel, int id) { return WindowRectIn(GetDlgItem(panel, id), panel); };
    auto clientWidth = [](HWND panel) {
        RECT client{};
        GetClientRect(panel, &client);
        return static_cast<int>(client.right);
    };
    CViewInsertOrderHorizon bar;
    Open(bar);
    const int orderLeft = rectIn(bar, 3320).left;
    EXPECT_FALSE(GetWindowStyle(bar) & WS_HSCROLL);  // wide enough for the whole row
    bar.MoveWindow(0, 0, 300, 70, TRUE);
    Testing::Pump();
    ASSERT_TRUE(GetWindowStyle(bar) & WS_HSCROLL);
    EXPECT_GT(rectIn(bar, 3320).right, clientWidth(bar));
    // Scrolled to the end the last button shows; the instrument went out at the left.
    ASSERT_TRUE(Testing::ScrollBarAction(bar, SB_HORZ, SB_RIGHT));
    EXPECT_LE(rectIn(bar, 1312).right, clientWidth(bar));
    EXPECT_LT(rectIn(bar, 3801).right, 0);
    // The focus moved to a control out of view brings it in.
    ASSERT_TRUE(bar.FocusControl(Control(bar, 3801)));
    EXPECT_GE(rectIn(bar, 3801).left, 0);
    ASSERT_TRUE(bar.FocusControl(Control(bar, 3320)));
    EXPECT_GE(rectIn(bar, 3320).left, 0);
    EXPECT_LE(rectIn(bar, 3320).right, clientWidth(bar));
    // Settings applied while scrolled, then room again: the row stands where it stood.
    bar.BroadcastApplySettings(nullptr);
    bar.MoveWindow(0, 0, 1100, 70, TRUE);
    Testing::Pump();
    EXPECT_FALSE(GetWindowStyle(bar) & WS_HSCROLL);
    EXPECT_EQ(orderLeft, rectIn(bar, 3320).left);

    CViewInsertOrderVertical column;
    Open(column);
    for (int width : {155, 260}) {
        column.MoveWindow(0, 0, width, 320, TRUE);
        Testing::Pump();
        for (HWND child : GetChildWindows(column)) {
            if (!(GetWindowStyle(child) & WS_VISIBLE)) continue;
            const RECT rc = rectIn(column, GetDlgCtrlID(child));
            EXPECT_GE(rc.left, 0) << GetDlgCtrlID(child);
            EXPECT_LE(rc.right, width) << GetDlgCtrlID(child) << " at width " << width;
        }
        for (int id : {3320, 3322, 3324}) {
            const RECT rc = rectIn(column, id);
            EXPECT_LE(Skin::PushCaptionWidth(Control(column, id), GetWindowText(Control(column, id))), rc.right - rc.left)
                << GetWindowText(Control(column, id)) << " at width " << width;
        }
        // The fields reach to the right edge.
        EXPECT_GE(rectIn(column, 3901).right, width - 8);
    }
}

TEST_F(Panels, ParkedButtonCompletesTheOrderThroughTheConditionDialog) {
    CViewInsertOrderStand panel;
    Open(panel);
    Type(panel.InstrumentInput().GetEditWindow(), "rb2410");
    Type(panel.PriceInput().GetEditWindow(), "3010");
    Type(panel.VolumeInput().GetEditWindow(), "2");
    // In the dialog: the parked choice first (condition hidden, 32 pixels lower), then the
    // condition; last price 3000 ≥ 3000 is already met and refused; 3001 is taken.
    std::vector<std::string> seen;
    SetModalDialogHook([&](HWND dialog) {
        if (GetWindowText(dialog) != "设置触发条件") return;
        RECT small{}, large{};
        GetWindowRect(dialog, &small);
        seen.push_back(IsWindowVisible(GetDlgItem(dialog, 1251)) ? "condition shown" : "condition hidden");
        Testing::ClickCenter(GetDlgItem(dialog, 1280));
        GetWindowRect(dialog, &large);
        seen.push_back(std::to_string((large.bottom - large.top) - (small.bottom - small.top)));
        HWND edit = GetWindow(GetDlgItem(dialog, 1251), GW_CHILD);
        seen.push_back(GetWindowText(edit));  // the last price
        SendMessage(GetDlgItem(dialog, 1250), CB_SETCURSEL, 1, 0);  // ≥
        Testing::ClickCenter(GetDlgItem(dialog, IDOK));
        seen.push_back(IsWindowVisible(dialog) ? "still open" : "closed");
        // An emptied trigger is no condition at all.
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
        Testing::PressKey(edit, VK_DELETE);
        Testing::ClickCenter(GetDlgItem(dialog, IDOK));
        seen.push_back(IsWindowVisible(dialog) ? "still open" : "closed");
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
        Testing::TypeText(edit, "3001");
        Testing::ClickCenter(GetDlgItem(dialog, IDOK));
    });
    Testing::ClickCenter(Control(panel, 3324));
    SetModalDialogHook(nullptr);
    EXPECT_EQ((std::vector<std::string>{"condition hidden", "32", "3000", "still open", "still open"}), seen);
    EXPECT_EQ((std::vector<std::string>{"错误:当前行情已满足您设置的条件, 请重新设置", "错误:请输入有效的触发价格"}),
              boxes);
    ASSERT_EQ(1u, shell.parked.size());
    const CVxStructOrder& order = shell.parked[0];
    EXPECT_EQ(CVxEnumOrderKind::LocalCondition, order.OrderKind.code);
    EXPECT_EQ(CVxEnumParkedStatus::NotSent, order.ParkedStatus.code);
    EXPECT_EQ(1u, order.UniqueID.GetSequence());
    EXPECT_EQ(CVxEnumCompareType::GreaterEqual, order.ConditionCompare.code);
    EXPECT_DOUBLE_EQ(3001, order.ConditionPrice.value);
    EXPECT_DOUBLE_EQ(3010, order.Price.price.value);
    EXPECT_DOUBLE_EQ(2, order.Volume.volume.value);
    EXPECT_EQ(CVxEnumOffsetFlag::Open, order.Offset.code);
    EXPECT_EQ(CVxEnumExchangeType::SHFE, order.ExchangeID.code);

    // With 开平 showing the preview and server conditional orders the box says why not.
    Config().m_LocalConditionOrder = false;
    Testing::ClickCenter(Control(panel, 3311));
    Type(panel.VolumeInput().GetEditWindow(), "4");
    Testing::ClickCenter(Control(panel, 3321));
    ASSERT_TRUE(Visible(panel, 3305));
    Recorder errors;
    Testing::ClickCenter(Control(panel, 3324));
    Testing::Pump();
    ASSERT_EQ(1u, errors.boxes.size());
    EXPECT_NE(std::string::npos, errors.boxes[0].find("您现在使用的是服务器条件单"));
    EXPECT_EQ(1u, shell.parked.size());
}

TEST_F(Panels, SubscribedOnlyWhileItsPaneIsVisible) {
    CViewInsertOrderStand panel;
    Open(panel);
    ASSERT_TRUE(panel.IsSubscribed());
    Dispatcher::CDispatcher& dispatcher = *Dispatcher::CDispatcher::GetInstance();
    const std::size_t subscriptions = dispatcher.SubscriptionCount();
    panel.BroadcastApplySettings(nullptr);
    EXPECT_EQ(subscriptions, dispatcher.SubscriptionCount());  // applied again: nothing doubled
    EXPECT_TRUE(IsWindowEnabled(Control(panel, 3324)));

    // Hidden: no fills, no focus requests; the parked button follows its pane.
    Config().m_PaneConfig.At("标准下单板").IsVisible = false;
    Config().m_PaneConfig.At("预埋单").IsVisible = false;
    panel.BroadcastApplySettings(nullptr);
    EXPECT_FALSE(panel.IsSubscribed());
    EXPECT_FALSE(IsWindowEnabled(Control(panel, 3324)));
    service->FillOrderPanels("rb2410", CVxEnumDirection::Sell, CVxEnumOffsetFlag::Close, Limit(3000), Lots(1), '1');
    Testing::Pump();
    EXPECT_EQ("", GetWindowText(panel.InstrumentInput().GetEditWindow()));

    // Shown again: subscribed once more; a request to another panel leaves it alone.
    Config().m_PaneConfig.At("标准下单板").IsVisible = true;
    panel.BroadcastApplySettings(nullptr);
    EXPECT_EQ(subscriptions, dispatcher.SubscriptionCount());
    Dispatcher::CDispatcherAgentWindow sender("TestSender");
    SetFocus(Control(panel, 3320));
    sender.Post(CTopic(Item("横条下单板", "FocusToInstrument")));
    Testing::Pump();
    EXPECT_EQ(Control(panel, 3320), GetFocus());
    sender.Post(CTopic(Item("标准下单板", "FocusToInstrument")));
    Testing::Pump();
    EXPECT_TRUE(IsChild(panel.InstrumentInput(), GetFocus()));
}

}  // namespace
}  // namespace OrderTest
