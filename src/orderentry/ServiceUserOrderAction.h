// The order service: the one place where user gestures become orders. It prepares every
// order (checks, the automatic open/close split, cancels first, volume pieces, risk
// limits) into a pack of requests, hands each pack to a fresh order channel, turns the
// clicks of the quote, order and position lists and of the quote tiles into orders,
// cancels and modifications, takes the keyboard fast keys from the main window, and
// fills and focuses the order panels. It is the dispatcher agent
// "ServiceUserOrderAction", offering ("APP_ORDERACTION", "PrepareMakeOrder" |
// "MakeOrderByPanel" | "CancelOrderByDescriptor", 0x80000000). GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "datatype/ConfigRecords.h"
#include "datatype/VxOrder.h"
#include "datatype/VxPosition.h"
#include "dispatcher/DispatcherAgent.h"
#include "orderentry/OrderChannel.h"

class CConfig;
class CVxCore;

class ServiceUserOrderAction : public Dispatcher::CDispatcherAgentWindow {
public:
    using CVxEnumUserAction = VxDataType::CVxEnumUserAction;

    // Fetches the settings record and the core, makes the channel factory and subscribes.
    ServiceUserOrderAction();
    ~ServiceUserOrderAction() override;

    // ---- Preparation.

    // Turns one order as the user described it into the pack of requests that carry it
    // out; false, with the pack empty and its error text set, when it is refused. An
    // insert above the exchange's largest order is refused in a pack marked typed and
    // cut into pieces the exchange takes in any other (KeepToExchangeLimits).
    bool PrepareMakeOrder(VxDataType::CVxOrderActionPack& pack, const VxDataType::CVxTypeInstrumentID& instrument,
                          VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumOffsetFlag offset,
                          const VxDataType::CVxDescriptorPrice& price, VxDataType::CVxDescriptorVolume volume,
                          VxDataType::CVxEnumHedgeFlag hedge);

    // The automatic split of an order that only closes: what cannot be closed is not
    // opened on the other side. False (pack empty, error text set) when nothing closes.
    bool PrepareCloseOnly(VxDataType::CVxOrderActionPack& pack, const VxDataType::CVxTypeInstrumentID& instrument,
                          VxDataType::CVxEnumDirection direction, const VxDataType::CVxDescriptorPrice& price,
                          const VxDataType::CVxDescriptorVolume& volume, VxDataType::CVxEnumHedgeFlag hedge);

    // ---- Orders, cancels and modifications.

    // The order of an order panel, confirmed by m_OrderPanelNeedConfirm.
    void MakeOrderByPanel(const VxDataType::CVxTypeInstrumentID& instrument, VxDataType::CVxEnumDirection direction,
                          VxDataType::CVxEnumOffsetFlag offset, const VxDataType::CVxDescriptorPrice& price,
                          const VxDataType::CVxDescriptorVolume& volume, VxDataType::CVxEnumHedgeFlag hedge);
    // The common gesture path by the action code in *action (which a confirmation's
    // "以后不再确认" turns from 1 into 2): send with or without confirmation, or fill the
    // order panels and move their focus. closeOnly sends the automatic split without
    // its opening inserts (quick close). False when the gesture went no further: no
    // action, an order refused or not confirmed.
    bool MakeOrder(const VxDataType::CVxDescriptorPrice& price, const VxDataType::CVxDescriptorVolume& volume,
                   const VxDataType::CVxTypeInstrumentID& instrument, CVxEnumUserAction* action,
                   VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumOffsetFlag offset,
                   VxDataType::CVxEnumHedgeFlag hedge, bool closeOnly = false);
    // Hands a non-empty pack to a fresh channel; replacements size the new orders of a
    // modification. False when the pack was empty, its confirmation refused, or the
    // trading connection is down (then the trader is told, and the log says it).
    bool MakeOrderPack(const VxDataType::CVxOrderActionPack& pack, const std::string& description, bool* confirm,
                       CVxEnumOrderPackAction action,
                       const std::map<std::size_t, COrderReplacement>& replacements = {});
    // Cancels the cancelable orders the descriptor selects, all at once.
    void CancelOrderByDescriptor(const VxDataType::CVxDescriptorOrderAlive& descriptor);
    // Appends a cancel and a new order for each order the descriptor selects, mode 1 at
    // a new price, mode 2 with a new volume; stops at the first order that would not
    // change, or whose new order an order panel would refuse (the pack's error text then
    // says why).
    // The new orders' replacement plans go into `replacements`.
    void ModifyOrders(const VxDataType::CVxDescriptorOrderAlive& descriptor, int mode,
                      const VxDataType::CVxDescriptorPrice& newPrice, const VxDataType::CVxTypeVolume& newVolume,
                      VxDataType::CVxOrderActionPack& pack, std::map<std::size_t, COrderReplacement>& replacements);

    // ---- Order panels.

    // Posts ("GUI_ORDERPANEL", "FillOrder", 1) with the six values.
    void FillOrderPanels(const VxDataType::CVxTypeInstrumentID& instrument, VxDataType::CVxEnumDirection direction,
                         VxDataType::CVxEnumOffsetFlag offset, const VxDataType::CVxDescriptorPrice& price,
                         const VxDataType::CVxDescriptorVolume& volume, VxDataType::CVxEnumHedgeFlag hedge);
    // Posts the focus request of the target (1 instrument, 2 direction, 3 offset,
    // 5 price, 6 volume, 7 order button) to the panel the user works with.
    void FocusOrderPanel(int target);

    // A buy at the ask or a sell at the bid while the spread is wider than
    // m_PriceBidAskRangeLimit ticks.
    bool IsSpreadTooWide(const VxDataType::CVxDescriptorPrice& price, const VxDataType::CVxTypeInstrumentID& instrument,
                         VxDataType::CVxEnumDirection direction);
    // "下单: 价格 %s, %s %s %s %s手", with the offset as it goes out: a 平今 or 平昨 the
    // instrument's exchange takes as 平仓 reads 平仓, as the requests of its pack do.
    std::string MakeOrderDescription(const VxDataType::CVxDescriptorPrice& price,
                                            VxDataType::CVxEnumOffsetFlag offset,
                                            VxDataType::CVxEnumDirection direction,
                                            const VxDataType::CVxTypeInstrumentID& instrument,
                                            const VxDataType::CVxDescriptorVolume& volume) const;
    // "撤单" texts of a cancel descriptor: the OrderIDs of the given orders the core
    // knows, or the selection's text.
    std::string DescribeOrderSelection(const VxDataType::CVxDescriptorOrderAlive& descriptor);

    // ---- Mouse gestures.

    void OnQuoteMouseAction(const Dispatcher::CTopic& topic, const VxDataType::CVxStructQuote& quote,
                            CVxEnumUserAction* action);
    void OnOrderListDoubleClicked(const Dispatcher::CTopic& topic, const VxDataType::CVxStructOrder& order);
    void OnOrderListModified(const Dispatcher::CTopic& topic, const VxDataType::CVxStructOrder& order);
    void OnPositionMouseAction(const Dispatcher::CTopic& topic, const VxDataType::CVxStructPosition& position,
                               CVxEnumUserAction* action);
    void OnPositionDetailMouseAction(const Dispatcher::CTopic& topic, const VxDataType::CVxStructPositionDetail& detail,
                                     CVxEnumUserAction* action);
    void OnPositionCombineMouseAction(const Dispatcher::CTopic& topic,
                                      const VxDataType::CVxStructPositionCombine& combine, CVxEnumUserAction* action);
    // The reverse: closes the position at the market and opens what was closed on the
    // other side.
    void NegPosition(const VxDataType::CVxStructPosition& position);

    // ---- Keyboard.

    // A key pressed anywhere in the program; sets *handled when it was one of the
    // user's fast keys.
    void OnFastKey(Platform::HWND focus, int key, bool ctrl, bool alt, bool shift, bool* handled);
    void MakeOrderByFastKey(VxDataType::CVxStructOrderFastKey& key);

    APP_STRATEGY_MakeOrderNormal& ChannelFactory() { return *m_pFactory; }

private:
    void Subscribe();
    void ShowError(const std::string& text);
    // PrepareMakeOrder, or with closeOnly its automatic split without the inserts that
    // open (and without the limits on opening).
    bool Prepare(VxDataType::CVxOrderActionPack& pack, const VxDataType::CVxTypeInstrumentID& instrument,
                 VxDataType::CVxEnumDirection direction, VxDataType::CVxEnumOffsetFlag offset,
                 const VxDataType::CVxDescriptorPrice& price, VxDataType::CVxDescriptorVolume volume,
                 VxDataType::CVxEnumHedgeFlag hedge, bool closeOnly);
    // Each insert of the pack no larger than its exchange takes in one order (the
    // instrument's largest limit or market order): in a typed pack one above it refuses
    // the pack, naming the largest (false); in any other it is cut into pieces of the
    // largest and the rest, each a request of its own.
    bool KeepToExchangeLimits(VxDataType::CVxOrderActionPack& pack);
    // The risk limits on an order that opens `opened` lots; the refusal's text or empty.
    std::string CheckLimits(const VxDataType::CVxStructInstrument& instrument, VxDataType::CVxEnumDirection direction,
                            double opened, const VxDataType::CVxTypePrice& price,
                            VxDataType::CVxEnumOrderPriceType priceType);
    // False when the click went no further (as MakeOrder).
    bool MakeOrderByQuoteClick(const VxDataType::CVxStructQuote& quote, const std::string& column, int clickedVolume,
                               CVxEnumUserAction* action);
    // A click on a quote or a position. A double click begins with a single click, which
    // may have switched and filled the order panels: when the double click's order goes no
    // further, the panels are told to take back what the gesture changed.
    void RunClick(CVxEnumUserAction* action, const std::function<bool()>& gesture);
    // The order of a click on a position; false when it went no further (as MakeOrder).
    bool MakeOrderAgainstPosition(const Dispatcher::CTopic& topic, const VxDataType::CVxStructPosition& row,
                                  CVxEnumUserAction* action);
    // 一键清仓: every position closed at the stop-loss price without confirmation; the
    // positions it cannot close are named with their reasons in one error box and logged.
    void CleanAllPositions();
    // The order-action keys; true when the key was one of them.
    bool OnOrderActionKey(Platform::HWND focus, const VxDataType::CMultiKey& key);

    CConfig* m_pConfig;
    CVxCore* m_pCore;
    std::unique_ptr<APP_STRATEGY_MakeOrderNormal> m_pFactory;
    // The channel the next pack goes to; replaced before each pack starts.
    APP_STRATEGY_MakeOrderNormal* m_pPrepared = nullptr;
    // The trading front was lost and is not logged in again: packs are refused.
    bool m_bTradeDown = false;
    // The statement of a log-in is shown and not answered yet.
    bool m_bStatementShown = false;
};
