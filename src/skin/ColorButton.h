// The colour button: a push button showing a colour swatch and a small drop-down arrow.
// A click drops a palette popup under it: an automatic entry ("自动") at the top, a grid
// of 40 named colours, and "更多颜色..." at the bottom for the colour dialog; the user
// picks with the mouse or the keys. The button then shows the new colour and tells its
// parent with WM_NOTIFY (ColorButtonNotify). 0xFF000000 means automatic: the owner's
// default applies, and the swatch shows the default colour. The parent must reflect
// WM_DRAWITEM and WM_COMMAND to the button (REFLECT_NOTIFICATIONS). It draws with system
// colours; the skin is not used.
#pragma once

#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"
#include "skin/MsgMapNames.h"

// Notification codes to the parent.
constexpr Platform::UINT COLORBTN_CHANGED = 0x8000;     // a choice changed the colour
constexpr Platform::UINT COLORBTN_DROPDOWN = 0x8001;    // before the popup opens
constexpr Platform::UINT COLORBTN_CLOSEUP = 0x8002;     // after the popup closed
constexpr Platform::UINT COLORBTN_ENDOK = 0x8003;       // after CLOSEUP, with a choice
constexpr Platform::UINT COLORBTN_ENDCANCEL = 0x8004;   // after CLOSEUP, without one
// The automatic colour: no colour of its own.
constexpr Platform::COLORREF COLORBTN_AUTOMATIC = 0xFF000000;

struct ColorButtonNotify {
    Platform::NMHDR hdr;
    Platform::BOOL bColorValid = 1;
    Platform::COLORREF clr = 0;
};

class CColorButton
    : public Platform::CWindowImpl<CColorButton, Platform::CWindow, Platform::CWinTraits<0x56000000, 0>> {
public:
    DECLARE_WND_SUPERCLASS("VxColorButton", "Button")

    // Entry indexes of the popup: 0 to 39 the colour cells, and these.
    enum : int { kNoEntry = -1, kMoreColors = -2, kAutomatic = -3 };

    CColorButton();
    ~CColorButton() override;

    // Attaches to an existing button and makes it owner-drawn; always true.
    BOOL SubclassWindow(Platform::HWND hwnd);
    void SetColor(Platform::COLORREF color);
    Platform::COLORREF GetColor() const { return m_clrCurrent; }
    // Drawn while the colour is automatic.
    Platform::COLORREF GetDefaultColor() const { return m_clrDefault; }
    // The popup's window while it is open (for tests), else 0.
    Platform::HWND GetPopupWindow() const { return m_wndPopup.m_hWnd; }
    // The popup's client rectangle of an entry (a cell, kAutomatic or kMoreColors).
    Platform::RECT GetEntryRect(int index) const;
    // The table's colour and name of a cell.
    static Platform::COLORREF CellColor(int index);
    static const char* CellName(int index);

    BEGIN_MSG_MAP(CColorButton)
        MESSAGE_HANDLER(Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(Platform::WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(Platform::OCM_DRAWITEM, OnDrawItem)
        MESSAGE_HANDLER(Platform::OCM_COMMAND, OnCommand)
    ALT_MSG_MAP(1)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPopupPaint)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnPopupErase)
    END_MSG_MAP()

private:
    Platform::LRESULT OnMouseMove(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnMouseLeave(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnDrawItem(UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnCommand(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnPopupPaint(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnPopupErase(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 1; }

    void Notify(Platform::UINT code);
    // Opens the popup and runs it until the user chose or left; true with a choice.
    bool RunPopup();
    void LayoutPopup();
    void CreateToolTips();
    // Entry under a point of the popup's client area.
    int HitTest(Platform::POINT point) const;
    void SetHot(int index);
    void MoveHot(int step);
    void DrawEntry(Platform::HDC dc, int index);
    void RedrawEntry(int index);
    // The popup's loop sees a message first; true when it used it up.
    bool OnPopupMessage(Platform::MSG& msg);
    void EndPopup(bool choice);

    Platform::COLORREF m_clrCurrent = COLORBTN_AUTOMATIC;
    Platform::COLORREF m_clrDefault;
    std::string m_AutomaticText;
    std::string m_MoreColorsText;
    bool m_bPopupActive = false;
    bool m_bMouseOver = false;
    Platform::CContainedWindow m_wndPopup;
    Platform::HWND m_hToolTip = 0;
    Platform::CFont m_PopupFont;
    Platform::COLORREF m_clrChosen = 0;
    Platform::RECT m_rcMoreColors, m_rcAutomatic, m_rcGrid;
    int m_nHot = kNoEntry;
    int m_nChosen = kNoEntry;
    bool m_bOutcome = false;
    bool m_bEnded = false;
    // Popup colours, read from the system at each opening.
    Platform::COLORREF m_clrBackground = 0, m_clrBorder = 0, m_clrHotFill = 0, m_clrChosenFill = 0, m_clrHotText = 0,
                       m_clrText = 0;
};
