// The horizontal order bar: its row of groups, the button row, the 快速 and 顺序 buttons,
// the drop-down lists and the arrow keys.
#include "orderentry/ViewInsertOrderHorizon.h"

#include "orderentry/OrderEntryShell.h"
#include "orderentry/OrderPanelCore.h"
#include "orderentry/OrderPanelLayout.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"

using namespace VxDataType;
using namespace Platform;

namespace {

// Ids of this layout's own template; those shared by the layouts come from CViewInsertOrderBase,
// and the two sets must not overlap because both are looked up in the same dialog.
enum : int {
    IDC_INSTRUMENT = 3801, IDC_DIRECTION = 3802, IDC_OFFSET = 3803, IDC_PRICE = 3804, IDC_VOLUME = 3805,
    IDC_MULTIPLE = 3806, IDC_MULTIPLE_LABEL = 1253, IDC_FAST_KEYS = 1252, IDC_OPTIONS = 1312, IDC_CFFEX = 1345,
    IDC_VOLUME_LABEL = 1200,
};

// The button row that moves with the multiple edit.
const int kButtonRow[] = {CViewInsertOrderBase::IDC_ORDER, CViewInsertOrderBase::IDC_CLEAR, IDC_FAST_KEYS,
                          CViewInsertOrderBase::IDC_PARKED, IDC_OPTIONS, IDC_CFFEX};

}  // namespace

CViewInsertOrderHorizon::CViewInsertOrderHorizon(const std::string& paneName) : CSkinDialog(paneName) {}

// Handles, inputs, groups and focus order must all be in place before InitPanel, which works on
// them.
LRESULT CViewInsertOrderHorizon::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    for (const char* text : {"买入", "卖出"}) CComboBox(GetDlgItem(IDC_DIRECTION)).AddString(text);
    for (const char* text : {"开仓", "平今", "平仓"}) CComboBox(GetDlgItem(IDC_OFFSET)).AddString(text);
    m_hDirection = GetDlgItem(IDC_DIRECTION);
    m_hOffset = GetDlgItem(IDC_OFFSET);
    AttachInputs(IDC_INSTRUMENT, IDC_PRICE, IDC_VOLUME);
    // The middle id of a group is the one BroadcastApplySettings puts on the slot, so it has to be
    // the input; the label, or the preview, keeps its distance from it.
    RegisterGroup(1196, IDC_INSTRUMENT, 0);
    RegisterGroup(1197, IDC_DIRECTION, 0);
    RegisterGroup(IDC_AUTO_OFFSET, IDC_OFFSET, IDC_PREVIEW);
    RegisterGroup(IDC_PRICE_FOLLOW, IDC_PRICE, 0);
    RegisterGroup(IDC_VOLUME_LABEL, IDC_VOLUME, 0);
    const int focusOrder[] = {IDC_INSTRUMENT, IDC_DIRECTION, IDC_OFFSET, IDC_PRICE, IDC_VOLUME, IDC_ORDER};
    for (int id : focusOrder) m_FocusOrder.push_back(GetDlgItem(id));
    // Taken before anything has moved. BroadcastApplySettings runs repeatedly and computes the
    // button row from these fixed places, so its shift never adds up from call to call.
    m_TemplateOrigins[IDC_MULTIPLE] = ControlOrigin(GetDlgItem(IDC_MULTIPLE));
    for (int id : kButtonRow) m_TemplateOrigins[id] = ControlOrigin(GetDlgItem(id));
    InitPanel();
    return TRUE;
}

// May run any number of times, also from the 快速 button. The groups are placed first, then the
// button row, and the scroll range is measured last; the flags are not read, so null is fine.
void CViewInsertOrderHorizon::BroadcastApplySettings(CSettingsChangeFlags*) {
    const CConfig& config = CConfig::GetInstance();
    m_Scroll.Unscroll(m_hWnd);  // the places below are those of the unscrolled row
    std::vector<std::string> names;
    for (const CVxStructOptionNameItem& item : config.m_VPanelItems) names.push_back(item.ItemName);
    // Each group's second control at its slot, the others kept at their distance from it.
    OrderPanel::PlaceGroups(names, m_Groups, 11, 85, [this](const std::vector<HWND>& group, int x) {
        // Read once, before the loop moves the reference control itself. With a label at 20, its
        // input at 60 and the slot at 100, the label goes to 100 + 20 - 60 = 60 and the input to
        // 100.
        const POINT reference = ControlOrigin(group.size() > 1 ? group[1] : group[0]);
        for (HWND control : group) {
            const POINT origin = ControlOrigin(control);
            OrderPanel::MoveControlTo(control, x + origin.x - reference.x, origin.y);
        }
    });
    // Edge 0 is the left one: the groups may have changed places, so the focus order is rebuilt
    // from left to right.
    SortFocusOrder(0);
    ::Platform::InvalidateRect(m_hWnd, nullptr, TRUE);

    const bool fastKeys = config.m_bEnableOrderFastkey;
    for (int id : {IDC_MULTIPLE_LABEL, IDC_MULTIPLE}) ::Platform::ShowWindow(GetDlgItem(id), fastKeys ? SW_SHOW : SW_HIDE);
    // Without the multiple the order button takes the edit's place; the row moves with it.
    const int shift = fastKeys ? 0 : m_TemplateOrigins[IDC_MULTIPLE].x - m_TemplateOrigins[IDC_ORDER].x;
    for (int id : kButtonRow) {
        const POINT origin = m_TemplateOrigins[id];
        // With the multiple edit at 500 and the order button at 560 in the template, the shift is
        // -60 while fast keys are off, and a button from 620 lands at 560.
        OrderPanel::MoveControlTo(GetDlgItem(id), origin.x + shift, origin.y);
    }
    ::Platform::CheckDlgButton(m_hWnd, IDC_FAST_KEYS, fastKeys ? BST_CHECKED : BST_UNCHECKED);
    m_Scroll.Update(m_hWnd);
    CViewInsertOrderBase::Subscribe();
}

LRESULT CViewInsertOrderHorizon::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_Scroll.Update(m_hWnd);
    // Leaves WM_SIZE unhandled so that its further processing still takes place.
    handled = FALSE;
    return 0;
}

LRESULT CViewInsertOrderHorizon::OnHScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The high word is the thumb position, a signed 16-bit value, hence the cast.
    m_Scroll.OnScroll(m_hWnd, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
    return 0;
}

LRESULT CViewInsertOrderHorizon::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // As tall as the row with its scroll bar: every control can be scrolled to in a narrow pane.
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const int height = ContentExtent(m_hWnd).cy + GetSystemMetrics(SM_CYHSCROLL);
    // Equal minimum and maximum heights fix the height of the bar; the width has only a lower
    // bound.
    info->ptMinTrackSize = POINT{265, height};
    info->ptMaxTrackSize.y = height;
    return 0;
}

LRESULT CViewInsertOrderHorizon::OnFastKeyButton(WORD, WORD, HWND, BOOL&) {
    CConfig& config = CConfig::GetInstance();
    // The setting follows the button's check mark and must be stored before
    // BroadcastApplySettings, which reads it back to lay out the row and set the check mark again.
    config.m_bEnableOrderFastkey = ::Platform::IsDlgButtonChecked(m_hWnd, IDC_FAST_KEYS) == BST_CHECKED;
    config.NoteChange();
    BroadcastApplySettings(nullptr);
    return 0;
}

LRESULT CViewInsertOrderHorizon::OnOptionsButton(WORD, WORD, HWND, BOOL&) {
    OrderEntry::Shell().OpenOptionsPage("下单/下单板");
    return 0;
}

LRESULT CViewInsertOrderHorizon::OnDirectionSelected(WORD, WORD, HWND, BOOL&) {
    OnDirectionChanged();
    return 0;
}

LRESULT CViewInsertOrderHorizon::OnOffsetSelected(WORD, WORD, HWND, BOOL&) {
    // Comes before the offset takes effect: a volume such as 全部 becomes the plain number now
    // shown, so it no longer depends on the offset.
    MakeVolumeExplicit();
    // An offset picked by hand ends the automatic mode, so 开平 is unchecked before the flag and the
    // volume limit are refreshed.
    if (IsChecked(m_hAutoOffset)) {
        SetChecked(m_hAutoOffset, false);
        RepaintControl(m_hAutoOffset);
    }
    RefreshOffsetFlag();
    OnPanelChanged();
    return 0;
}

// Left and Right walk along the row and count as handled even when the focus could not move. Up
// and Down are translated into the Left and Right that the base's OnKey uses for stepping.
bool CViewInsertOrderHorizon::OnKeyDown(UINT virtualKey) {
    switch (virtualKey) {
        case VK_LEFT:
            MoveFocus(-1);
            return true;
        case VK_RIGHT:
            MoveFocus(1);
            return true;
        case VK_UP:
        case VK_DOWN: {
            const bool up = virtualKey == VK_UP;
            // In the instrument input Up is the previous instrument; elsewhere Up steps up.
            if (GetFocus() == m_InstrumentInput.GetEditWindow()) return OnKey(up ? VK_LEFT : VK_RIGHT);
            return OnKey(up ? VK_RIGHT : VK_LEFT);
        }
        default:
            return OnKey(static_cast<int>(virtualKey));
    }
}

void CViewInsertOrderHorizon::ShowPreview(int previewShowCommand, int offsetShowCommand) {
    if (previewShowCommand == SW_SHOW) {
        std::string text;
        // The line break goes in front of each summary but the first, so two summaries give two
        // lines and none gives an empty text.
        for (const std::string& summary : PreviewSummaries()) text += (text.empty() ? "" : "\n") + summary;
        SetDlgItemText(IDC_PREVIEW, text);
    }
    ::Platform::ShowWindow(GetDlgItem(IDC_PREVIEW), previewShowCommand);
    ::Platform::ShowWindow(m_hOffset, offsetShowCommand);
}

void CViewInsertOrderHorizon::OnPanelChanged() {
    CVxTypeVolume volume;
    // The limit depends on the offset, so the label is rebuilt on each change: a limit of 12 reads
    // "手数<=12", and without a valid one the plain "手数" returns.
    const bool known = MaxOrderVolume(GetShownOffsetFlag().code, volume);
    SetDlgItemText(IDC_VOLUME_LABEL, known && volume.IsValid() ? "手数<=" + volume.ToString() : "手数");
}

// The text is set and the control resized even while hidden; it shows only when the core reports
// the trading limit as reached, so without a core it stays hidden.
void CViewInsertOrderHorizon::UpdateCFFEXStat(CVxTypeVolume openVolume, int openCount, int cancelCount) {
    CVxCore* core = OrderPanel::Core();
    const bool reached = core && core->IsTradingLimitReached();
    // The counters on one line at the end of the row, which scrolls as far as they reach.
    const HWND counters = GetDlgItem(IDC_CFFEX);
    SetDlgItemText(IDC_CFFEX, OrderPanel::CounterText("已", openVolume, openCount, cancelCount, ""));
    const RECT rc = WindowRectIn(counters, m_hWnd);
    const SIZE text = StaticTextExtent(counters, 0);
    ::Platform::MoveWindow(counters, rc.left, rc.top, text.cx, text.cy, TRUE);
    ::Platform::ShowWindow(counters, reached ? SW_SHOW : SW_HIDE);
    // After the resize and the show or hide, since both can change how far the row reaches.
    m_Scroll.Update(m_hWnd);
    OrderPanel::ShowWholeContent(m_hWnd);
}

void CViewInsertOrderHorizon::SetVolumeMultiple(const CVxTypeVolumeMultiple& multiple) {
    // Written even while the edit is hidden, so the value is current when fast keys are switched
    // on.
    SetDlgItemText(IDC_MULTIPLE, multiple.ToString());
}
