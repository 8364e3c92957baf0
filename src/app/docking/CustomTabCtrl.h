// The custom-drawn tab control: a row of owned tab items with selection, an optional
// strip button (close or pop-out) and scroll buttons, hot tracking, tooltips, keyboard
// and mouse handling, and notifications to the parent. How it looks (fonts, colours,
// background, items, buttons) is left to the two looks deriving from it.
#pragma once

#include <memory>
#include <vector>

#include "app/docking/CustomTabItem.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"

namespace DockSplitTab {

class CCustomTabCtrl : public Platform::CWindowImplBaseT<Platform::CWindow> {
public:
    // A control destroyed with its object leaves its window without calling back into it.
    CCustomTabCtrl() = default;

    // Creates the control's window of the look's class.
    Platform::HWND Create(Platform::HWND parent, const Platform::RECT& rc, Platform::DWORD style,
                          Platform::UINT_PTR id = 0);

    // Inserts the item (owned from then on, also when the insertion fails) at index,
    // appending for an index out of range, and selects it. -1 without a window or item.
    int InsertItem(int index, CCustomTabItem* item);
    // Deletes the item; false for a bad index or when the parent vetoes.
    bool DeleteItem(int index, bool selectNeighbour = true);
    void DeleteAllItems();
    // Selects the item; returns the old selection, or -1 when the parent vetoed. An
    // index out of range keeps the selection (and returns it).
    int SetCurSel(int index);
    int GetCurSel() const { return m_iCurSel; }
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    CCustomTabItem* GetItem(int index) const;
    bool SwapItems(int first, int second);
    // The item under a client point (-1 none); flags get CTCHT_*.
    int HitTest(Platform::POINT pt, Platform::UINT* flags = nullptr) const;
    // The item's rectangle shifted by the scroll offset.
    bool GetItemRect(int index, Platform::RECT& rc) const;
    void EnsureItemVisible(int index);
    void ScrollLeft();
    void ScrollRight();
    void UpdateLayout();
    // The width that shows every tab whole, whichever is selected (its text may be bold).
    int GetWholeWidth() const;

    int GetNotificationId() const { return m_idNotify; }
    void SetNotificationId(int id) { m_idNotify = id; }
    int GetScrollOffset() const { return m_iScrollOffset; }
    const Platform::RECT& GetItemsArea() const { return m_rcTabItemArea; }
    const Platform::RECT& GetStripButtonRect() const { return m_rcCloseButton; }
    const Platform::RECT& GetScrollButtonRect(bool right) const { return right ? m_rcScrollRight : m_rcScrollLeft; }
    bool CanScrollLeft() const { return m_bCanScrollLeft; }
    bool CanScrollRight() const { return m_bCanScrollRight; }
    // Images of the tabs (not owned); none by default.
    void SetImageList(Platform::HIMAGELIST images) { m_hImageList = images; }

    // Paints the control into a context for a paint rectangle (client coordinates).
    void DoPaint(Platform::HDC dc, const Platform::RECT& rcPaint);

    BEGIN_MSG_MAP(CCustomTabCtrl)
        MESSAGE_HANDLER(::Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(::Platform::WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(::Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(::Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(::Platform::WM_PRINTCLIENT, OnPrintClient)
        MESSAGE_HANDLER(::Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(::Platform::WM_SETREDRAW, OnSetRedraw)
        MESSAGE_HANDLER(::Platform::WM_SETTINGCHANGE, OnSettingChange)
        MESSAGE_HANDLER(::Platform::WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(::Platform::WM_GETFONT, OnGetFont)
        MESSAGE_HANDLER(::Platform::WM_NOTIFY, OnNotify)
        MESSAGE_HANDLER(::Platform::WM_STYLECHANGED, OnStyleChanged)
        MESSAGE_HANDLER(::Platform::WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(::Platform::WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(::Platform::WM_TIMER, OnTimer)
        MESSAGE_HANDLER(::Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(::Platform::WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(::Platform::WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(::Platform::WM_RBUTTONDBLCLK, OnRButtonDblClk)
        MESSAGE_HANDLER(::Platform::WM_CAPTURECHANGED, OnCaptureChanged)
    END_MSG_MAP()

protected:
    // Elements of the strip, for the hot, pressed and under-pointer states.
    enum Element : int { ElementNone = 0, ElementButton = 1, ElementScrollRight = 2, ElementScrollLeft = 3, ElementItems = 4 };
    static constexpr Platform::UINT_PTR kTimerScrollLeft = 16;
    static constexpr Platform::UINT_PTR kTimerScrollRight = 32;
    static constexpr Platform::UINT_PTR kToolScrollLeft = static_cast<Platform::UINT_PTR>(-14);
    static constexpr Platform::UINT_PTR kToolScrollRight = static_cast<Platform::UINT_PTR>(-15);
    static constexpr Platform::UINT_PTR kToolButton = static_cast<Platform::UINT_PTR>(-16);
    static constexpr int kMinTextWidth = 12;

    // What a look supplies.
    virtual const Platform::CWndClassInfo& GetLookClassInfo() const = 0;
    // Fonts, colours and layout settings (sent at creation and on system changes).
    virtual void OnLookSettingChange() = 0;
    // Item rectangles, button rectangles and scroll flags.
    virtual void DoUpdateLayout();
    // Defaults of the custom-draw record (after it was cleared).
    virtual void InitializeDrawStruct(TabCustomDraw& cd) = 0;
    virtual void DrawBackground(const Platform::RECT& rcClient, const Platform::RECT& rcPaint, TabCustomDraw& cd) = 0;
    virtual void DrawItem(TabCustomDraw& cd) = 0;
    virtual void DrawButtons(TabCustomDraw&) {}
    // An item's image (when it is narrower than `room`) and then its caption, cut with
    // `ellipsis`, in the item's state colours; `text` is the item's area less the margins.
    void DrawImageAndCaption(TabCustomDraw& cd, const CCustomTabItem& item, Platform::RECT text, int room,
                             Platform::UINT ellipsis);

    int InsertItemImpl(int index, CCustomTabItem* item, bool select);
    // Layout pieces shared by the looks.
    int NaturalItemWidth(Platform::HDC dc, int index) const;
    // The same in the selected tab's font or the others'.
    int NaturalItemWidth(Platform::HDC dc, int index, bool selected) const;
    void NaturalLayout(int limit);
    void FittedLayout(const Platform::RECT& area);
    void UpdateScrollFlags();
    void UpdateItemTools();
    // Creates the normal and selected fonts from the icon-title font at height -12,
    // keeping them when they already match.
    void CreateLookFonts();
    void SetToolRect(Platform::UINT_PTR id, const Platform::RECT& rc);
    void AddTool(Platform::UINT_PTR id, const std::string& text, bool callback);
    void DeleteTool(Platform::UINT_PTR id);
    void SyncToolsWithStyle(Platform::DWORD oldStyle, Platform::DWORD newStyle);

    Platform::LRESULT NotifyParent(Platform::UINT code, void* record);
    Platform::LRESULT NotifyItem(Platform::UINT code, int item, Platform::POINT pt);
    Platform::LRESULT NotifyPair(Platform::UINT code, int first, int second);
    Platform::RECT ElementRect(int element) const;
    void InvalidateElement(int element);
    int RepeatInterval() const;
    bool HasStyle(Platform::DWORD bits) const { return (GetStyle() & bits) == bits; }

    Platform::LRESULT OnCreate(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnDestroy(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnPaint(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnPrintClient(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnEraseBackground(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&) { return 1; }
    Platform::LRESULT OnSetRedraw(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSettingChange(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSetFont(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetFont(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnNotify(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnStyleChanged(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetDlgCode(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnKeyDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnTimer(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseLeave(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonUp(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonDblClk(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnRButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnRButtonDblClk(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnCaptureChanged(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    int m_iCurSel = -1;
    int m_iHotItem = -1;
    // Layout settings.
    int m_nPadding = 4;
    int m_nMargin = 3;
    int m_nIndent = 5;
    std::vector<std::unique_ptr<CCustomTabItem>> m_Items;
    int m_idNotify = 0;
    Platform::CFont m_font;
    Platform::CFont m_fontSel;
    Platform::HIMAGELIST m_hImageList = nullptr;  // not owned
    Platform::CToolTipCtrl m_tooltip;
    Platform::CRect m_rcTabItemArea;
    Platform::CRect m_rcScrollLeft;
    Platform::CRect m_rcScrollRight;
    Platform::CRect m_rcCloseButton;
    int m_iScrollOffset = 0;  // 0 or negative
    // State.
    bool m_bLeaveTracking = false;
    bool m_bCanScrollLeft = false;
    bool m_bCanScrollRight = false;
    bool m_bDrawingEnabled = true;
    int m_nScrollStep = 40;
    int m_nRepeatSpeed = 2;  // 1 = 100 ms, 2 = 25 ms, 3 = 10 ms, 0 = no repeat
    int m_hotElement = ElementNone;
    int m_pressedElement = ElementNone;
    int m_underElement = ElementNone;
    Platform::DWORD m_dwLastStyle = 0;  // the style as last seen, to tell what changed
};

}  // namespace DockSplitTab
