// Mouse order gestures: clicks on quotes and quote tiles, double clicks and edits in the
// order lists, clicks on positions, position details and combined positions, and the
// reverse of a position.
#include <algorithm>
#include <chrono>

#include "core/VxCore.h"
#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderQuestions.h"
#include "orderentry/OrderTopics.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "settings/Config.h"

using namespace VxDataType;
using Dispatcher::CTopic;

namespace {

using PriceKind = CVxDescriptorPrice::DescType;

CVxDescriptorPrice KindPrice(int kind, int ticks) {
    CVxDescriptorPrice price;
    price.kind = kind;
    price.adjustment = ticks;
    return price;
}

CVxDescriptorVolume Preset() {
    CVxDescriptorVolume volume;
    volume.kind = CVxDescriptorVolume::DescType::Preset;
    return volume;
}

bool IsFillAction(const CVxEnumUserAction* action) {
    return action && action->code != CVxEnumUserAction::NoAction && action->code != CVxEnumUserAction::SendWithConfirm &&
           action->code != CVxEnumUserAction::SendWithoutConfirm;
}

CVxDescriptorOrderAlive SingleOrder(const CVxOrderUniqueID& id) {
    CVxDescriptorOrderAlive descriptor;
    descriptor.kind = CVxDescriptorOrderAlive::DescType::GivenIds;
    descriptor.ids.push_back(id);
    return descriptor;
}

// The close-volume choice of a gesture: 1 counts as 0 while Alt switches it.
int CloseVolumeChoice(const CConfig& config) {
    const int choice = config.m_DefualtCloseVolumeSelect;
    if (choice == 1 && config.m_bAltSwitchAutoClose && OrderEntry::Shell().IsAltDown()) return 0;
    return choice;
}

}  // namespace

void ServiceUserOrderAction::RunClick(CVxEnumUserAction* action, const std::function<bool()>& gesture) {
    const auto clicked = std::chrono::steady_clock::now();
    const bool doubleClick =
        action == &m_pConfig->m_MouseQuoteDoubleAction || action == &m_pConfig->m_MousePositionDoubleAction;
    if (!gesture() && doubleClick) {
        Post(CTopic(Dispatcher::Item(OrderTopics::kOrderPanel, OrderTopics::kUndoGesture, 1)), CVxParam(clicked));
    }
}

void ServiceUserOrderAction::OnQuoteMouseAction(const CTopic& topic, const CVxStructQuote& quote,
                                                CVxEnumUserAction* action) {
    RunClick(action, [&] { return MakeOrderByQuoteClick(quote, topic.GetValue("ColName"), topic.GetInt("Volume"), action); });
}

bool ServiceUserOrderAction::MakeOrderByQuoteClick(const CVxStructQuote& quote, const std::string& column,
                                                   int clickedVolume, CVxEnumUserAction* action) {
    const CConfig& config = *m_pConfig;
    CVxDescriptorVolume volume = Preset();
    if (clickedVolume != 0) volume = CVxDescriptorVolume(CVxTypeVolume(clickedVolume));
    CVxDescriptorPrice price;
    CVxEnumDirection direction = CVxEnumDirection::Buy;
    const bool bidSide = column == "买价" || column == "买量";
    const bool askSide = column == "卖价" || column == "卖量";
    if (bidSide || askSide) {
        price = KindPrice(bidSide ? PriceKind::Bid1 : PriceKind::Ask1, config.m_MousePriceAdjust.value);
        direction = bidSide ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
    } else if (column == "涨停价") {
        price = CVxDescriptorPrice(quote.UpperLimitPrice);
        direction = CVxEnumDirection::Sell;
    } else if (column == "跌停价") {
        price = CVxDescriptorPrice(quote.LowerLimitPrice);
        direction = CVxEnumDirection::Buy;
    } else {
        return false;
    }
    if (config.m_MouseQuoteActionDirectionSelect == 0) direction = direction.Opposite();
    if (config.m_AllowCtrlChangeDirection && OrderEntry::Shell().IsCtrlDown()) direction = direction.Opposite();

    if (config.m_QuoteUseClickedVolume && (column == "买量" || column == "卖量")) {
        const CVxTypeVolume& offered = direction == CVxEnumDirection::Buy ? quote.AskVolume1 : quote.BidVolume1;
        double lots = offered.IsValid() ? offered.value : 0.0;
        const CVxStructInstrument* instrument = m_pCore->FindInstrument(quote.InstrumentID);
        if (instrument && instrument->MaxLimitOrderVolume.IsValid() && instrument->MaxLimitOrderVolume.value > 0) {
            lots = std::min(lots, instrument->MaxLimitOrderVolume.value);
        }
        volume = CVxDescriptorVolume(CVxTypeVolume(lots));
    }
    const CVxEnumOffsetFlag offset = config.m_QuoteAlwaysOpen ? CVxEnumOffsetFlag::Open : CVxEnumOffsetFlag::Auto;
    // A click on a limit price never sends an order by itself.
    if (!bidSide && !askSide && !IsFillAction(action)) return false;
    return MakeOrder(price, volume, quote.InstrumentID, action, direction, offset, CVxEnumHedgeFlag::Speculation);
}

void ServiceUserOrderAction::OnOrderListDoubleClicked(const CTopic&, const CVxStructOrder& order) {
    if (!m_pConfig->m_bMouseCancelOrder) return;
    if (!order.IsCancelable() || order.OrderKind != CVxEnumOrderKind::Ordinary) return;
    CancelOrderByDescriptor(SingleOrder(order.UniqueID));
}

void ServiceUserOrderAction::OnOrderListModified(const CTopic& topic, const CVxStructOrder& order) {
    if (!m_pConfig->m_bModifyOrder) return;
    const std::string column = topic.GetValue("ColName");
    CVxOrderActionPack pack;
    std::map<std::size_t, COrderReplacement> replacements;
    std::string description;
    if (column == "报单价格") {
        description = "改单: 价格调整为 " + order.Price.ToString();
        ModifyOrders(SingleOrder(order.UniqueID), COrderReplacement::NewPrice, order.Price, order.VolumeTotal, pack,
                     replacements);
    } else if (column == "未成交手数") {
        description = "改单: 手数调整为 " + order.VolumeTotal.ToString();
        ModifyOrders(SingleOrder(order.UniqueID), COrderReplacement::NewVolume, order.Price, order.VolumeTotal, pack,
                     replacements);
    } else {
        return;
    }
    if (pack.m_Actions.empty() && !pack.m_ErrorText.empty()) {
        ShowError(pack.m_ErrorText);
        return;
    }
    // The order panel's questions, before anything goes.
    const OrderEntry::Answer asked =
        column == "报单价格" ? OrderEntry::AskPriceLimit(0, m_pCore, order.InstrumentID, order.Price)
                             : OrderEntry::AskVolumeLimit(0, m_pCore, order.InstrumentID, CVxDescriptorVolume(order.VolumeTotal));
    if (asked == OrderEntry::Answer::Stop || pack.m_Actions.empty()) return;
    MakeOrderPack(pack, description, &m_pConfig->m_bConfirmBeforeModify, CVxEnumOrderPackAction::Sequential,
                  replacements);
}

void ServiceUserOrderAction::OnPositionMouseAction(const CTopic& topic, const CVxStructPosition& row,
                                                   CVxEnumUserAction* action) {
    RunClick(action, [&] { return MakeOrderAgainstPosition(topic, row, action); });
}

bool ServiceUserOrderAction::MakeOrderAgainstPosition(const CTopic& topic, const CVxStructPosition& row,
                                                      CVxEnumUserAction* action) {
    const CConfig& config = *m_pConfig;
    const bool isLong = row.Direction == CVxEnumDirection::Buy;
    const CVxDescriptorPrice price = KindPrice(isLong ? PriceKind::Bid1 : PriceKind::Ask1, config.m_MousePriceAdjust.value);

    double lots = 0;
    if (const CVxStructPosition* position = m_pCore->FindPosition(row.GetKey())) {
        const int choice = CloseVolumeChoice(config);
        if (choice == 1 || choice == 2) {
            CVxTypeVolume base = m_pCore->LookupDefaultVolume(row.InstrumentID);
            if (!base.IsValid() || base.value < 1e-10) base.value = 1;
            lots = MultiplyVolume(config.m_DefaultVolumeMultiple.value, base).value;
            const CVxTypeVolume closable = position->GetTotalCloseAvailable();
            if (choice == 2 && closable.IsValid() && closable.value < lots) lots = closable.value;
        } else {
            const std::string column = topic.GetValue("ColName");
            const CVxTypeVolume* chosen = &position->Position;
            if (column == "今仓") chosen = &position->TodayVolume;
            else if (column == "今多仓" && isLong) chosen = &position->TodayVolume;
            else if (column == "今空仓" && !isLong) chosen = &position->TodayVolume;
            lots = chosen->IsValid() ? chosen->value : 0.0;
        }
    }
    return MakeOrder(price, CVxDescriptorVolume(CVxTypeVolume(lots)), row.InstrumentID, action,
                     row.Direction.Opposite(), CVxEnumOffsetFlag::Auto, row.HedgeFlag);
}

void ServiceUserOrderAction::OnPositionDetailMouseAction(const CTopic&, const CVxStructPositionDetail& detail,
                                                         CVxEnumUserAction* action) {
    if (!action || action->code == CVxEnumUserAction::NoAction) return;
    const bool isBuy = detail.Direction == CVxEnumDirection::Buy;
    // A lot opened today on SHFE closes with close-today.
    const bool today =
        detail.ExchangeID == CVxEnumExchangeType::SHFE && detail.PositionDate == CVxEnumPositionDate::Today;
    FillOrderPanels(detail.InstrumentID, isBuy ? CVxEnumDirection::Sell : CVxEnumDirection::Buy,
                    today ? CVxEnumOffsetFlag::CloseToday : CVxEnumOffsetFlag::Close,
                    KindPrice(isBuy ? PriceKind::Bid1 : PriceKind::Ask1, 0), CVxDescriptorVolume(detail.Volume),
                    detail.HedgeFlag);
}

void ServiceUserOrderAction::OnPositionCombineMouseAction(const CTopic&, const CVxStructPositionCombine& combine,
                                                          CVxEnumUserAction* action) {
    if (!action || action->code == CVxEnumUserAction::NoAction) return;
    const bool isBuy = combine.Direction == CVxEnumDirection::Buy;
    FillOrderPanels(combine.InstrumentID, isBuy ? CVxEnumDirection::Sell : CVxEnumDirection::Buy,
                    CVxEnumOffsetFlag::Close, KindPrice(isBuy ? PriceKind::Bid1 : PriceKind::Ask1, 0),
                    CVxDescriptorVolume(combine.Volume), combine.HedgeFlag);
}

void ServiceUserOrderAction::NegPosition(const CVxStructPosition& position) {
    const CVxEnumDirection direction = position.Direction.Opposite();
    CVxOrderActionPack pack;
    {
        // The whole position is closed, whatever the close-volume choice.
        const int choice = m_pConfig->m_DefualtCloseVolumeSelect;
        m_pConfig->m_DefualtCloseVolumeSelect = 0;
        const bool prepared = PrepareCloseOnly(pack, position.InstrumentID, direction, CVxDescriptorPrice(), Preset(),
                                               position.HedgeFlag);
        m_pConfig->m_DefualtCloseVolumeSelect = choice;
        if (!prepared) {
            ShowError(pack.m_ErrorText);
            return;
        }
    }
    // What was closed is opened again on the other side.
    double closed = 0;
    const CVxOrderAction* last = nullptr;
    for (const CVxOrderAction& request : pack.m_Actions) {
        if (request.Action != CVxEnumOrderAction::Insert) continue;
        closed += request.Volume.value;
        last = &request;
    }
    CVxOrderAction open = *last;
    open.Offset = CVxEnumOffsetFlag::Open;
    open.Volume = CVxTypeVolume(closed);
    pack.m_Actions.push_back(open);
    // The closes are in pieces the exchange takes already; the open goes in such pieces too.
    if (!KeepToExchangeLimits(pack)) {
        ShowError(pack.m_ErrorText);
        return;
    }
    const std::string description = "市价反手: " + position.InstrumentID.ToString() + " " +
                                    position.Direction.ToWord() + "->" + direction.ToWord() + " " +
                                    open.Volume.ToString() + "手";
    MakeOrderPack(pack, description, &m_pConfig->m_OrderPanelNeedConfirm, CVxEnumOrderPackAction::Sequential);
}
