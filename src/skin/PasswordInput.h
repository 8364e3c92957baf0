// The password input: a masked edit field (at most 40 characters) with a soft keyboard
// of the ten digits in a new random order at every opening, a backspace key "←" and a
// clear key "清空", so a password can be entered with the mouse without the digits'
// places being predictable. It fills a placeholder control ("VxCustomCtrl") of its
// dialog: the dialog subclasses the placeholder and calls Initialize. The edit reports
// WM_EDIT_DONE to the control's parent when it loses the focus.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxTypes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowImpl.h"
#include "skin/SoftKeyboard.h"

class CControlPasswordInput : public Platform::CWindowImpl<CControlPasswordInput> {
public:
    DECLARE_WND_CLASS("VxPasswordControl")

    class CEditPassword : public Platform::CWindowImpl<CEditPassword, Platform::CEdit> {
    public:
        explicit CEditPassword(CControlPasswordInput& owner) : m_Owner(owner) {}
        BEGIN_MSG_MAP(CEditPassword)
            MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
            MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
            MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
        END_MSG_MAP()

    private:
        Platform::LRESULT OnLButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnRButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnKillFocus(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        CControlPasswordInput& m_Owner;
    };

    CControlPasswordInput();
    ~CControlPasswordInput() override;

    // Builds the edit field and the keyboard window inside the control; false when the
    // edit cannot be made.
    BOOL Initialize();
    // The typed password, at most 40 bytes cut at a character's end, the rest of the
    // buffer zero; read without any other copy of it.
    VxDataType::CVxTypePassword GetPassword() const;
    // Empties the field, overwriting its buffer of the password first.
    void Clear();
    // The digit pad's key commands in key order: a digit, "backspace" or "clear".
    const std::vector<std::string>& GetKeyCommands() const { return m_KeyCommands; }
    CControlSoftKeybd& GetSoftKeyboard() { return m_Keyboard; }
    Platform::HWND GetEditWindow() const { return m_Edit.m_hWnd; }

    BEGIN_MSG_MAP(CControlPasswordInput)
        MESSAGE_HANDLER(Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(Platform::WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(Platform::WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(Platform::WM_ENABLE, OnEnable)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(Platform::WM_CTLCOLOREDIT, OnCtlColorEdit)
        MESSAGE_HANDLER(WM_SOFTKEYBD_KEY, OnKeyboardKey)
    END_MSG_MAP()

private:
    Platform::LRESULT OnCreate(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnDestroy(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnSetFocus(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEnable(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEraseBackground(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 1; }
    Platform::LRESULT OnSetFont(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnCtlColorEdit(UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnKeyboardKey(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    // A new shuffled digit pad.
    void BuildKeys();

    CEditPassword m_Edit;
    CControlSoftKeybd m_Keyboard;
    std::vector<std::string> m_KeyCommands;
};
