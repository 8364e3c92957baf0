// The standard order panel: its controls, radio groups, quote figures and counters.
#include "orderentry/ViewInsertOrderStand.h"

#include "orderentry/OrderPanelCore.h"
#include "orderentry/OrderPanelLayout.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace VxDataType;
using namespace Platform;

namespace {

enum : int {
    IDC_INSTRUMENT = 3301, IDC_VOLUME = 3302, IDC_PRICE = 3303,
    IDC_BUY = 3310, IDC_SELL = 3311, IDC_OPEN = 3312, IDC_CLOSE_TODAY = 3313, IDC_CLOSE = 3314, IDC_HEDGE = 3318,
    IDC_MAX_VOLUME = 3327, IDC_UPPER = 3328, IDC_LOWER = 3329, IDC_MULTIPLE = 3330, IDC_ASK = 3331, IDC_BID = 3336,
    IDC_ASK_VOLUME = 3341, IDC_BID_VOLUME = 3346, IDC_QUOTE_MARK = 3350, IDC_CFFEX = 1345,
};

}  // namespace

CViewInsertOrderStand::CViewInsertOrderStand(const std::string& paneName) : CSkinDialog(paneName) {
    const char* tips[4] = {"涨停价", "卖一价", "买一价", "跌停价"};
    for (std::size_t i = 0; i < m_QuoteLabels.size(); ++i) m_QuoteLabels[i] = std::make_unique<CVxStatic>(tips[i], true);
}

LRESULT CViewInsertOrderStand::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_hDirection = GetDlgItem(IDC_BUY);
    m_hOffset = GetDlgItem(IDC_OPEN);
    m_OffsetButtons = {GetDlgItem(IDC_OPEN), GetDlgItem(IDC_CLOSE_TODAY), GetDlgItem(IDC_CLOSE)};
    m_hHedge = GetDlgItem(IDC_HEDGE);
    AttachInputs(IDC_INSTRUMENT, IDC_PRICE, IDC_VOLUME);
    const int focusOrder[] = {IDC_INSTRUMENT, IDC_BUY, IDC_OPEN, IDC_VOLUME, IDC_PRICE, IDC_ORDER};
    for (int id : focusOrder) m_FocusOrder.push_back(GetDlgItem(id));
    m_OrderButtonOrigin = ControlOrigin(GetDlgItem(IDC_ORDER));
    m_OffsetOrigin = ControlOrigin(GetDlgItem(IDC_OPEN));
    const int labels[4] = {IDC_UPPER, IDC_ASK, IDC_BID, IDC_LOWER};
    for (std::size_t i = 0; i < m_QuoteLabels.size(); ++i) m_QuoteLabels[i]->SubclassWindow(GetDlgItem(labels[i]));
    InitPanel();
    return TRUE;
}

void CViewInsertOrderStand::BroadcastApplySettings(CSettingsChangeFlags*) { CViewInsertOrderBase::Subscribe(); }

LRESULT CViewInsertOrderStand::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // Room for every figure shown, at the size its text takes.
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const SIZE content = ContentExtent(m_hWnd);
    info->ptMinTrackSize = POINT{content.cx, content.cy};
    return 0;
}

LRESULT CViewInsertOrderStand::OnLabelClicked(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int id = static_cast<int>(wParam);
    int kind;
    switch (id) {
        case IDC_ASK: kind = CVxDescriptorPrice::DescType::Ask1; break;
        case IDC_BID: kind = CVxDescriptorPrice::DescType::Bid1; break;
        case IDC_UPPER:
        case IDC_LOWER: kind = CVxDescriptorPrice::DescType::Limit; break;
        default: return 0;
    }
    const CVxStructInstrument* instrument = CoreInstrument(m_InstrumentInput.GetInstrumentID());
    CVxDescriptorPrice price;
    price.kind = kind;
    price.price = CVxTypePrice(TextToDouble(GetDlgItemText(id)), instrument ? instrument->PriceDecimals : 2);
    price.fixed = true;
    SetPrice(price);
    return 0;
}

LRESULT CViewInsertOrderStand::OnDirectionClicked(WORD code, WORD, HWND, BOOL& handled) {
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    OnDirectionChanged();
    return 0;
}

LRESULT CViewInsertOrderStand::OnOffsetClicked(WORD code, WORD, HWND, BOOL& handled) {
    if (code != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    // The radio button checked itself: the offset is read from the group.
    MakeVolumeExplicit();
    if (IsChecked(m_hAutoOffset)) {
        SetChecked(m_hAutoOffset, false);
        RepaintControl(m_hAutoOffset);
    }
    RefreshOffsetFlag();
    OnPanelChanged();
    return 0;
}

LRESULT CViewInsertOrderStand::OnHedgeClicked(WORD, WORD, HWND, BOOL&) {
    RefreshOffsetFlag();
    OnPanelChanged();
    return 0;
}

// ---- Overrides.

void CViewInsertOrderStand::ShowPreview(int previewShowCommand, int offsetShowCommand) {
    if (previewShowCommand == SW_SHOW) {
        std::string text;
        for (const std::string& summary : PreviewSummaries()) text += (text.empty() ? "" : ",") + summary;
        SetDlgItemText(IDC_PREVIEW, text);
    }
    ::Platform::ShowWindow(GetDlgItem(IDC_PREVIEW), previewShowCommand);
    for (HWND button : m_OffsetButtons) ::Platform::ShowWindow(button, offsetShowCommand);
    CVxCore* core = OrderPanel::Core();
    if (core && core->IsTradingLimitReached()) ::Platform::ShowWindow(GetDlgItem(IDC_CFFEX), offsetShowCommand);
}

void CViewInsertOrderStand::SetDirection(CVxEnumDirection direction) {
    const bool buy = direction == CVxEnumDirection::Buy;
    if (::Platform::IsDlgButtonChecked(m_hWnd, IDC_BUY) == (buy ? BST_CHECKED : BST_UNCHECKED) &&
        ::Platform::IsDlgButtonChecked(m_hWnd, IDC_SELL) == (buy ? BST_UNCHECKED : BST_CHECKED)) {
        return;
    }
    ::Platform::CheckRadioButton(m_hWnd, IDC_BUY, IDC_SELL, buy ? IDC_BUY : IDC_SELL);
    OnDirectionChanged();
}

CVxEnumDirection CViewInsertOrderStand::GetDirection() {
    return IsChecked(m_hDirection) ? CVxEnumDirection::Buy : CVxEnumDirection::Sell;
}

void CViewInsertOrderStand::ShowOffsetFlag(CVxEnumOffsetFlag offset) {
    std::size_t shown = 0;  // 开仓
    if (offset == CVxEnumOffsetFlag::Close) shown = 2;
    else if (offset == CVxEnumOffsetFlag::CloseToday) shown = 1;
    // A skinned button repaints at once when told its state, so only a button whose
    // state changes is told (the preview shows the same offset after most orders).
    for (std::size_t i = 0; i < m_OffsetButtons.size(); ++i) {
        if (IsChecked(m_OffsetButtons[i]) != (i == shown)) SetChecked(m_OffsetButtons[i], i == shown);
    }
}

CVxEnumOffsetFlag CViewInsertOrderStand::GetShownOffsetFlag() {
    if (!(::Platform::GetWindowStyle(m_OffsetButtons[0]) & WS_VISIBLE)) return CVxEnumOffsetFlag::Auto;
    const int offsets[] = {CVxEnumOffsetFlag::Open, CVxEnumOffsetFlag::CloseToday, CVxEnumOffsetFlag::Close};
    for (std::size_t i = 0; i < m_OffsetButtons.size(); ++i) {
        if (IsChecked(m_OffsetButtons[i])) return offsets[i];
    }
    return CVxEnumOffsetFlag::Auto;
}

void CViewInsertOrderStand::ShowQuote(const CVxStructQuote& quote) {
    SetDlgItemText(IDC_ASK, quote.AskPrice1.ToString());
    SetDlgItemText(IDC_ASK_VOLUME, quote.AskVolume1.ToString());
    SetDlgItemText(IDC_BID, quote.BidPrice1.ToString());
    SetDlgItemText(IDC_BID_VOLUME, quote.BidVolume1.ToString());
    SetDlgItemText(IDC_LOWER, quote.LowerLimitPrice.ToString());
    SetDlgItemText(IDC_UPPER, quote.UpperLimitPrice.ToString());
    // Below the figures: a contract no longer traded keeps its last ones, marked.
    SetDlgItemText(IDC_QUOTE_MARK, quote.GetExpiredMark());
}

void CViewInsertOrderStand::OnPanelChanged() {
    CVxTypeVolume volume;
    MaxOrderVolume(GetShownOffsetFlag().code, volume);
    // The label is told only a figure that changed (a press or a tick seldom changes it).
    std::string text = volume.ToString();
    if (m_MaxVolumeShown == text) return;
    SetDlgItemText(IDC_MAX_VOLUME, text);
    m_MaxVolumeShown = std::move(text);
}

void CViewInsertOrderStand::UpdateCFFEXStat(CVxTypeVolume openVolume, int openCount, int cancelCount) {
    const std::string text = OrderPanel::CounterText("", openVolume, openCount, cancelCount, "\n");
    CVxCore* core = OrderPanel::Core();
    const bool reached = core && core->IsTradingLimitReached();
    SetDlgItemText(IDC_CFFEX, text);
    // A line for each counter the settings keep.
    OrderPanel::FitHeightToText(GetDlgItem(IDC_CFFEX));
    ::Platform::ShowWindow(GetDlgItem(IDC_CFFEX), reached ? SW_SHOW : SW_HIDE);
    OrderPanel::ShowWholeContent(m_hWnd);
}

void CViewInsertOrderStand::SetVolumeMultiple(const CVxTypeVolumeMultiple& multiple) {
    const std::string text = multiple.ToString();
    SetDlgItemText(IDC_MULTIPLE, "倍率:" + text);
    ::Platform::ShowWindow(GetDlgItem(IDC_MULTIPLE), text != "1" ? SW_SHOW : SW_HIDE);
}
