// The list's in-place editors (edit box, combo box, date picker) laid over a cell, the
// number filter they share, and the date text helpers of date cells. Each editor ends
// its edit when it loses the focus and reports the result to the list with one
// WM_NOTIFY record (code -1505) carrying the key that ended it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/WindowImpl.h"
#include "skin/list/ListTypes.h"

namespace ListCtrl {

// A date cell holds 14 digits: year (4), month, day, hour, minute, second (2 each).
// False (all zero) for an empty text.
bool ParseCellDate(const std::string& text, Platform::SYSTEMTIME& st);
std::string FormatCellDate(const Platform::SYSTEMTIME& st);
// The shown text of a date: date only (0x400), time only (0x800) or both.
std::string FormatDateText(const Platform::SYSTEMTIME& st, int flags);

// What typing a character does to a number field.
struct CNumberInput {
    enum Action { Accept, Refuse, Replace } action = Accept;
    std::string text;  // Replace: the new text
    int selStart = 0;  // Replace: the new selection (characters)
    int selEnd = 0;
};
// The number filter of the editors: ch typed over the selection [selStart, selEnd)
// (characters) of text, under the item flags.
CNumberInput FilterNumberInput(const std::string& text, int selStart, int selEnd, unsigned ch, int flags);

// Common state of the three editors.
class CListEditorBase {
public:
    int m_nItem = -1;
    int m_nSubItem = -1;
    int m_nFlags = 0;
    int m_nExitKey = EXIT_FOCUS;

protected:
    void Begin(int item, int subItem, int flags);
    // Ends the edit with the key that ended it: the list takes the focus back, and the
    // editor reports as it loses it.
    void Exit(int key);
    // Tab ends an edit on its key, which does nothing more (the control's own handling
    // would move the keyboard on from the list as well); Enter and Esc end it on their
    // characters.
    LRESULT OnTabKey(UINT, WPARAM vk, LPARAM, BOOL& handled);
    // The character of a key that ends the edit (Tab's came after its key ended it).
    void OnExitCharacter(WPARAM ch);
    HWND m_hList = 0;
    // Sends the -1505 record to the list (when it still exists).
    static void NotifyDone(HWND editor, HWND list, const CListEditorBase& e, const std::string& text,
                           Platform::SYSTEMTIME* date);
    Platform::CFont m_font;  // the message font copy of the current show
    void MakeFont();
};

class CListEdit : public Platform::CWindowImpl<CListEdit, Platform::CEdit>, public CListEditorBase {
public:
    BEGIN_MSG_MAP(CListEdit)
        MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(Platform::WM_KEYDOWN, OnTabKey)
        MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
        MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
    END_MSG_MAP()

    ~CListEdit() override;
    bool ShowEditBox(int item, int subItem, HWND list, const Platform::RECT& cell, int flags, const std::string& text);

private:
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return Platform::DLGC_WANTALLKEYS; }
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);
};

class CListCombo : public Platform::CWindowImpl<CListCombo, Platform::CComboBox>, public CListEditorBase {
public:
    CListCombo();
    ~CListCombo() override;

    BEGIN_MSG_MAP(CListCombo)
        MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
        MESSAGE_HANDLER(Platform::WM_KEYDOWN, OnKeyCapture)
        MESSAGE_HANDLER(Platform::WM_SYSKEYDOWN, OnKeyCapture)
        MESSAGE_HANDLER(Platform::OCM_COMMAND, OnReflectedCommand)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_RANGE_HANDLER(Platform::WM_MOUSEFIRST, Platform::WM_MOUSELAST, OnMouseMessage)
        MESSAGE_HANDLER(Platform::WM_MOUSELEAVE, OnMouseLeave)
    ALT_MSG_MAP(1)
        MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
        MESSAGE_HANDLER(Platform::WM_KEYDOWN, OnKeyCapture)
        MESSAGE_HANDLER(Platform::WM_SYSKEYDOWN, OnKeyCapture)
    END_MSG_MAP()

    bool ShowComboBox(const std::string& text, const std::vector<std::string>& items, HWND list, int item,
                      int subItem, const Platform::RECT& cell, int flags);
    bool IsEditorWindow(HWND hwnd) const;

private:
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return Platform::DLGC_WANTALLKEYS; }
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKeyCapture(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnReflectedCommand(UINT, WPARAM, LPARAM, BOOL& handled);
    // The combo draws itself as part of the list: the list's picture behind it, the
    // chosen item of a drop-down list in the highlight colours, and the drop button, flat
    // and pushed while the primary button holds it.
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    // Hot tracking: any mouse message makes the combo hot and repaints its button.
    LRESULT OnMouseMessage(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    bool IsButtonPressed() const;
    void EndEdit();
    Platform::CContainedWindow m_edit;
    Platform::CRect m_rcItem;
    Platform::CRect m_rcButton;
    bool m_bTracking = false;
    bool m_bHot = false;
    bool m_bSwapped = false;
    COLORREF m_clrHighlight = 0;
    COLORREF m_clrHighlightText = 0;
};

class CListDate : public Platform::CWindowImpl<CListDate, Platform::CDateTimePickerCtrl>, public CListEditorBase {
public:
    BEGIN_MSG_MAP(CListDate)
        MESSAGE_HANDLER(Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(Platform::WM_KEYDOWN, OnTabKey)
        MESSAGE_HANDLER(Platform::WM_CHAR, OnChar)
        MESSAGE_HANDLER(Platform::WM_KILLFOCUS, OnKillFocus)
        MESSAGE_HANDLER(Platform::OCM_NOTIFY, OnReflectedNotify)
    END_MSG_MAP()

    ~CListDate() override;
    bool ShowDateBox(int item, int subItem, HWND list, const Platform::RECT& cell, int flags, Platform::SYSTEMTIME& st);
    bool IsEditorWindow(HWND hwnd) const;

private:
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return Platform::DLGC_WANTALLKEYS; }
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM, BOOL& handled);
    Platform::SYSTEMTIME m_date;
};

}  // namespace ListCtrl
