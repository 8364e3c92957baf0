// The instrument input: an edit field for an instrument code that offers, while the user
// types, the matching instruments ("code (name)") in a drop-down list (the soft keyboard
// used as a list), and on a click, when the setting m_InputInstrumentByMouse is on, the
// products by their short Chinese names. A configured short code typed in full becomes
// its instrument. It fills a placeholder control ("VxInstrumentIDCtrl") that its host
// subclassed before calling AttachToEdit, and asks the trading core for the instrument
// list and quotes. To its parent: WM_INPUT_INSTRUMENT_CHANGED after every change
// (wParam 1 when the text is a known instrument, lParam 1 when typed) and WM_EDIT_DONE.
#pragma once

#include <string>
#include <vector>

#include "datatype/VxTypes.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowImpl.h"
#include "skin/SoftKeyboard.h"

class CControlInstrumentInput
    : public Platform::CWindowImpl<CControlInstrumentInput, Platform::CWindow, Platform::CWinTraits<0x56000000, 0>>,
      public Dispatcher::CDispatcherAgent {
public:
    DECLARE_WND_CLASS("VxInstrumentIDCtrl")

    class CEditInstrument
        : public Platform::CWindowImpl<CEditInstrument, Platform::CEdit, Platform::CWinTraits<0x56000000, 0>> {
    public:
        explicit CEditInstrument(CControlInstrumentInput& owner) : m_Owner(owner) {}
        BEGIN_MSG_MAP(CEditInstrument)
            MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
            MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
            MESSAGE_HANDLER(Platform::WM_KEYDOWN, OnKeyDown)
            MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
            MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
            MESSAGE_HANDLER(Platform::WM_LBUTTONUP, OnLButtonUp)
            MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
        END_MSG_MAP()

    private:
        Platform::LRESULT OnKillFocus(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnGetDlgCode(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
        Platform::LRESULT OnKeyDown(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnChar(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnLButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnLButtonUp(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnRButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        // Enters a character typed by the user, with the typing flag set meanwhile.
        void Type(char32_t ch);
        CControlInstrumentInput& m_Owner;
    };

    CControlInstrumentInput();
    ~CControlInstrumentInput() override;

    // Builds the edit field (at most 30 characters) and the list window; false when the
    // edit cannot be made.
    BOOL AttachToEdit();
    // The first 30 characters of the field as typed.
    VxDataType::CVxTypeInstrumentID GetInstrumentID() const;
    // Shows the id (unless it is shown already) with the whole text selected.
    void SetInstrumentID(const std::string& id);

    // The list's rows: what each puts into the field, in row order.
    const std::vector<std::string>& GetRowValues() const { return m_RowValues; }
    bool IsMatchList() const { return m_nMatchList != 0; }
    CControlSoftKeybd& GetSoftKeyboard() { return m_Keyboard; }
    Platform::HWND GetEditWindow() const { return m_Edit.m_hWnd; }
    // Enters the field as the focus arriving does: the focus in the edit (where it is not
    // already) and the whole text selected.
    void TakeFocus();

    BEGIN_MSG_MAP(CControlInstrumentInput)
        {
            if (ProcessAgentMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        }
        MESSAGE_HANDLER(Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(Platform::WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(Platform::WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(Platform::WM_ENABLE, OnEnable)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(Platform::WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(Platform::WM_CTLCOLOREDIT, OnCtlColorEdit)
        MESSAGE_HANDLER(WM_SOFTKEYBD_KEY, OnKeyboardKey)
        MESSAGE_HANDLER(WM_SOFTKEYBD_KEEP, OnKeyboardKeep)
        MESSAGE_HANDLER(WM_SOFTKEYBD_KEYDOWN, OnKeyboardKeyDown)
    END_MSG_MAP()

private:
    Platform::LRESULT OnCreate(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnDestroy(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    // The edit fills the input, also when the input is resized.
    Platform::LRESULT OnSize(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnSetFocus(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEnable(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEraseBackground(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 1; }
    Platform::LRESULT OnSetFont(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnCommand(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL& handled);
    Platform::LRESULT OnCtlColorEdit(UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnKeyboardKey(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnKeyboardKeep(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return m_bKeepOpen ? 1 : 0; }
    Platform::LRESULT OnKeyboardKeyDown(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);

    // After every change of the text: short codes, the list, the notification.
    void OnTextChanged();
    void BuildMatchList();
    void BuildProductList();
    void PickRow(std::size_t index);

    CEditInstrument m_Edit;
    CControlSoftKeybd m_Keyboard;
    std::vector<std::string> m_RowValues;
    bool m_bKeepOpen = false;
    bool m_bTyping = false;
    int m_nMatchList = 0;
};
