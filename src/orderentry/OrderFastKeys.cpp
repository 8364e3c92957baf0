// Keyboard fast keys: custom-group and pane keys, pane cycling, "一键清仓", order keys,
// volume-multiple keys and the order-action keys that cancel and modify working orders.
#include <boost/tuple/tuple.hpp>

#include "core/VxCore.h"
#include "listctrl/ListGestures.h"
#include "log/Logger.h"
#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderTopics.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "settings/Config.h"

using namespace VxDataType;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

bool Matches(const CMultiKey& configured, const CMultiKey& pressed) { return configured.IsSet() && configured == pressed; }

}  // namespace

void ServiceUserOrderAction::OnFastKey(Platform::HWND focus, int key, bool ctrl, bool alt, bool shift, bool* handled) {
    OrderEntry::IOrderEntryShell& shell = OrderEntry::Shell();
    CConfig& config = *m_pConfig;
    const OrderEntry::FocusedEdit edit = shell.DescribeFocus(focus);
    // A list cell being edited keeps its keys; so do windows outside the terminal's.
    if (edit.inListCell || !shell.IsInTradingWindows(focus)) return;
    auto take = [handled] {
        if (handled) *handled = true;
    };
    const CMultiKey pressed(key, ctrl, alt, shift);

    for (const auto& [name, group] : config.m_CustomInstruments) {
        if (Matches(group.FastKey, pressed)) {
            shell.SelectCustomGroupTab(name);
            take();
            return;
        }
    }
    for (const auto& [name, pane] : config.m_PaneConfig) {
        if (Matches(pane.FastKey, pressed)) {
            shell.ActivatePane(name);
            take();
            return;
        }
    }
    if (key == 9 && ctrl) {
        shell.FocusPaneByFastKey(shift ? -1 : 1);
        take();
        return;
    }
    if (Matches(config.m_CleanAllPositionsKey, pressed)) {
        CleanAllPositions();
        // Taken: an order key on the same combination must not fire as well.
        take();
        return;
    }

    if (config.m_bEnableOrderFastkey) {
        // Typing into an edit is typing, unless it is the instrument input showing the
        // current instrument wholly selected.
        if (edit.isEdit && (!edit.inInstrumentInput || !edit.wholeTextSelected ||
                            edit.text != config.m_InstrumentID.ToString())) {
            return;
        }
        const bool inQuoteTable = shell.IsInQuoteTable(focus);
        CMultiKey match = pressed;
        if (config.m_bAltSwitchAutoClose && config.m_DefualtCloseVolumeSelect == 1) match.alt = false;
        for (auto& [keyCode, orderKey] : config.m_OrderFastKeys) {
            if (!Matches(orderKey.KeyCode, match)) continue;
            if (orderKey.EffectiveArea == COptionEnumOrderFastKeyArea::QuoteList && !inQuoteTable) break;
            MakeOrderByFastKey(orderKey);
            const int action = orderKey.Action.code;
            if ((action == CVxEnumUserAction::SendWithConfirm || action == CVxEnumUserAction::SendWithoutConfirm) &&
                config.m_FillOrderPanelWhenMakeOrder) {
                CVxStructOrderFastKey fill = orderKey;
                fill.Action = CVxEnumUserAction::FillStay;
                MakeOrderByFastKey(fill);
            }
            take();
            return;
        }
    }

    for (const auto& [keyCode, entry] : config.m_VolumeMultipleFastKeys) {
        if (!Matches(entry.KeyCode, pressed)) continue;
        config.m_DefaultVolumeMultiple = entry.VolumeMultiple;
        config.NoteChange();
        Post(CTopic(Item(OrderTopics::kInsertOrder, "VolumeMultiple", 0)), CVxParam(entry.VolumeMultiple));
        take();
        return;
    }
    if (OnOrderActionKey(focus, pressed)) take();
}

void ServiceUserOrderAction::MakeOrderByFastKey(CVxStructOrderFastKey& key) {
    if (key.Action.code == CVxEnumUserAction::NoAction) return;
    CVxDescriptorPrice price;
    switch (key.PriceSelector.code) {
        case COptionEnumPriceSelector::Ask: price.kind = CVxDescriptorPrice::DescType::Ask1; break;
        case COptionEnumPriceSelector::Bid: price.kind = CVxDescriptorPrice::DescType::Bid1; break;
        case COptionEnumPriceSelector::Last: price.kind = CVxDescriptorPrice::DescType::Last; break;
        default: return;
    }
    price.adjustment = key.PriceAdjust;
    CVxDescriptorVolume volume;
    volume.kind = CVxDescriptorVolume::DescType::Preset;
    MakeOrder(price, volume, m_pConfig->m_InstrumentID, &key.Action, key.Direction, CVxEnumOffsetFlag::Auto,
              CVxEnumHedgeFlag::Speculation);
}

void ServiceUserOrderAction::CleanAllPositions() {
    struct Held {
        CVxTypeInstrumentID instrument;
        CVxEnumDirection direction;
        CVxEnumHedgeFlag hedge;
    };
    // Taken first: sending changes the core's records.
    std::vector<Held> held;
    for (const auto& [key, position] : m_pCore->Positions()) {
        if (position.Position.IsValid() && !position.Position.IsZero())
            held.push_back({position.InstrumentID, position.Direction, position.HedgeFlag});
    }
    const int choice = m_pConfig->m_DefualtCloseVolumeSelect;
    m_pConfig->m_DefualtCloseVolumeSelect = 0;
    CVxDescriptorVolume preset;
    preset.kind = CVxDescriptorVolume::DescType::Preset;
    std::string skipped;
    for (const Held& position : held) {
        CVxOrderActionPack pack;
        // Only what closes: nothing is opened on the other side.
        if (!PrepareCloseOnly(pack, position.instrument, position.direction.Opposite(),
                              m_pConfig->m_StopLossOrderPrice, preset, position.hedge)) {
            // Not closed: the trader hears which position and why.
            const std::string line = position.instrument.ToString() +
                                     (position.direction == CVxEnumDirection::Buy ? " 多头" : " 空头") + ": " +
                                     (pack.m_ErrorText.empty() ? std::string("无法平仓") : pack.m_ErrorText);
            VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "ORDER", "一键清仓未平 " + line);
            skipped += "\n" + line;
            continue;
        }
        bool confirm = false;
        MakeOrderPack(pack, "一键清仓", &confirm, CVxEnumOrderPackAction::Sequential);
    }
    m_pConfig->m_DefualtCloseVolumeSelect = choice;
    if (!skipped.empty()) ShowError("一键清仓未平以下持仓:" + skipped);
}

bool ServiceUserOrderAction::OnOrderActionKey(Platform::HWND focus, const CMultiKey& pressed) {
    CConfig& config = *m_pConfig;
    if (!config.m_bEnableOrderActionFastkey) return false;
    const CVxStructOrderActionFastKey* entry = nullptr;
    for (const auto& [keyCode, candidate] : config.m_OrderActionFastKeys) {
        if (Matches(candidate.KeyCode, pressed)) {
            entry = &candidate;
            break;
        }
    }
    if (!entry) return false;
    OrderEntry::IOrderEntryShell& shell = OrderEntry::Shell();
    std::vector<CVxStructOrder> selected;
    const OrderEntry::OrderListArea area = shell.GetSelectedOrders(focus, selected);
    const CVxStructOrder* first = selected.empty() ? nullptr : &selected.front();
    // A key that acts on the selected order finds none: it says so rather than swallowing
    // the key, so the trader does not take the order for cancelled or modified.
    const auto noSelection = [&] {
        ShowError(entry->Action.ToString() + "：没有选中的委托单，请先在未成交单或所有委托单中选中委托单");
        return true;
    };

    using Kind = CVxDescriptorOrderAlive::DescType;
    CVxDescriptorOrderAlive descriptor;
    switch (entry->Action.code) {
        case CVxEnumUserOrderAction::CancelFirst: descriptor.kind = Kind::Earliest; break;
        case CVxEnumUserOrderAction::CancelLast: descriptor.kind = Kind::Latest; break;
        case CVxEnumUserOrderAction::CancelAll: descriptor.kind = Kind::All; break;
        case CVxEnumUserOrderAction::CancelSelected:
            if (!first) return noSelection();
            descriptor.kind = Kind::GivenIds;
            descriptor.ids.push_back(first->UniqueID);
            break;
        case CVxEnumUserOrderAction::CancelByInstrument:
            descriptor = CVxDescriptorOrderAlive::ByInstrument(first ? first->InstrumentID : config.m_InstrumentID);
            break;
        case CVxEnumUserOrderAction::CancelByDirection:
            if (!first) return noSelection();
            descriptor = CVxDescriptorOrderAlive::ByDirection(first->Direction);
            break;
        case CVxEnumUserOrderAction::CancelByInstrumentAndDirection:
            if (!first) return noSelection();
            descriptor = CVxDescriptorOrderAlive::ByInstrumentAndDirection(first->InstrumentID, first->Direction);
            break;
        case CVxEnumUserOrderAction::ModifyToOpposite:
            if (!first) return noSelection();
            for (const CVxStructOrder& order : selected) {
                // The opposite best price of the order's quote as the core holds it;
                // an order without one is left alone.
                const CVxStructQuote* quote = m_pCore->GetQuote(order.InstrumentID);
                if (!quote) continue;
                const CVxTypePrice price =
                    order.Direction == CVxEnumDirection::Buy ? quote->GetAskPrice() : quote->GetBidPrice();
                if (!price.IsValid()) continue;
                CVxStructOrder modified = order;
                modified.Price = CVxDescriptorPrice(price);
                // Taken from the quote again when the new order goes out.
                modified.Price.kind = CVxDescriptorPrice::DescType::Opposite;
                Post(ListGesture::Topic<CVxStructOrder>(ListGesture::kModified).AddItem(Item("ColName", "报单价格")),
                     CVxParam(modified));
                // Each modification asks on its own: one at a time.
                if (config.m_bConfirmBeforeModify) break;
            }
            return true;
        case CVxEnumUserOrderAction::ModifyPrice:
            if (!first) return noSelection();
            shell.StartOrderListEdit(area, "报单价格");
            return true;
        case CVxEnumUserOrderAction::ModifyVolume:
            if (!first) return noSelection();
            shell.StartOrderListEdit(area, "未成交手数");
            return true;
        default:
            return true;
    }
    CancelOrderByDescriptor(descriptor);
    if (config.m_ReturnToQuoteListAfterOrderAction) shell.ActivateQuoteTable();
    return true;
}
