// The shortcut key input's key handling.
#include "options/ShortcutInput.h"

#include "skin/EditInput.h"

namespace Option {

using namespace Platform;

bool CControlShortcutInput::Attach(HWND edit, bool digitsOnly, bool noModifiers) {
    m_bDigitsOnly = digitsOnly;
    m_bNoModifiers = noModifiers;
    return SubclassWindow(edit) != FALSE;
}

void CControlShortcutInput::SetKey(const VxDataType::CMultiKey& key) { ShowText(key.IsSet() ? key.ToString() : kNoKey); }

VxDataType::CMultiKey CControlShortcutInput::GetKey() const {
    VxDataType::CMultiKey key;
    key.FromString(Platform::GetWindowText(m_hWnd));
    return key;
}

LRESULT CControlShortcutInput::OnGetDlgCode(UINT, WPARAM wParam, LPARAM, BOOL&) { return Skin::AllKeysButTab(wParam); }

LRESULT CControlShortcutInput::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) {
    int vk = static_cast<int>(wParam);
    if (vk >= static_cast<int>(VK_NUMPAD0) && vk <= static_cast<int>(VK_NUMPAD0) + 9) vk = '0' + (vk - static_cast<int>(VK_NUMPAD0));
    if (m_bDigitsOnly && (vk < '0' || vk > '9')) return 0;
    const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0;
    const bool alt = GetAsyncKeyState(VK_MENU) < 0;
    const bool shift = GetAsyncKeyState(VK_SHIFT) < 0;
    if (m_bNoModifiers && (ctrl || alt || shift)) return 0;
    const VxDataType::CMultiKey key(vk, ctrl, alt, shift);
    ShowText(vk == static_cast<int>(VK_BACK) && !ctrl && !alt && !shift ? std::string(kNoKey) : key.ToString());
    return 0;
}

void CControlShortcutInput::ShowText(const std::string& text) {
    Platform::SetWindowText(m_hWnd, text);
    int end = 0;  // in characters
    for (unsigned char c : text) end += (c & 0xC0) != 0x80;
    SendMessage(EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessage(EM_SCROLLCARET, 0, 0);
}

}  // namespace Option
