// The order service's subscriptions and shared paths: the panel order, the common
// gesture path, handing packs to channels, cancels and modifications by descriptor,
// and filling and focusing the order panels.
#include "orderentry/ServiceUserOrderAction.h"

#include <algorithm>
#include <boost/tuple/tuple.hpp>
#include <vector>

#include "api/ApiGateway.h"
#include "core/VxCore.h"
#include "listctrl/ListGestures.h"
#include "log/Logger.h"
#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderTopics.h"
#include "settings/Config.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

// What a refused pack says while the session waits for the day's statement.
constexpr const char* kStatementWaitsOrderNotSent = "结算单等待确认, 报单未发出: 请先确认结算单";
constexpr const char* kStatementWaitsCancelNotSent = "结算单等待确认, 撤单未发出: 请先确认结算单";

CTopic OrderService(const char* name) { return CTopic(Item(OrderTopics::kOrderAction, name, OrderTopics::kServiceInt)); }

CTopic QuoteBlockGesture(const char* gesture) {
    return CTopic(Item("QuoteBlock", "MouseAction")).AddItem(Item("MouseAction", gesture));
}

// The selected orders in a fixed order (the core's selection is a set of pointers).
std::vector<CVxStructOrder*> Sorted(const std::set<CVxStructOrder*>& orders) {
    std::vector<CVxStructOrder*> sorted(orders.begin(), orders.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const CVxStructOrder* a, const CVxStructOrder* b) { return a->UniqueID < b->UniqueID; });
    return sorted;
}

}  // namespace

ServiceUserOrderAction::ServiceUserOrderAction()
    : CDispatcherAgentWindow("ServiceUserOrderAction"), m_pConfig(&CConfig::GetInstance()),
      m_pCore(&CVxCore::GetInstance()), m_pFactory(std::make_unique<APP_STRATEGY_MakeOrderNormal>(true, 0)) {
    Subscribe();
}

ServiceUserOrderAction::~ServiceUserOrderAction() = default;

void ServiceUserOrderAction::Subscribe() {
    using Prepare = void(CVxOrderActionPack&, const CVxTypeInstrumentID&, CVxEnumDirection, CVxEnumOffsetFlag,
                         const CVxDescriptorPrice&, const CVxDescriptorVolume&, CVxEnumHedgeFlag);
    using Panel = void(const CVxTypeInstrumentID&, CVxEnumDirection, CVxEnumOffsetFlag, const CVxDescriptorPrice&,
                       const CVxDescriptorVolume&, CVxEnumHedgeFlag);
    CDispatcherAgent::Subscribe(
        OrderService(OrderTopics::kPrepareMakeOrder),
        boost::function<Prepare>([this](CVxOrderActionPack& pack, const CVxTypeInstrumentID& id, CVxEnumDirection d,
                                        CVxEnumOffsetFlag o, const CVxDescriptorPrice& p, const CVxDescriptorVolume& v,
                                        CVxEnumHedgeFlag h) { PrepareMakeOrder(pack, id, d, o, p, v, h); }));
    CDispatcherAgent::Subscribe(
        OrderService(OrderTopics::kMakeOrderByPanel),
        boost::function<Panel>([this](const CVxTypeInstrumentID& id, CVxEnumDirection d, CVxEnumOffsetFlag o,
                                      const CVxDescriptorPrice& p, const CVxDescriptorVolume& v,
                                      CVxEnumHedgeFlag h) { MakeOrderByPanel(id, d, o, p, v, h); }));
    CDispatcherAgent::Subscribe(OrderService(OrderTopics::kCancelOrderByDescriptor),
                                boost::function<void(const CVxDescriptorOrderAlive&)>(
                                    [this](const CVxDescriptorOrderAlive& d) { CancelOrderByDescriptor(d); }));
    // The trading connection as the status bar shows it: down from a lost front until the
    // next login, which waits for the day's statement when the login shows it.
    CDispatcherAgent::Subscribe(CTopic(Item(OrderTopics::kGuiMessage, "FrontDisconnected")), boost::function<void()>([this] {
                                    m_bTradeDown = true;
                                    m_bStatementShown = false;
                                }));
    CDispatcherAgent::Subscribe(CTopic(Item(OrderTopics::kGuiMessage, "TradeLoginSuccess")),
                                boost::function<void()>([this] { m_bTradeDown = false; }));
    CDispatcherAgent::Subscribe(CTopic(Item("GUI_DialogSettlementInfo", "Show")),
                                boost::function<void()>([this] { m_bStatementShown = true; }));
    for (const char* answer : {"ClickedConfirm", "ClickedCancel"}) {
        CDispatcherAgent::Subscribe(CTopic(Item("GUI_DialogSettlementInfo", answer)),
                                    boost::function<void()>([this] { m_bStatementShown = false; }));
    }

    CConfig& config = *m_pConfig;
    using namespace ListGesture;
    auto quote = [this](CVxEnumUserAction* action) {
        return boost::function<void(const CTopic&, const CVxStructQuote&)>(
            [this, action](const CTopic& topic, const CVxStructQuote& row) { OnQuoteMouseAction(topic, row, action); });
    };
    CDispatcherAgent::Subscribe(Topic<CVxStructQuote>(kLeftClicked), quote(&config.m_MouseQuoteSingleAction));
    CDispatcherAgent::Subscribe(Topic<CVxStructQuote>(kDoubleClicked), quote(&config.m_MouseQuoteDoubleAction));
    CDispatcherAgent::Subscribe(QuoteBlockGesture("LeftClicked"), quote(&config.m_MouseQuoteSingleAction));
    CDispatcherAgent::Subscribe(QuoteBlockGesture("DoubleClicked"), quote(&config.m_MouseQuoteDoubleAction));
    CDispatcherAgent::Subscribe(Topic<CVxStructOrder>(kDoubleClicked),
                                boost::function<void(const CTopic&, const CVxStructOrder&)>(
                                    [this](const CTopic& t, const CVxStructOrder& o) { OnOrderListDoubleClicked(t, o); }));
    CDispatcherAgent::Subscribe(Topic<CVxStructOrder>(kModified),
                                boost::function<void(const CTopic&, const CVxStructOrder&)>(
                                    [this](const CTopic& t, const CVxStructOrder& o) { OnOrderListModified(t, o); }));
    auto position = [this](CVxEnumUserAction* action) {
        return boost::function<void(const CTopic&, const CVxStructPosition&)>(
            [this, action](const CTopic& t, const CVxStructPosition& p) { OnPositionMouseAction(t, p, action); });
    };
    CDispatcherAgent::Subscribe(Topic<CVxStructPosition>(kLeftClicked), position(&config.m_MousePositionSingleAction));
    CDispatcherAgent::Subscribe(Topic<CVxStructPosition>(kDoubleClicked), position(&config.m_MousePositionDoubleAction));
    CDispatcherAgent::Subscribe(CTopic(Item("Position", "NegPosition")),
                                boost::function<void(const CVxStructPosition&)>(
                                    [this](const CVxStructPosition& p) { NegPosition(p); }));
    auto detail = [this](CVxEnumUserAction* action) {
        return boost::function<void(const CTopic&, const CVxStructPositionDetail&)>(
            [this, action](const CTopic& t, const CVxStructPositionDetail& d) {
                OnPositionDetailMouseAction(t, d, action);
            });
    };
    CDispatcherAgent::Subscribe(Topic<CVxStructPositionDetail>(kLeftClicked), detail(&config.m_MousePositionSingleAction));
    CDispatcherAgent::Subscribe(Topic<CVxStructPositionDetail>(kDoubleClicked),
                                detail(&config.m_MousePositionDoubleAction));
    auto combine = [this](CVxEnumUserAction* action) {
        return boost::function<void(const CTopic&, const CVxStructPositionCombine&)>(
            [this, action](const CTopic& t, const CVxStructPositionCombine& c) {
                OnPositionCombineMouseAction(t, c, action);
            });
    };
    CDispatcherAgent::Subscribe(Topic<CVxStructPositionCombine>(kLeftClicked),
                                combine(&config.m_MousePositionSingleAction));
    CDispatcherAgent::Subscribe(Topic<CVxStructPositionCombine>(kDoubleClicked),
                                combine(&config.m_MousePositionDoubleAction));
}

void ServiceUserOrderAction::ShowError(const std::string& text) {
    Post(CTopic(Item(OrderTopics::kMessageBox, "ShowText", 2)),
         CVxParam(boost::tuple<std::string, std::string>(text, OrderTopics::kErrorTitle)));
}

std::string ServiceUserOrderAction::MakeOrderDescription(const CVxDescriptorPrice& price, CVxEnumOffsetFlag offset,
                                                         CVxEnumDirection direction,
                                                         const CVxTypeInstrumentID& instrument,
                                                         const CVxDescriptorVolume& volume) const {
    const CVxStructInstrument* record = m_pCore->FindInstrument(instrument);
    const CVxEnumOffsetFlag sent = record ? m_pCore->ExchangeOffset(*record, offset) : offset;
    return "下单: 价格 " + price.ToString() + ", " + sent.ToString() + " " + direction.ToWord() + " " +
           instrument.ToString() + " " + volume.ToString() + "手";
}

void ServiceUserOrderAction::MakeOrderByPanel(const CVxTypeInstrumentID& instrument, CVxEnumDirection direction,
                                              CVxEnumOffsetFlag offset, const CVxDescriptorPrice& price,
                                              const CVxDescriptorVolume& volume, CVxEnumHedgeFlag hedge) {
    CVxOrderActionPack pack;
    pack.m_bTyped = true;
    if (!PrepareMakeOrder(pack, instrument, direction, offset, price, volume, hedge)) {
        ShowError(pack.m_ErrorText);
        return;
    }
    MakeOrderPack(pack, MakeOrderDescription(price, offset, direction, instrument, volume),
                  &m_pConfig->m_OrderPanelNeedConfirm, CVxEnumOrderPackAction::Sequential);
}

bool ServiceUserOrderAction::MakeOrder(const CVxDescriptorPrice& price, const CVxDescriptorVolume& volume,
                                       const CVxTypeInstrumentID& instrument, CVxEnumUserAction* action,
                                       CVxEnumDirection direction, CVxEnumOffsetFlag offset, CVxEnumHedgeFlag hedge,
                                       bool closeOnly) {
    if (!action) return false;
    int code = action->code;
    if (code == CVxEnumUserAction::NoAction) return false;
    if (code == CVxEnumUserAction::SendWithoutConfirm && IsSpreadTooWide(price, instrument, direction)) {
        code = CVxEnumUserAction::SendWithConfirm;
    }
    if (code == CVxEnumUserAction::SendWithConfirm || code == CVxEnumUserAction::SendWithoutConfirm) {
        CVxOrderActionPack pack;
        // A quick close of the selected positions is a batch the terminal sends in turn.
        pack.m_bTyped = !closeOnly;
        const bool prepared = closeOnly ? PrepareCloseOnly(pack, instrument, direction, price, volume, hedge)
                                        : PrepareMakeOrder(pack, instrument, direction, offset, price, volume, hedge);
        if (!prepared) {
            ShowError(pack.m_ErrorText);
            return false;
        }
        bool confirm = code == CVxEnumUserAction::SendWithConfirm;
        const bool sent = MakeOrderPack(pack, MakeOrderDescription(price, offset, direction, instrument, volume),
                                        &confirm, CVxEnumOrderPackAction::Sequential);
        // "以后不再确认": the gesture's setting sends without confirmation from now on.
        if (code == CVxEnumUserAction::SendWithConfirm && !confirm) {
            *action = CVxEnumUserAction::SendWithoutConfirm;
        }
        return sent;
    }
    FillOrderPanels(instrument, direction, offset, price, volume, hedge);
    switch (code) {
        case CVxEnumUserAction::FillToInstrument: FocusOrderPanel(1); break;
        case CVxEnumUserAction::FillToDirection: FocusOrderPanel(2); break;
        case CVxEnumUserAction::FillToOffset: FocusOrderPanel(3); break;
        case CVxEnumUserAction::FillToVolume: FocusOrderPanel(6); break;
        case CVxEnumUserAction::FillToPrice: FocusOrderPanel(5); break;
        case CVxEnumUserAction::FillToOrderButton: FocusOrderPanel(7); break;
        default: break;
    }
    return true;
}

bool ServiceUserOrderAction::IsSpreadTooWide(const CVxDescriptorPrice& price, const CVxTypeInstrumentID& instrument,
                                             CVxEnumDirection direction) {
    using Kind = CVxDescriptorPrice::DescType;
    const bool opposite = (price.kind == Kind::Ask1 && direction == CVxEnumDirection::Buy) ||
                          (price.kind == Kind::Bid1 && direction == CVxEnumDirection::Sell);
    if (!opposite || m_pConfig->m_PriceBidAskRangeLimit == 0) return false;
    const CVxStructQuote* quote = m_pCore->GetQuote(instrument);
    if (!quote) return false;
    // A missing side is as wide as a spread gets: ask.
    if (!quote->AskPrice1.IsValid() || !quote->BidPrice1.IsValid()) return true;
    const CVxStructInstrument* record = m_pCore->FindInstrument(instrument);
    const double tick = record ? record->PriceTick.value : 0.0;
    return m_pConfig->m_PriceBidAskRangeLimit * tick < quote->AskPrice1.value - quote->BidPrice1.value - 1e-9;
}

bool ServiceUserOrderAction::MakeOrderPack(const CVxOrderActionPack& pack, const std::string& description,
                                           bool* confirm, CVxEnumOrderPackAction action,
                                           const std::map<std::size_t, COrderReplacement>& replacements) {
    if (pack.m_Actions.empty()) return false;
    if (m_bTradeDown) {
        // Refused before any confirmation: nothing could reach the broker.
        const bool cancelsOnly = std::none_of(pack.m_Actions.begin(), pack.m_Actions.end(), [](const CVxOrderAction& a) {
            return a.Action == CVxEnumOrderAction::Insert;
        });
        // Logged in again, the session waits for the new day's statement to be confirmed.
        const std::string reason = m_bStatementShown ? (cancelsOnly ? kStatementWaitsCancelNotSent : kStatementWaitsOrderNotSent)
                                                     : (cancelsOnly ? kTradeDownCancelNotSent : kTradeDownOrderNotSent);
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER", reason + " (" + description + ")");
        ShowError(reason);
        return false;
    }
    if (!m_pPrepared) m_pPrepared = m_pFactory->CreateInstance(nullptr);
    // The channel is taken and its successor made before it starts: packs made while its
    // confirmation is shown (a triggered order) go to the fresh one.
    APP_STRATEGY_MakeOrderNormal* channel = m_pPrepared;
    m_pPrepared = m_pFactory->CreateInstance(nullptr);
    for (const auto& [index, replacement] : replacements) channel->SetReplacement(index, replacement);
    return channel->StartMakeOrder(description, pack, action, confirm);
}

std::string ServiceUserOrderAction::DescribeOrderSelection(const CVxDescriptorOrderAlive& descriptor) {
    using Kind = CVxDescriptorOrderAlive::DescType;
    switch (descriptor.kind.code) {
        case Kind::GivenIds: {
            // The orders' numbers, a comma between two.
            std::string numbers;
            for (const CVxOrderUniqueID& id : descriptor.ids) {
                const CVxStructOrder* order = m_pCore->FindOrder(id);
                if (order) numbers += (numbers.empty() ? "" : ",") + order->OrderID.ToString();
            }
            return ": " + numbers;
        }
        case Kind::Instrument: return "所有" + descriptor.instrument.ToString() + "委托单";
        case Kind::Direction: return "所有" + descriptor.direction.ToWord() + "委托单";
        case Kind::InstrumentAndDirection:
            return "所有" + descriptor.instrument.ToString() + descriptor.direction.ToWord() + "委托单";
        default: return CVxDescriptorOrderAlive::KindToString(descriptor.kind.code);
    }
}

void ServiceUserOrderAction::CancelOrderByDescriptor(const CVxDescriptorOrderAlive& descriptor) {
    std::set<CVxStructOrder*> selected;
    m_pCore->SelectOrders(descriptor, selected);
    CVxOrderActionPack pack;
    for (CVxStructOrder* order : Sorted(selected)) {
        if (order->IsCancelable()) pack.m_Actions.emplace_back(order);
    }
    MakeOrderPack(pack, "撤单" + DescribeOrderSelection(descriptor), &m_pConfig->m_bConfirmBeforeCancel,
                  CVxEnumOrderPackAction::Parallel);
}

void ServiceUserOrderAction::ModifyOrders(const CVxDescriptorOrderAlive& descriptor, int mode,
                                          const CVxDescriptorPrice& newPrice, const CVxTypeVolume& newVolume,
                                          CVxOrderActionPack& pack,
                                          std::map<std::size_t, COrderReplacement>& replacements) {
    std::set<CVxStructOrder*> selected;
    m_pCore->SelectOrders(descriptor, selected);
    for (CVxStructOrder* order : Sorted(selected)) {
        CVxTypePrice price = order->Price.price;
        CVxTypeVolume volume = order->VolumeTotal;
        CVxEnumOrderPriceType priceType = order->PriceType;
        CVxDescriptorPrice resolved = newPrice;
        if (mode == COrderReplacement::NewPrice) {
            if (order->Price == newPrice) break;
            if (resolved.kind == CVxDescriptorPrice::DescType::Market) {
                priceType = CVxEnumOrderPriceType::AnyPrice;
                price.value = 0;
            } else if (m_pCore->ResolvePriceDescriptor(resolved, order->InstrumentID, order->Direction)) {
                priceType = CVxEnumOrderPriceType::LimitPrice;
                price = resolved.price;
            } else {
                break;  // no price to order at: the order stays as it is
            }
            // A price taken from the quote that the order already has changes nothing.
            if (resolved.IsQuoteRule() && order->Price == CVxDescriptorPrice(price)) break;
        } else {
            if (!(order->VolumeTotal != newVolume)) break;
            // Fewer than one lot is no order; the working order stays as it is.
            if (!newVolume.IsValid() || newVolume.value < 1 - 1e-9) break;
            volume = newVolume;
        }
        // The new order is checked as one typed in an order panel is (the exchange's
        // largest order, the tick, the day's limits, the margin) before the cancel goes:
        // one that could not go leaves the working order as it is, and the trader hears why.
        CVxDescriptorPrice checked(price);
        if (priceType != CVxEnumOrderPriceType::LimitPrice) checked.kind = CVxDescriptorPrice::DescType::Market;
        CVxOrderActionPack replacement;
        replacement.m_bTyped = true;
        if (!PrepareMakeOrder(replacement, order->InstrumentID, order->Direction, order->Offset, checked,
                              CVxDescriptorVolume(volume), order->HedgeFlag)) {
            pack.m_ErrorText = replacement.m_ErrorText;
            break;
        }
        pack.m_Actions.emplace_back(order);
        pack.m_Actions.emplace_back(order->InstrumentID, order->Direction, order->Offset, price, volume, priceType,
                                    order->HedgeFlag);
        // The new order goes once the cancel succeeded: a price taken from the quote is
        // taken again then.
        if (mode == COrderReplacement::NewPrice) pack.m_Actions.back().PriceRule = resolved;
        COrderReplacement& plan = replacements[pack.m_Actions.size() - 1];
        plan.mode = mode;
        plan.tradedWhenBuilt = order->VolumeTraded.IsValid() ? order->VolumeTraded.value : 0.0;
        plan.newVolume = newVolume.value;
    }
}

void ServiceUserOrderAction::FillOrderPanels(const CVxTypeInstrumentID& instrument, CVxEnumDirection direction,
                                             CVxEnumOffsetFlag offset, const CVxDescriptorPrice& price,
                                             const CVxDescriptorVolume& volume, CVxEnumHedgeFlag hedge) {
    Post(CTopic(Item(OrderTopics::kOrderPanel, "FillOrder", 1)),
         CVxParam(boost::tuple<CVxTypeInstrumentID, CVxEnumDirection, CVxEnumOffsetFlag, CVxDescriptorPrice,
                               CVxDescriptorVolume, CVxEnumHedgeFlag>(instrument, direction, offset, price, volume,
                                                                      hedge)));
}

void ServiceUserOrderAction::FocusOrderPanel(int target) {
    const char* request = nullptr;
    switch (target) {
        case 1: request = "FocusToInstrument"; break;
        case 2: request = "FocusToDirection"; break;
        case 3: request = "FocusToOffset"; break;
        case 5: request = "FocusToPrice"; break;
        case 6: request = "FocusToVolume"; break;
        case 7: request = "FocusToOKButton"; break;
        default: return;
    }
    OrderEntry::IOrderEntryShell& shell = OrderEntry::Shell();
    const std::vector<OrderEntry::OrderPanelWindow> panels = shell.OrderPanels();
    const Platform::HWND mainFrame = shell.MainFrameWindow();
    const Platform::HWND focusedPane = shell.FocusedPaneWindow();
    const OrderEntry::OrderPanelWindow* chosen = nullptr;
    for (const auto& panel : panels) {
        if (panel.parent != mainFrame) {
            chosen = &panel;
            break;
        }
    }
    for (const auto& panel : panels) {
        if (panel.visible) {
            chosen = &panel;
            break;
        }
    }
    for (const auto& panel : panels) {
        if (focusedPane && panel.parent == focusedPane) {
            chosen = &panel;
            break;
        }
    }
    if (chosen) Post(CTopic(Item(chosen->agentName, request, 0)));
}
