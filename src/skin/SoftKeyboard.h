// The soft keyboard: a small popup that an input control (its owner) shows right below
// itself so that values can be entered with the mouse. The owner gives it its keys; the
// keyboard lays them out in rows, paints them from the skin section named at
// construction, follows the owner on the screen, hides when the user leaves (focus
// elsewhere, pointer away, Esc) and tells the owner which key was clicked
// (WM_SOFTKEYBD_KEY). While shown it hooks the thread's keys (WM_SOFTKEYBD_KEYDOWN to the
// owner), mouse and focus changes. Every keyboard popup is owned by the process's one
// hidden window, CHiddenWindow.
//
// Skin section values: "keybg" (bitmap, the window's size), "ptLeftTop" and
// "ptRightBottom" (the key area), "key1", "key2", "key3" (image lists for keys 1 to 3
// units wide: image 0 normal, 1 selected; "key1" gives the key unit), "keyfont",
// "keytextcol", "keyfontsel", "keytextcolsel".
#pragma once

#include <string>
#include <vector>

#include "platform/ui/WindowImpl.h"
#include "skin/MsgMapNames.h"
#include "skin/SkinMessages.h"

// The one hidden top-level window that owns every keyboard popup; never shown.
class CHiddenWindow
    : public Platform::CWindowImpl<CHiddenWindow, Platform::CWindow,
                                   Platform::CWinTraits<0, Platform::WS_EX_TOPMOST | Platform::WS_EX_TOOLWINDOW |
                                                               Platform::WS_EX_APPWINDOW>> {
public:
    DECLARE_WND_CLASS_EX("VxHiddenWindow", Platform::CS_HREDRAW | Platform::CS_VREDRAW | Platform::CS_DBLCLKS,
                         Platform::COLOR_WINDOW)
    // The singleton; its window is made at the first call and lives as long as the process.
    static CHiddenWindow& GetInstance();

    BEGIN_MSG_MAP(CHiddenWindow)
    END_MSG_MAP()

private:
    CHiddenWindow() = default;
};

class CControlSoftKeybd
    : public Platform::CWindowImpl<CControlSoftKeybd, Platform::CWindow,
                                   Platform::CWinTraits<Platform::WS_POPUP | Platform::WS_CLIPSIBLINGS |
                                                            Platform::WS_CLIPCHILDREN,
                                                        Platform::WS_EX_TOPMOST | Platform::WS_EX_NOACTIVATE>> {
public:
    DECLARE_WND_CLASS_EX("ControlSoftKeybd", Platform::CS_HREDRAW | Platform::CS_VREDRAW, Platform::COLOR_WINDOW)

    struct CKey {
        std::string caption;
        int width = 1;                // in key units: 1, 2 or 3
        int format = 0x25;            // DrawText format: DT_CENTER | DT_VCENTER | DT_SINGLELINE
        int row = 0;                  // filled by the layout
        int column = 0;               // left edge in key units, filled by the layout
    };

    explicit CControlSoftKeybd(const std::string& name);
    ~CControlSoftKeybd() override;

    // A hidden popup owned by parent (the hidden window's).
    Platform::HWND Create(Platform::HWND parent);
    // Copies and lays out the keys; the first becomes selected.
    void SetKeys(const std::vector<CKey>& keys);
    // Shows the keyboard beside its owner (PlaceBeside); false when it was shown already.
    bool Show();
    // Hides it; true when it was shown.
    bool Hide();
    // Selects key (index + count) % count (so -1 is the last), scrolls it into view.
    void SelectKey(int index);
    int GetSelectedKey() const { return m_nSelected; }
    const std::vector<CKey>& GetKeys() const { return m_Keys; }
    // The key's rectangle in the keyboard's client coordinates; empty when out of view.
    Platform::RECT GetKeyRect(int index) const;

    // The owner control's window; set by the owner before Create.
    Platform::HWND m_hOwner = 0;

    BEGIN_MSG_MAP(CControlSoftKeybd)
        MESSAGE_HANDLER(Platform::WM_PAINT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(Platform::WM_MOUSEACTIVATE, OnMouseActivate)
        MESSAGE_HANDLER(Platform::WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(Platform::WM_VSCROLL, OnVScroll)
        MESSAGE_HANDLER(Platform::WM_TIMER, OnTimer)
        MESSAGE_HANDLER(Platform::WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(Platform::WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    struct Geometry {
        Platform::POINT leftTop;
        int unitWidth = 0;
        int unitHeight = 0;
        int columns = 1;
        int rows = 1;
    };

    Platform::LRESULT OnPaint(UINT message, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnEraseBackground(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&) { return 1; }
    Platform::LRESULT OnMouseMove(UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnLButtonDown(UINT, Platform::WPARAM, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnMouseActivate(UINT, Platform::WPARAM, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnMouseWheel(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnVScroll(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&);
    Platform::LRESULT OnTimer(UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL& handled);
    Platform::LRESULT OnCommand(UINT, Platform::WPARAM wParam, Platform::LPARAM lParam, BOOL&);
    Platform::LRESULT OnDestroy(UINT, Platform::WPARAM, Platform::LPARAM, BOOL& handled);

    Geometry GetGeometry() const;
    int ScrollPosition() const;
    void ScrollTo(int position);
    // The visible key under a point of the screen, or -1.
    int HitTest(Platform::POINT screenPoint) const;
    // Mouse selection: the key under the point, or the first key over a gap.
    void SelectAt(Platform::POINT screenPoint);
    void SetSelected(int index);
    void DoPaint(Platform::HDC dc);
    // Sizes and places the keyboard beside its owner when the owner moved or the scroll
    // bar came or went.
    void FollowOwner();
    // Where the keyboard goes for the owner's window rectangle: below it, unless it would
    // cover the next field of the owner's dialog there, then to its right, above or to its
    // left, preferring a place on the owner's screen.
    Platform::POINT PlaceBeside(const Platform::RECT& owner) const;
    void CheckPointer();
    void InstallHooks();
    static void RemoveHooks();
    static bool IsInside(Platform::HWND window, Platform::HWND ancestor);
    bool HoldsFocus(Platform::HWND focus) const;

    std::vector<CKey> m_Keys;
    int m_nSelected = 0;
    Platform::RECT m_rcOwner;
    Platform::DWORD m_dwScrollShown = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_Name;
};
