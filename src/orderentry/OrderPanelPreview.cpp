// The open/close preview (what the order service would send for the automatic offset),
// the offset operations around 开平 and its menu, the fill of the panel by gestures, the
// clearing after an order or by 取消, and the refreshes of the account's activity.
#include "core/VxCore.h"
#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderPanelCore.h"
#include "orderentry/ViewInsertOrderBase.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace VxDataType;
using namespace Platform;

std::vector<std::string> CViewInsertOrderBase::PreviewSummaries() const {
    const bool closingCancel = !CConfig::GetInstance().m_bCancelBeforeInsert;
    std::vector<std::string> summaries;
    bool cancelShown = false;
    for (const CVxOrderAction& action : m_ActionPack.m_Actions) {
        const bool cancel = action.Action == CVxEnumOrderAction::Cancel;
        if (cancel && cancelShown) continue;
        cancelShown = cancelShown || cancel;
        std::string text;
        action.GetSummary(closingCancel, text);
        summaries.push_back(text);
    }
    return summaries;
}

// Each layout shows the preview in its own way.
void CViewInsertOrderBase::ShowPreview(int, int) {}

void CViewInsertOrderBase::RefreshOffsetFlag() {
    if (m_bBusy) return;
    m_ActionPack.m_Actions.clear();
    m_ActionPack.m_ErrorText.clear();
    if (!IsChecked(m_hAutoOffset)) {
        UpdatePreviewVisibility();
        return;
    }
    CVxDescriptorPrice market;
    market.kind = CVxDescriptorPrice::DescType::Market;
    market.price = CVxTypePrice(0.0, 2);
    const CVxDescriptorVolume volume = CurrentVolumeDescriptor();
    PreparePack(m_InstrumentInput.GetInstrumentID(), GetDirection(), CVxEnumOffsetFlag::Auto, market, volume,
                GetHedgeFlag());
    // A given volume is the number the input shows: it is not read again.
    if (volume.kind == CVxDescriptorVolume::DescType::Given) UpdatePreviewVisibility(&volume.volume);
    else UpdatePreviewVisibility();
}

void CViewInsertOrderBase::UpdatePreviewVisibility(const CVxTypeVolume* shown) {
    const auto& actions = m_ActionPack.m_Actions;
    const std::size_t n = actions.size();
    const bool show = n > 1 || (CConfig::GetInstance().m_OffsetAutoOrderPanel && IsChecked(m_hAutoOffset)) ||
                      (n == 1 && actions[0].Volume != (shown ? *shown : m_VolumeInput.GetVolume()));
    if (show) {
        ShowPreview(SW_SHOW, SW_HIDE);
        return;
    }
    if (n == 1) ShowOffsetFlag(actions[0].Offset);
    ShowPreview(SW_HIDE, SW_SHOW);
}

void CViewInsertOrderBase::SetOffsetFlag(CVxEnumOffsetFlag offset) {
    if (offset != CVxEnumOffsetFlag::Auto) {
        MakeVolumeExplicit();
        if (IsChecked(m_hAutoOffset)) {
            SetChecked(m_hAutoOffset, false);
            RepaintControl(m_hAutoOffset);
        }
        ShowOffsetFlag(offset);
    } else if (m_hAutoOffset && !IsChecked(m_hAutoOffset)) {
        SetChecked(m_hAutoOffset, true);
        RepaintControl(m_hAutoOffset);
    }
    RefreshOffsetFlag();
}

void CViewInsertOrderBase::OnAutoOffsetButton() {
    RefreshOffsetFlag();
    RepaintControl(m_hAutoOffset);
}

void CViewInsertOrderBase::OnAutoOffsetMenu() {
    if (!IsChecked(m_hAutoOffset)) return;
    const CConfig& config = CConfig::GetInstance();
    const int choice = config.m_DefualtCloseVolumeSelect;
    const bool cancelFirst = config.m_bCancelBeforeInsert;
    auto choose = [this](int select, bool cancel) { return [this, select, cancel] { SetCloseVolumeSelect(select, cancel); }; };
    PostMenu({
        {"平仓时按持仓量全平", choice == 0, choose(0, cancelFirst)},
        {"平仓时按默认手数, 超出可平量部分不处理", choice == 1, choose(1, cancelFirst)},
        {"平仓时按默认手数, 超出可平量部分反向开仓", choice == 2, choose(2, cancelFirst)},
        {std::string(), false, nullptr},
        {"下单前先撤销同方向挂单", cancelFirst, choose(choice, !cancelFirst)},
    });
}

void CViewInsertOrderBase::SetCloseVolumeSelect(int select, bool cancelFirst) {
    CConfig& config = CConfig::GetInstance();
    config.m_DefualtCloseVolumeSelect = select;
    config.m_bCancelBeforeInsert = cancelFirst;
    config.NoteChange();
    RefreshOffsetFlag();
}

void CViewInsertOrderBase::FillOrder(const CVxTypeInstrumentID& instrument, CVxEnumDirection direction,
                                     CVxEnumOffsetFlag offset, const CVxDescriptorPrice& price,
                                     CVxDescriptorVolume volume, CVxEnumHedgeFlag hedge) {
    BeginGestureChange();
    PreparePack(instrument, direction, offset, price, volume, hedge);
    if (!m_ActionPack.m_Actions.empty()) {
        // What the inserts carry; the cancels that go first do not count.
        double sum = 0;
        for (const CVxOrderAction& action : m_ActionPack.m_Actions)
            if (action.Action == CVxEnumOrderAction::Insert) sum += action.Volume.value;
        volume.volume = CVxTypeVolume(sum, 0, false);
        volume.fixed = true;
    } else if (CVxCore* core = OrderPanel::Core()) {
        CVxDescriptorVolume resolved = volume;
        if (core->ResolveVolumeDescriptor(resolved, instrument)) volume = resolved;
    }
    m_bBusy = true;
    SetInstrument(instrument);
    SetHedgeFlag(hedge);
    SetDirection(direction);
    SetPrice(price);
    SetVolume(volume);
    SetOffsetFlag(offset);
    m_bBusy = false;
    UpdatePreviewVisibility();
    OnPanelChanged();
    OrderEntry::IOrderEntryShell& shell = OrderEntry::Shell();
    if (PanelWindow() == shell.GetCurrentOrderPanel()) shell.ShowPane(PanelWindow());
    EndGestureChange();
}

void CViewInsertOrderBase::FollowInstrument(const CVxTypeInstrumentID& instrument) {
    BeginGestureChange();
    SetInstrument(instrument);
    EndGestureChange();
}

namespace {

std::chrono::milliseconds DoubleClickTime() { return std::chrono::milliseconds(GetDoubleClickTime()); }

}  // namespace

void CViewInsertOrderBase::BeginGestureChange() {
    const auto now = std::chrono::steady_clock::now();
    const bool sameGesture =
        m_Gesture && now - m_Gesture->when <= DoubleClickTime() && GetShownOrder().LooksLike(m_Gesture->after);
    if (!sameGesture) m_Gesture = CGestureChange{GetShownOrder(), CShownOrder(), now};
}

void CViewInsertOrderBase::EndGestureChange() {
    m_Gesture->after = GetShownOrder();
    m_Gesture->when = std::chrono::steady_clock::now();
}

void CViewInsertOrderBase::UndoGesture(std::chrono::steady_clock::time_point clicked) {
    if (!m_Gesture) return;
    const CGestureChange gesture = *m_Gesture;
    // An older gesture's changes are the trader's to keep, and so is what the trader
    // changed after the gesture.
    if (gesture.when >= clicked - DoubleClickTime() && GetShownOrder().LooksLike(gesture.after)) ShowOrder(gesture.before);
    m_Gesture.reset();  // showing it back is no gesture of its own
}

bool CViewInsertOrderBase::CShownOrder::LooksLike(const CShownOrder& other) const {
    return instrument == other.instrument && volume == other.volume && direction == other.direction &&
           offset == other.offset && hedge == other.hedge && price.text == other.price.text && follow == other.follow;
}

CViewInsertOrderBase::CShownOrder CViewInsertOrderBase::GetShownOrder() {
    CShownOrder shown;
    shown.instrument = m_InstrumentInput.GetInstrumentID().ToString();
    shown.volume = Platform::GetWindowText(m_VolumeInput.GetEditWindow());
    shown.direction = GetDirection();
    shown.offset = GetOffsetFlag();
    shown.hedge = GetHedgeFlag();
    shown.price = m_PriceInput.GetState();
    shown.follow = m_hPriceFollow && IsChecked(m_hPriceFollow);
    shown.priceDescriptor = m_PriceDescriptor;
    shown.volumeDescriptor = m_VolumeDescriptor;
    return shown;
}

void CViewInsertOrderBase::ShowOrder(const CShownOrder& shown) {
    // In the order of a fill: the instrument first, since switching it fills volume and price.
    m_bBusy = true;
    SetInstrument(shown.instrument);
    SetHedgeFlag(shown.hedge);
    SetDirection(shown.direction);
    m_PriceInput.SetState(shown.price);
    m_PriceDescriptor = shown.priceDescriptor;
    if (m_hPriceFollow && IsChecked(m_hPriceFollow) != shown.follow) {
        SetChecked(m_hPriceFollow, shown.follow);
        RepaintControl(m_hPriceFollow);
    }
    m_VolumeInput.SetVolume(CVxTypeVolume(VxDataType::TextToDouble(shown.volume), 0, false));
    SetOffsetFlag(shown.offset);
    m_VolumeDescriptor = shown.volumeDescriptor;  // after the offset, which makes a volume explicit
    m_bBusy = false;
    RefreshOffsetFlag();
    OnPanelChanged();
}

void CViewInsertOrderBase::StartMakeOrder(bool afterOrder) {
    int mode = CConfig::GetInstance().m_ClearOrderPanelSelector;
    if (!afterOrder && mode == 0) mode = 3;
    if (mode < 1 || mode > 3) return;
    if (mode == 1) m_InstrumentInput.SetInstrumentID(std::string());
    if (mode <= 2) ShowPriceInInput(CVxDescriptorPrice(CVxTypePrice(0.0, 2, false)));
    m_VolumeDescriptor = CVxDescriptorVolume(CVxTypeVolume(0.0));
    m_VolumeInput.SetVolume(CVxTypeVolume(0.0));
}

void CViewInsertOrderBase::OnTradesRefreshed(const std::set<const CVxStructTrade*>& trades) {
    for (const CVxStructTrade* trade : trades) {
        if (trade) RefreshIfInstrumentAffected(trade->Instrument);
    }
}

void CViewInsertOrderBase::OnOrdersRefreshed(const std::set<const CVxStructOrder*>& orders) {
    for (const CVxStructOrder* order : orders) {
        if (order && (order->IsPending() || order->OrderStatus == CVxEnumOrderStatus::Canceled))
            RefreshIfInstrumentAffected(order->Instrument);
    }
}

void CViewInsertOrderBase::RefreshIfInstrumentAffected(const CVxStructInstrument* record) {
    const CVxStructInstrument* panel = CoreInstrument(m_InstrumentInput.GetInstrumentID());
    if (!panel || !record) return;
    const bool panelCombination = panel->ProductClass == CVxEnumProductClass::Combination;
    const bool recordCombination = record->ProductClass == CVxEnumProductClass::Combination;
    const CVxTypeInstrumentID& id = panel->InstrumentID;
    bool related = record->InstrumentID == id;
    if (panelCombination)
        related = related || panel->Leg1InstrumentID == record->InstrumentID || panel->Leg2InstrumentID == record->InstrumentID;
    if (recordCombination) related = related || record->Leg1InstrumentID == id || record->Leg2InstrumentID == id;
    if (panelCombination && recordCombination) {
        for (const CVxTypeInstrumentID* a : {&panel->Leg1InstrumentID, &panel->Leg2InstrumentID})
            for (const CVxTypeInstrumentID* b : {&record->Leg1InstrumentID, &record->Leg2InstrumentID})
                related = related || (!a->IsEmpty() && *a == *b);
    }
    if (!related) return;
    RefreshOffsetFlag();
    OnPanelChanged();
}

void CViewInsertOrderBase::OnRspQryInstrumentMarginRate(const CVxStructMarginRate& rate) {
    if (rate.InstrumentID == m_InstrumentInput.GetInstrumentID()) OnPanelChanged();
}
