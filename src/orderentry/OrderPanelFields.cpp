// The order panel's fields: the base's direction list, offset list and hedge box, how an
// instrument switch fills volume and price and moves the current instrument, the price
// that follows the opposite best price, direction and volume changes, and the quotes.
#include "core/VxCore.h"
#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderPanelCore.h"
#include "orderentry/OrderTopics.h"
#include "orderentry/ViewInsertOrderBase.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace VxDataType;
using namespace Platform;
using Dispatcher::CTopic;

namespace {

bool IsFollowKind(const CVxDescriptorPrice& price) {
    return price.kind == CVxDescriptorPrice::DescType::Bid1 || price.kind == CVxDescriptorPrice::DescType::Ask1;
}

}  // namespace

// ---- The base's controls: drop-down lists of direction and offset, the hedge box.

void CViewInsertOrderBase::SetInstrument(const CVxTypeInstrumentID& instrument) {
    m_InstrumentInput.SetInstrumentID(std::string(instrument.View()));
}

void CViewInsertOrderBase::SetVolume(const CVxDescriptorVolume& volume) {
    // The descriptor first: the input's change report compares against it.
    m_VolumeDescriptor = volume;
    m_VolumeInput.SetVolume(volume.volume);
}

void CViewInsertOrderBase::SetDirection(CVxEnumDirection direction) {
    const int index = direction == CVxEnumDirection::Buy ? 0 : 1;
    if (!m_hDirection || SendMessage(m_hDirection, CB_GETCURSEL, 0, 0) == index) return;
    SendMessage(m_hDirection, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    OnDirectionChanged();
}

void CViewInsertOrderBase::ShowOffsetFlag(CVxEnumOffsetFlag offset) {
    int index = -1;
    switch (offset.code) {
        case CVxEnumOffsetFlag::Open: index = 0; break;
        case CVxEnumOffsetFlag::Close: index = 2; break;
        case CVxEnumOffsetFlag::CloseToday: index = 1; break;
        default: return;
    }
    if (m_hOffset) SendMessage(m_hOffset, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CViewInsertOrderBase::SetHedgeFlag(CVxEnumHedgeFlag hedge) {
    if (m_hHedge) SetChecked(m_hHedge, hedge == CVxEnumHedgeFlag::Hedge);
}

CVxEnumDirection CViewInsertOrderBase::GetDirection() {
    return m_hDirection && SendMessage(m_hDirection, CB_GETCURSEL, 0, 0) == 0 ? CVxEnumDirection::Buy
                                                                              : CVxEnumDirection::Sell;
}

CVxEnumOffsetFlag CViewInsertOrderBase::GetShownOffsetFlag() {
    if (!m_hOffset || !(GetWindowStyle(m_hOffset) & WS_VISIBLE)) return CVxEnumOffsetFlag::Auto;
    switch (SendMessage(m_hOffset, CB_GETCURSEL, 0, 0)) {
        case 0: return CVxEnumOffsetFlag::Open;
        case 1: return CVxEnumOffsetFlag::CloseToday;
        case 2: return CVxEnumOffsetFlag::Close;
        default: return CVxEnumOffsetFlag::Auto;
    }
}

CVxEnumOffsetFlag CViewInsertOrderBase::GetOffsetFlag() {
    return IsChecked(m_hAutoOffset) ? CVxEnumOffsetFlag::Auto : GetShownOffsetFlag();
}

CVxEnumHedgeFlag CViewInsertOrderBase::GetHedgeFlag() {
    return m_hHedge && IsChecked(m_hHedge) ? CVxEnumHedgeFlag::Hedge : CVxEnumHedgeFlag::Speculation;
}

// ---- Instrument switch.

void CViewInsertOrderBase::OnInstrumentChanged(int known, int typed) {
    if (!known) {
        RefreshQuoteDisplay();
        return;
    }
    CConfig& config = CConfig::GetInstance();
    const CVxTypeInstrumentID instrument = m_InstrumentInput.GetInstrumentID();
    m_bBusy = true;
    if (instrument != config.m_InstrumentID) {
        Agent().Send(CTopic(Dispatcher::Item(OrderTopics::kCurrentInstrument, "SetCurInst", 0)), CVxParam(instrument));
    }
    CVxTypeVolume volume(0.0);
    if (CVxCore* core = OrderPanel::Core()) {
        CVxTypeVolume base = core->LookupDefaultVolume(instrument);
        if (!base.IsValid() || base.value < 1e-10) base.value = 1;
        volume = MultiplyVolume(config.m_DefaultVolumeMultiple.value, base);
    }
    if (config.m_SwitchInstFillVolume && !volume.IsZero()) {
        SetVolume(CVxDescriptorVolume(volume));
    } else {
        MakeVolumeExplicit();
    }
    if (!ApplyPriceFollow(instrument)) {
        if (const CVxStructQuote* quote = CoreQuote(instrument)) {
            const CVxTypePrice best = GetDirection() == CVxEnumDirection::Buy ? quote->GetAskPrice() : quote->GetBidPrice();
            ShowPriceInInput(CVxDescriptorPrice(best));
        }
    }
    m_bBusy = false;
    RefreshOffsetFlag();
    if (typed && config.m_13MoveNext) MoveFocus(1);
    RefreshQuoteDisplay();
}

// ---- Price.

bool CViewInsertOrderBase::ApplyPriceFollow(const CVxTypeInstrumentID& instrument) {
    if (!CConfig::GetInstance().m_bAutoPriceFollow) return false;
    if (m_hPriceFollow && !IsChecked(m_hPriceFollow)) {
        SetChecked(m_hPriceFollow, true);
        RepaintControl(m_hPriceFollow);
    }
    CVxDescriptorPrice follow;
    follow.kind = GetDirection() == CVxEnumDirection::Buy ? CVxDescriptorPrice::DescType::Ask1
                                                          : CVxDescriptorPrice::DescType::Bid1;
    follow.price = CVxTypePrice(0.0, 2);
    follow.fixed = false;
    m_PriceDescriptor = follow;
    CVxCore* core = OrderPanel::Core();
    CVxDescriptorPrice resolved = follow;
    if (!core || !core->ResolvePriceDescriptor(resolved, instrument, GetDirection())) return false;
    ShowPriceInInput(resolved);
    return true;
}

void CViewInsertOrderBase::OnPriceFollowButton() {
    CConfig& config = CConfig::GetInstance();
    config.m_bAutoPriceFollow = IsChecked(m_hPriceFollow);
    config.NoteChange();
    ApplyPriceFollow(m_InstrumentInput.GetInstrumentID());
    RepaintControl(m_hPriceFollow);
}

void CViewInsertOrderBase::OnPriceChanged(int byUser) {
    if (byUser) {
        // A typed price is the price: the follow stops until the next switch.
        if (IsChecked(m_hPriceFollow)) {
            SetChecked(m_hPriceFollow, false);
            RepaintControl(m_hPriceFollow);
        }
        m_PriceDescriptor = m_PriceInput.GetPriceDescriptor();
    }
    if (!m_bBusy) OnPanelChanged();
}

void CViewInsertOrderBase::OnPriceFollowMenu() {
    const bool plus = CConfig::GetInstance().m_bPriceInputPlus;
    PostMenu({{"以修改尾数方式快速输入价格", plus, [plus] {
                   CConfig& config = CConfig::GetInstance();
                   config.m_bPriceInputPlus = !plus;
                   config.NoteChange();
               }}});
}

void CViewInsertOrderBase::SetPrice(CVxDescriptorPrice price) {
    if (CVxCore* core = OrderPanel::Core()) {
        core->ResolvePriceDescriptor(price, m_InstrumentInput.GetInstrumentID(), GetDirection());
    }
    ShowPriceInInput(price);
    const bool follow = CConfig::GetInstance().m_bAutoPriceFollow && IsFollowKind(price);
    if (m_hPriceFollow && IsChecked(m_hPriceFollow) != follow) {
        SetChecked(m_hPriceFollow, follow);
        RepaintControl(m_hPriceFollow);
    }
}

void CViewInsertOrderBase::OnQuotesRefreshed(const std::vector<const CVxStructQuote*>& quotes) {
    const CVxTypeInstrumentID instrument = m_InstrumentInput.GetInstrumentID();
    const CVxStructQuote* mine = nullptr;
    for (const CVxStructQuote* quote : quotes) {
        if (quote && quote->InstrumentID == instrument) {
            mine = quote;
            break;
        }
    }
    if (!mine) return;
    if (IsChecked(m_hPriceFollow) && IsFollowKind(m_PriceDescriptor)) {
        CVxDescriptorPrice resolved = m_PriceDescriptor;
        CVxCore* core = OrderPanel::Core();
        if (core && core->ResolvePriceDescriptor(resolved, instrument, GetDirection())) ShowPriceInInput(resolved);
    }
    ShowQuote(*mine);
}

void CViewInsertOrderBase::RefreshQuoteDisplay() {
    OnPanelChanged();
    static const CVxStructQuote empty;
    const CVxStructQuote* quote = CoreQuote(m_InstrumentInput.GetInstrumentID());
    ShowQuote(quote ? *quote : empty);
}

// ---- Direction and volume.

void CViewInsertOrderBase::OnDirectionChanged() {
    ApplyPriceFollow(m_InstrumentInput.GetInstrumentID());
    MakeVolumeExplicit();
    RefreshOffsetFlag();
    if (!m_bBusy) OnPanelChanged();
}

void CViewInsertOrderBase::OnVolumeChanged() {
    // A number the trader changed is the volume, whatever the fill's descriptor said.
    if (m_VolumeDescriptor.kind != CVxDescriptorVolume::DescType::Given &&
        m_VolumeDescriptor.volume != m_VolumeInput.GetVolume()) {
        MakeVolumeExplicit();
    }
    if (m_hAutoOffset) RefreshOffsetFlag();
}
