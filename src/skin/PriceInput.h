// The price input: an edit field for an order price with an up-down control and the
// mouse wheel stepping by the instrument's price tick (asked of the trading core), and a
// soft keyboard with the digits, "-", ".", "←", "清零" and "市价". It holds a price
// descriptor, so the host can show either a number or a way of choosing the price
// ("对手价"), and reads back either a typed number or a price kind. "*" puts in "市价".
// A letter, a digit past the instrument's decimals and an eighth character are refused
// with a beep and a tip saying why.
// With the setting m_bPriceInputPlus, typed digits replace the shown price's trailing
// digits from the right ("plus mode"), marked by a line under the field: silver under
// what is still to be replaced, red under what was replaced.
// It is created as a window of its class "VxPriceControl", or fills a placeholder
// ("VxCustomCtrl") that its host subclassed before calling AttachToEdit. To its parent:
// WM_INPUT_PRICE_CHANGED after every text change (wParam 1 when typed since the host
// last set a price), WM_EDIT_DONE, and WM_EDIT_KEY_END for Tab, Enter and Esc.
#pragma once

#include <boost/function.hpp>
#include <string>
#include <vector>

#include "datatype/VxDescriptors.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"
#include "skin/SoftKeyboard.h"

class CControlPriceInput
    : public Platform::CWindowImpl<CControlPriceInput, Platform::CWindow, Platform::CWinTraits<0x56000000, 0>>,
      public Dispatcher::CDispatcherAgent {
public:
    DECLARE_WND_CLASS_EX("VxPriceControl", Platform::CS_HREDRAW | Platform::CS_VREDRAW | Platform::CS_DBLCLKS,
                         Platform::COLOR_WINDOW)

    class CEditPrice : public Platform::CWindowImpl<CEditPrice, Platform::CEdit, Platform::CWinTraits<0x56000000, 0>> {
    public:
        explicit CEditPrice(CControlPriceInput& owner) : m_Owner(owner) {}
        ~CEditPrice() override;
        BEGIN_MSG_MAP(CEditPrice)
            MESSAGE_HANDLER(Platform::WM_SETFOCUS, OnSetFocus)
            MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
            MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
            MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
            MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
            MESSAGE_HANDLER(Platform::WM_LBUTTONUP, OnLButtonUp)
            MESSAGE_HANDLER(Platform::WM_RBUTTONDOWN, OnRButtonDown)
            MESSAGE_HANDLER(Platform::WM_MOUSEWHEEL, OnMouseWheel)
        END_MSG_MAP()

        // Runs the typing rules for one character and enters it when they let it pass;
        // soft: it comes from the soft keyboard rather than the physical one.
        void TypeChar(char32_t ch, bool soft);
        // Why a digit typed now would be refused: more decimals than the instrument's
        // price tick has ("" when it may be typed, or without an instrument record).
        std::string DecimalsRefusal(char32_t ch) const;
        // What the field shows on entry: the last character selected in plus mode, the
        // whole text otherwise.
        void EntryRule();
        // Ends plus mode and repaints the marks.
        void EndPlusMode();
        // The marks under the field, placed and repainted.
        void UpdateMarks();
        // Paints the plus-mode window: silver under the part still to be replaced, red
        // under the replaced part, and the replaced characters themselves in red (0x4040FF
        // while the field has the focus, 0x000080 otherwise).
        void PaintMarks(Platform::HDC dc);
        // Where the field draws the character at the index (client coordinates).
        Platform::POINT CharPosition(int index) const;

        bool m_bPlusMode = false;
        int m_nReplaced = 0;  // trailing characters already replaced in plus mode

    private:
        Platform::LRESULT OnSetFocus(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnKillFocus(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnGetDlgCode(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
        Platform::LRESULT OnChar(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnLButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnLButtonUp(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnRButtonDown(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
        Platform::LRESULT OnMouseWheel(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL& handled);
        // Plus mode's part of the typing rules, before the character is filtered.
        void PlusModeChar(char32_t ch);

        CControlPriceInput& m_Owner;
        Platform::HWND m_hMarks = 0;
        Platform::CBrush m_RedBrush;
        Platform::CBrush m_SilverBrush;
        friend class CControlPriceInput;
    };

    // What the field holds: its text as shown, what it stands for and whether it was typed.
    struct CState {
        std::string text;
        VxDataType::CVxDescriptorPrice descriptor;
        bool typed = false;
    };

    CControlPriceInput();
    ~CControlPriceInput() override;

    // Builds the edit, the up-down control, the keyboard window and its keys; false when
    // the edit cannot be made.
    BOOL AttachToEdit();
    // Shows the descriptor (its price when fixed, else its text) and clears the typed flag.
    void SetPrice(const VxDataType::CVxDescriptorPrice& descriptor);
    // Shows a concrete price with its decimals and grouping ("-" for no value).
    void SetPriceValue(const VxDataType::CVxTypePrice& price);
    // The text as a number with the descriptor's decimals and grouping; no value (1e50)
    // when the text is not a number.
    VxDataType::CVxTypePrice GetPrice() const;
    // While the text is the one shown for a kind descriptor (such as "对手价+2T"), that
    // descriptor; a kind's text gives that kind; otherwise a fixed limit price, or a
    // limit without a price (not fixed) when the text is not a number.
    const VxDataType::CVxDescriptorPrice& GetPriceDescriptor();
    // The field's state, and the field put back into a state it had.
    CState GetState() const;
    void SetState(const CState& state);

    // Set by the host: the instrument whose price tick steps the value.
    boost::function<VxDataType::CVxTypeInstrumentID()> m_InstrumentSource;
    // Set by the host: no "市价" key, and "*" is an ordinary (dropped) character.
    bool m_bNoMarketPrice = false;

    const std::vector<std::string>& GetKeyValues() const { return m_KeyValues; }
    CControlSoftKeybd& GetSoftKeyboard() { return m_Keyboard; }
    Platform::HWND GetEditWindow() const { return m_Edit.m_hWnd; }
    Platform::HWND GetUpDownWindow() const { return m_hUpDown; }
    // Enters the field as the focus arriving does: the focus in the edit (where it is not
    // already) and the selection of the entry rule.
    void TakeFocus();
    bool IsPlusMode() const { return m_Edit.m_bPlusMode; }

    BEGIN_MSG_MAP(CControlPriceInput)
        {
            if (ProcessAgentMessage(uMsg, wParam, lParam, lResult)) return TRUE;
        }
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
    Platform::LRESULT OnCommand(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL& handled);
    Platform::LRESULT OnVScroll(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnCtlColorEdit(UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnKeyboardKey(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);

    // One tick up or down (the sign of position); only the own up-down (or none).
    void Step(Platform::HWND sender, int position, int code);
    void SetText(const std::string& text);
    // The text as GetPrice reads it.
    VxDataType::CVxTypePrice PriceOf(const std::string& text) const;

    VxDataType::CVxDescriptorPrice m_Descriptor;
    bool m_bTyped = false;
    std::vector<std::string> m_KeyValues;
    CEditPrice m_Edit;
    Platform::HWND m_hUpDown = 0;
    CControlSoftKeybd m_Keyboard;
};
