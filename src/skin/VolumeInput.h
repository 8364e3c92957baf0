// The volume input: a right-aligned digits-only edit field (at most 5 digits, so 0 to
// 99999 contracts) that refuses any other character and a sixth digit with a beep and a
// tip saying why, an up-down control that steps by 1, the mouse wheel doing the same,
// and a soft keyboard of nine preset volumes from the settings. It holds the volume as
// a typed volume and hands it out as a value or as a volume descriptor (kind 指定).
// It is created as a window of its own class "VxVolumeControl", or fills a placeholder
// control ("VxCustomCtrl") that its dialog subclassed before calling AttachToEdit.
// To its parent: WM_INPUT_VOLUME_CHANGED after each text change, WM_EDIT_DONE when the
// edit loses the focus, WM_EDIT_KEY_END for Tab, Enter and Esc.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxDescriptors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowImpl.h"
#include "skin/SoftKeyboard.h"

class CControlVolumeInput : public Platform::CWindowImpl<CControlVolumeInput> {
public:
    DECLARE_WND_CLASS("VxVolumeControl")

    class CEditVolume : public Platform::CWindowImpl<CEditVolume, Platform::CEdit> {
    public:
        explicit CEditVolume(CControlVolumeInput& owner) : m_Owner(owner) {}
        BEGIN_MSG_MAP(CEditVolume)
            MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
            MESSAGE_HANDLER(Platform::WM_LBUTTONUP, OnLButtonUp)
            MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
            MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
            MESSAGE_HANDLER(Platform::WM_MOUSEWHEEL, OnMouseWheel)
            MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
            MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        END_MSG_MAP()

    private:
        Platform::LRESULT OnLButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnLButtonUp(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnRButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnChar(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnMouseWheel(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL& handled);
        Platform::LRESULT OnKillFocus(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnGetDlgCode(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
        CControlVolumeInput& m_Owner;
    };

    CControlVolumeInput();
    ~CControlVolumeInput() override;

    // Builds the edit, the up-down control and the keyboard window; false when the edit
    // cannot be made.
    BOOL AttachToEdit();
    // Shows the volume (rounded to contracts; "-" for no value) as the given volume.
    void SetVolume(const VxDataType::CVxTypeVolume& volume);
    // The edit's text as a number (0 when it holds none), 0 decimals, no grouping.
    VxDataType::CVxTypeVolume GetVolume() const;
    // Kind 指定 with the volume read from the text.
    const VxDataType::CVxDescriptorVolume& GetVolumeDescriptor();
    // The preset keys' captions, in key order.
    const std::vector<std::string>& GetKeyTexts() const { return m_KeyTexts; }
    CControlSoftKeybd& GetSoftKeyboard() { return m_Keyboard; }
    Platform::HWND GetEditWindow() const { return m_Edit.m_hWnd; }
    Platform::HWND GetUpDownWindow() const { return m_hUpDown; }
    // Enters the field as the focus arriving does: the focus in the edit (where it is not
    // already) and the whole text selected.
    void TakeFocus();

    BEGIN_MSG_MAP(CControlVolumeInput)
        MESSAGE_HANDLER(Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(Platform::WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(Platform::WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(Platform::WM_ENABLE, OnEnable)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(Platform::WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(Platform::WM_VSCROLL, OnVScroll)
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
    Platform::LRESULT OnCommand(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnVScroll(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnCtlColorEdit(UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnKeyboardKey(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);

    void BuildKeys();
    // One step of the up-down control or the wheel; only the own up-down (or none).
    void Step(Platform::HWND sender, int position, int code);
    void OnTyped(char32_t ch);
    void SelectAllIfFocused();

    VxDataType::CVxDescriptorVolume m_Descriptor;
    std::vector<std::string> m_KeyTexts;
    CEditVolume m_Edit;
    Platform::HWND m_hUpDown = 0;
    CControlSoftKeybd m_Keyboard;
};
