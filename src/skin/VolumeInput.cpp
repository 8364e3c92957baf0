// Volume input: digits-only edit, steps of one contract, preset-volume keys.
#include "skin/VolumeInput.h"

#include <cstdio>

#include "settings/Config.h"
#include "skin/EditInput.h"

using namespace Platform;
using VxDataType::CVxTypeVolume;

namespace {

constexpr int kMaxDigits = 5;
constexpr const char* kWholeLotsOnly = "只能输入整数手数";
constexpr const char* kTooManyDigits = "手数最多5位数 (99999手)";
constexpr int kPresetKeys = 9;
constexpr int kVolumeStepRange = 10000;

}  // namespace

CControlVolumeInput::CControlVolumeInput() : m_Edit(*this), m_Keyboard("ControlVolume") {}

CControlVolumeInput::~CControlVolumeInput() {
    if (IsWindow()) DestroyWindow();
}

BOOL CControlVolumeInput::AttachToEdit() {
    RECT rc;
    GetClientRect(&rc);
    HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_RIGHT,
                               0, 0, rc.right, rc.bottom, m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()));
    if (!edit || !m_Edit.SubclassWindow(edit)) return FALSE;
    m_Edit.SetFont(reinterpret_cast<HFONT>(Platform::SendMessage(GetParent(), WM_GETFONT, 0, 0)), TRUE);
    m_Edit.SetLimitText(kMaxDigits);
    m_Edit.SetWindowText("0");
    m_Edit.ShowWindow(SW_SHOW);
    m_hUpDown = CreateWindowEx(0, "msctls_updown32", "", WS_CHILD | UDS_ALIGNRIGHT, 0, 0, 0, 0, m_hWnd);
    Platform::SendMessage(m_hUpDown, UDM_SETBUDDY, static_cast<WPARAM>(m_Edit.m_hWnd), 0);
    Platform::SendMessage(m_hUpDown, UDM_SETRANGE32, static_cast<WPARAM>(-kVolumeStepRange), kVolumeStepRange);
    Platform::ShowWindow(m_hUpDown, SW_SHOW);
    m_Keyboard.m_hOwner = m_hWnd;
    m_Keyboard.Create(CHiddenWindow::GetInstance());
    return TRUE;
}

void CControlVolumeInput::SelectAllIfFocused() {
    if (GetFocus() != m_Edit.m_hWnd) return;
    m_Edit.SetSel(0, -1);
    m_Edit.SendMessage(EM_SCROLLCARET);
}

void CControlVolumeInput::SetVolume(const CVxTypeVolume& volume) {
    m_Descriptor.kind = VxDataType::CVxDescriptorVolume::DescType::Given;
    m_Descriptor.volume = volume;
    m_Descriptor.fixed = true;
    m_Edit.SetWindowText(volume.ToString());
    SelectAllIfFocused();
}

CVxTypeVolume CControlVolumeInput::GetVolume() const {
    return CVxTypeVolume(VxDataType::TextToDouble(m_Edit.GetWindowText()), 0, false);
}

const VxDataType::CVxDescriptorVolume& CControlVolumeInput::GetVolumeDescriptor() {
    m_Descriptor.kind = VxDataType::CVxDescriptorVolume::DescType::Given;
    m_Descriptor.fixed = true;
    m_Descriptor.volume = GetVolume();
    return m_Descriptor;
}

void CControlVolumeInput::BuildKeys() {
    std::vector<int> volumes(kPresetKeys, 1);
    const std::vector<int>& presets = CConfig::GetInstance().m_DefaultVolumes;
    for (std::size_t i = 0; i < presets.size() && i < volumes.size(); ++i) volumes[i] = presets[i];
    m_KeyTexts.clear();
    std::vector<CControlSoftKeybd::CKey> keys;
    for (int v : volumes) {
        char caption[16];
        std::snprintf(caption, sizeof caption, "%d", v);
        m_KeyTexts.emplace_back(caption);
        keys.push_back(CControlSoftKeybd::CKey{caption});
    }
    m_Keyboard.SetKeys(keys);
}

void CControlVolumeInput::Step(HWND sender, int position, int code) {
    if (sender && sender != m_hUpDown) return;
    if (code == SB_THUMBPOSITION && position != 0) {
        const double v = GetVolume().value + (position > 0 ? 1 : -1);
        if (v >= 0) SetVolume(CVxTypeVolume(v, 0, false));
    }
    // Back to 0, so the next press of either arrow reports +1 or -1 again.
    Platform::SendMessage(m_hUpDown, UDM_SETPOS32, 0, 0);
    m_Keyboard.Hide();
}

void CControlVolumeInput::OnTyped(char32_t ch) {
    m_Keyboard.Hide();
    m_Descriptor.kind = VxDataType::CVxDescriptorVolume::DescType::Given;
    m_Descriptor.fixed = true;
    if (ch == '\t' || ch == '\r' || ch == 0x1B) {
        Platform::SendMessage(GetParent(), WM_EDIT_KEY_END, ch, static_cast<LPARAM>(m_hWnd));
    }
}

LRESULT CControlVolumeInput::OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return AttachToEdit() ? 0 : -1; }

LRESULT CControlVolumeInput::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_Edit.IsWindow()) m_Edit.DestroyWindow();
    if (Platform::IsWindow(m_hUpDown)) Platform::DestroyWindow(m_hUpDown);
    m_hUpDown = 0;
    if (m_Keyboard.IsWindow()) m_Keyboard.DestroyWindow();
    handled = FALSE;
    return 0;
}

void CControlVolumeInput::TakeFocus() {
    if (Platform::GetFocus() != m_Edit.m_hWnd) m_Edit.SetFocus();
    m_Edit.SetSel(0, -1);
    m_Edit.SendMessage(EM_SCROLLCARET);
}

LRESULT CControlVolumeInput::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    TakeFocus();
    return 0;
}

LRESULT CControlVolumeInput::OnEnable(UINT, WPARAM wParam, LPARAM, BOOL&) {
    m_Edit.EnableWindow(wParam != 0);
    Platform::EnableWindow(m_hUpDown, wParam != 0);
    return 0;
}

LRESULT CControlVolumeInput::OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    return m_Edit.SendMessage(WM_SETFONT, wParam, lParam);
}

LRESULT CControlVolumeInput::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (static_cast<HWND>(lParam) != m_Edit.m_hWnd) return 0;
    if (HIWORD(wParam) == EN_CHANGE) Platform::SendMessage(GetParent(), WM_INPUT_VOLUME_CHANGED, 0, 0);
    // A sixth digit is refused as visibly as a character that is no digit.
    if (HIWORD(wParam) == EN_MAXTEXT) Skin::RefuseTyping(m_Edit.m_hWnd, kTooManyDigits);
    return 0;
}

LRESULT CControlVolumeInput::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    Step(static_cast<HWND>(lParam), static_cast<std::int16_t>(HIWORD(wParam)), LOWORD(wParam));
    return 0;
}

LRESULT CControlVolumeInput::OnCtlColorEdit(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return Platform::SendMessage(GetParent(), message, wParam, lParam);
}

LRESULT CControlVolumeInput::OnKeyboardKey(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam >= m_KeyTexts.size()) return 0;
    SetVolume(CVxTypeVolume(VxDataType::TextToDouble(m_KeyTexts[wParam]), 0, false));
    m_Keyboard.Hide();
    return 0;
}

// ---- edit field ---------------------------------------------------------------------------

LRESULT CControlVolumeInput::CEditVolume::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (CConfig::GetInstance().m_InputVolumeByMouse) {
        m_Owner.BuildKeys();
        m_Owner.m_Keyboard.Show();
    }
    handled = FALSE;
    return 0;
}

LRESULT CControlVolumeInput::CEditVolume::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
    int start = 0, end = 0;
    Skin::GetEditSelection(m_hWnd, start, end);
    if (start == end) SetSel(0, -1);
    handled = FALSE;
    return 0;
}

LRESULT CControlVolumeInput::CEditVolume::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_Owner.m_Keyboard.Hide()) handled = FALSE;
    return 0;
}

LRESULT CControlVolumeInput::CEditVolume::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const auto ch = static_cast<char32_t>(wParam);
    // Enter or Esc while a refusal shows only closes it: the trader sees the volume kept
    // before anything goes out with it.
    if ((ch == '\r' || ch == 0x1B) && HideBalloonTip()) return 0;
    // "3.7", "1e50" or "-5" is never read as 37, 150 or 5: the field says why it refuses.
    if (ch >= 0x20 && (ch < '0' || ch > '9') && !Skin::IsTypingRefused(m_hWnd)) {
        Skin::RefuseTyping(m_hWnd, kWholeLotsOnly);
        return 0;
    }
    m_Owner.OnTyped(ch);
    handled = FALSE;
    return 0;
}

LRESULT CControlVolumeInput::CEditVolume::OnMouseWheel(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Over another window of the program the wheel scrolls that window as usual.
    HWND under = WindowFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (under && under != m_hWnd) {
        handled = FALSE;
        return 0;
    }
    m_Owner.Step(m_Owner.m_hUpDown, GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA, SB_THUMBPOSITION);
    return 0;
}

LRESULT CControlVolumeInput::CEditVolume::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    Platform::SendMessage(m_Owner.GetParent(), WM_EDIT_DONE, static_cast<WPARAM>(m_Owner.m_hWnd), static_cast<LPARAM>(wParam));
    handled = FALSE;
    return 0;
}

LRESULT CControlVolumeInput::CEditVolume::OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_WANTALLKEYS; }
