// The shortcut key input: turns an edit box of an option page into a key-combination
// field. Pressing a combination shows its text ("Ctrl + F1"); typed characters never
// enter; Backspace alone clears it to "无". Keypad digits count as the main digits. The
// field's text is its value. Two options: digits only (other keys are ignored) and no
// modifiers (a key pressed with Alt, Ctrl or Shift is ignored). Tab and Shift+Tab are no
// combination: they take the keyboard on to the page's next and previous control.
#pragma once

#include "datatype/MultiKey.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowImpl.h"
#include "skin/MsgMapNames.h"

namespace Option {

class CControlShortcutInput : public Platform::CWindowImpl<CControlShortcutInput, Platform::CEdit> {
public:
    // The text of an empty combination.
    static constexpr const char* kNoKey = "无";

    // Subclasses the edit; the options are set even when that fails.
    bool Attach(Platform::HWND edit, bool digitsOnly, bool noModifiers);
    // Shows the combination ("无" for no key).
    void SetKey(const VxDataType::CMultiKey& key);
    // The combination the field shows; the empty one for "无" or any other text.
    VxDataType::CMultiKey GetKey() const;

    BEGIN_MSG_MAP(CControlShortcutInput)
        MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(Platform::WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(Platform::WM_SYSKEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
        MESSAGE_HANDLER(Platform::WM_SYSCHAR, OnChar)
    END_MSG_MAP()

private:
    Platform::LRESULT OnGetDlgCode(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnKeyDown(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnChar(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 0; }
    void ShowText(const std::string& text);

    bool m_bDigitsOnly = false;
    bool m_bNoModifiers = false;
};

}  // namespace Option
