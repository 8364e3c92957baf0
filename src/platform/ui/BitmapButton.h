// CBitmapButtonImpl: a button drawn by its owner from an image list, with the state
// tracking the skinned buttons build on: mouse-over (hover mode, with a mouse-leave
// request), focus, pressed while the pointer stays inside during a capture, and the
// click notification on release. Subclassing an existing button makes it owner-drawn;
// the derived class supplies DoPaint(HDC) or uses the image-list drawing here.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"

namespace Platform {

// Keeps a skinned button's look in three one-bit flags (mouse-over, focus, pressed) and an image
// index per state. Messages come in through the message map, the handlers update the flags and ask
// for a repaint, and OnPaint passes the DC to the derived class's DoPaint. Without BMPBTN_HOVER
// the built-in button procedure still handles the mouse and reports the click; with it the class
// captures the mouse and sends BN_CLICKED itself. Init must run once a window is attached, through
// WM_CREATE or SubclassWindow.
constexpr DWORD BMPBTN_HOVER = 0x1;
constexpr DWORD BMPBTN_AUTOSIZE = 0x2;
constexpr DWORD BMPBTN_AUTO3D_SINGLE = 0x4;
constexpr DWORD BMPBTN_AUTO3D_DOUBLE = 0x8;
// Marks the image list as borrowed: the destructor leaves it alone when this bit is set.
constexpr DWORD BMPBTN_SHAREIMAGELISTS = 0x10;
constexpr DWORD BMPBTN_AUTOFIRE = 0x20;

// T is the derived class. OnPaint casts to T before calling DoPaint, so a DoPaint in T replaces
// the one here without being virtual.
template <class T, class TBase = CButton, class TWinTraits = CControlWinTraits>
class CBitmapButtonImpl : public CWindowImpl<T, TBase, TWinTraits> {
public:
    DECLARE_WND_SUPERCLASS("VxBitmapButton", "Button")

    enum { _nImageNormal = 0, _nImagePushed, _nImageFocusOrHover, _nImageDisabled, _nImageCount = 4 };

    HIMAGELIST m_ImageList = nullptr;
    // -1 means the state has no image of its own and DoPaint falls back to another one.
    int m_nImage[_nImageCount] = {-1, -1, -1, -1};
    DWORD m_dwExtendedStyle;
    unsigned m_fMouseOver : 1;
    unsigned m_fFocus : 1;
    unsigned m_fPressed : 1;

    // Stores the settings without touching a window; sizing to the image waits for Init.
    explicit CBitmapButtonImpl(DWORD extendedStyle = BMPBTN_AUTOSIZE, HIMAGELIST imageList = nullptr)
        : m_ImageList(imageList), m_dwExtendedStyle(extendedStyle), m_fMouseOver(0), m_fFocus(0), m_fPressed(0) {}
    // The share bit is read here, at the end, so a borrowed list needs BMPBTN_SHAREIMAGELISTS to
    // be still set when the button dies.
    ~CBitmapButtonImpl() override {
        if (m_ImageList && !(m_dwExtendedStyle & BMPBTN_SHAREIMAGELISTS)) ImageList_Destroy(m_ImageList);
    }

    DWORD GetBitmapButtonExtendedStyle() const { return m_dwExtendedStyle; }
    DWORD SetBitmapButtonExtendedStyle(DWORD style, DWORD mask = 0) {
        DWORD old = m_dwExtendedStyle;
        // A zero mask replaces the whole style, the share bit included. With old 0x12, style 0x1
        // and mask 0x3 the result is 0x10 | 0x1 = 0x11; with mask 0 it is 0x1.
        m_dwExtendedStyle = mask == 0 ? style : (m_dwExtendedStyle & ~mask) | (style & mask);
        return old;
    }
    HIMAGELIST GetImageList() const { return m_ImageList; }
    // The previous list is handed back and not destroyed, so the caller decides what becomes of
    // it.
    HIMAGELIST SetImageList(HIMAGELIST imageList) {
        HIMAGELIST old = m_ImageList;
        m_ImageList = imageList;
        if ((m_dwExtendedStyle & BMPBTN_AUTOSIZE) && this->IsWindow()) SizeToImage();
        return old;
    }
    // An argument of -1 leaves that state's image as it was, so an image once set cannot be
    // removed this way.
    void SetImages(int normal, int pushed = -1, int focusOrHover = -1, int disabled = -1) {
        if (normal != -1) m_nImage[_nImageNormal] = normal;
        if (pushed != -1) m_nImage[_nImagePushed] = pushed;
        if (focusOrHover != -1) m_nImage[_nImageFocusOrHover] = focusOrHover;
        if (disabled != -1) m_nImage[_nImageDisabled] = disabled;
    }
    bool IsHoverMode() const { return (m_dwExtendedStyle & BMPBTN_HOVER) != 0; }

    // Sizes the client area to one image of the list.
    BOOL SizeToImage() {
        int cx = 0, cy = 0;
        if (!m_ImageList || !ImageList_GetIconSize(m_ImageList, &cx, &cy)) return FALSE;
        return this->ResizeClient(cx, cy);
    }

    // Takes over an existing button: from then on it is owner-drawn.
    BOOL SubclassWindow(HWND hwnd) {
        if (!CWindowImplRoot::SubclassWindow(hwnd)) return FALSE;
        // An existing window has had its WM_CREATE already, so OnCreate will not run for it and
        // Init is called here.
        Init();
        return TRUE;
    }

    // Draws the image of the current state.
    void DoPaint(HDC dc) {
        int index = m_nImage[_nImageNormal];
        // Disabled wins over pressed, and pressed over hover or focus; a state without an image
        // passes to the next test. With images {0, 1, -1, -1} a pressed button draws 1 and a
        // focused one draws 0.
        if (!this->IsWindowEnabled() && m_nImage[_nImageDisabled] != -1) index = m_nImage[_nImageDisabled];
        else if (m_fPressed && m_nImage[_nImagePushed] != -1) index = m_nImage[_nImagePushed];
        else if ((m_fMouseOver || (!IsHoverMode() && m_fFocus)) && m_nImage[_nImageFocusOrHover] != -1) index = m_nImage[_nImageFocusOrHover];
        if (m_ImageList && index >= 0) ImageList_Draw(m_ImageList, index, dc, 0, 0, ILD_NORMAL);
        if (m_fFocus && !IsHoverMode()) {
            RECT rc;
            this->GetClientRect(&rc);
            InflateRect(&rc, -3, -3);
            DrawFocusRect(dc, &rc);
        }
    }

    BEGIN_MSG_MAP(CBitmapButtonImpl)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
        MESSAGE_HANDLER(WM_KILLFOCUS, OnFocus)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
        MESSAGE_HANDLER(WM_ENABLE, OnEnable)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
        Init();
        // Lets the message go on to the button's own procedure, which still has to set itself up.
        handled = FALSE;
        return 1;
    }
    // Nonzero says the background is done, so the image goes straight over the old one without a
    // flash.
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&) {
        T* self = static_cast<T*>(this);
        // WM_PRINTCLIENT brings its DC in wParam; WM_PAINT needs CPaintDC, which also validates
        // the area so that the message does not repeat.
        if (msg == WM_PRINTCLIENT && wParam) {
            self->DoPaint(reinterpret_cast<HDC>(wParam));
        } else {
            CPaintDC dc(this->m_hWnd);
            self->DoPaint(dc);
        }
        return 0;
    }
    LRESULT OnFocus(UINT msg, WPARAM, LPARAM, BOOL& handled) {
        m_fFocus = msg == WM_SETFOCUS ? 1 : 0;
        this->Invalidate();
        this->UpdateWindow();
        handled = FALSE;
        return 1;
    }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
        LRESULT result = 0;
        // In hover mode the button procedure does not see the press, so the capture has to be
        // taken here.
        if (IsHoverMode()) this->SetCapture();
        else result = this->DefWindowProc();
        if (GetCapture() == this->m_hWnd || !IsHoverMode()) {
            m_fPressed = 1;
            this->Invalidate();
            this->UpdateWindow();
        }
        return result;
    }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
        // The click may destroy the window, so the handle is kept in a local and tested before
        // anything more is done.
        HWND self = this->m_hWnd;
        bool hover = IsHoverMode();
        LRESULT result = 0;
        if (!hover) {
            m_fPressed = 0;
            result = this->DefWindowProc();  // the button itself reports the click
            if (!IsWindow(self)) return result;
        }
        if (GetCapture() == self) {
            // OnMouseMove clears the pressed flag while the pointer is outside, so a release there
            // sends no click.
            if (hover && m_fPressed) {
                Platform::SendMessage(this->GetParent(), WM_COMMAND,
                                      MAKEWPARAM(static_cast<unsigned>(this->GetDlgCtrlID()), BN_CLICKED), static_cast<LPARAM>(self));
            }
            // Releasing the capture brings WM_CAPTURECHANGED, whose handler clears the pressed
            // flag and repaints; it therefore comes after the flag was tested.
            if (IsWindow(self)) ReleaseCapture();
        }
        return result;
    }
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (m_fPressed) {
            m_fPressed = 0;
            this->Invalidate();
            this->UpdateWindow();
        }
        handled = FALSE;
        return 1;
    }
    LRESULT OnEnable(UINT, WPARAM, LPARAM, BOOL& handled) {
        this->Invalidate();
        this->UpdateWindow();
        handled = FALSE;
        return 1;
    }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
        if (GetCapture() == this->m_hWnd) {
            // The coordinates are signed, as a captured pointer can be left of or above the
            // button.
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            this->ClientToScreen(&pt);
            RECT rc;
            this->GetWindowRect(&rc);
            unsigned inside = PtInRect(&rc, pt) ? 1 : 0;
            if (m_fPressed != inside) {
                m_fPressed = inside;
                this->Invalidate();
                this->UpdateWindow();
            }
        } else if (IsHoverMode() && !m_fMouseOver) {
            // The flag keeps the leave request to one per entry; OnMouseLeave clears it, so the
            // next move asks again.
            m_fMouseOver = 1;
            this->Invalidate();
            this->UpdateWindow();
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = this->m_hWnd;
            TrackMouseEvent(&tme);
        }
        handled = FALSE;
        return 1;
    }
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
        if (m_fMouseOver) {
            m_fMouseOver = 0;
            this->Invalidate();
            this->UpdateWindow();
        }
        return 0;
    }
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        if (wParam == VK_SPACE && IsHoverMode()) return 0;  // hover buttons ignore Space
        // Key repeat sends more key-downs while Space is held; testing the flag avoids a repaint
        // for each.
        if (wParam == VK_SPACE && !m_fPressed) {
            m_fPressed = 1;
            this->Invalidate();
            this->UpdateWindow();
        }
        handled = FALSE;
        return 1;
    }
    LRESULT OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        if (wParam == VK_SPACE && IsHoverMode()) return 0;
        if (wParam == VK_SPACE && m_fPressed) {
            m_fPressed = 0;
            this->Invalidate();
            this->UpdateWindow();
        }
        handled = FALSE;
        return 1;
    }

protected:
    void Init() {
        this->ModifyStyle(0, BS_OWNERDRAW);
        if (m_dwExtendedStyle & BMPBTN_AUTOSIZE) SizeToImage();
    }
};

}  // namespace Platform
