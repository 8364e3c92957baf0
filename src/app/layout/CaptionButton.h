// Buttons in a window's caption band: a strip across the top of the client area (the
// UI layer draws no non-client area) holding image buttons from right to left, each
// with five states (normal, pressed, hot, latched, disabled; also the image drawn), a
// tooltip, and a WM_COMMAND to the window when clicked. The window chains its message
// map to this one and paints the band from its WM_PAINT.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/WindowImpl.h"

struct CaptionButtonInfo {
    int nID = 0;                          // command sent with WM_COMMAND when clicked
    int cx = 16;                          // button width in pixels
    int cy = 16;                          // button height in pixels
    Platform::HIMAGELIST hImageList = nullptr;  // one image per state; owned
    int nState = 0;                       // also the image drawn
    std::string szTip;                    // tooltip text
};

class CCaptionButton : public Platform::CMessageMap {
public:
    enum : int { StateNormal = 0, StatePressed = 1, StateHot = 2, StateLatched = 3, StateDisabled = 4 };
    static constexpr int kBandHeight = 20;
    static constexpr int kButtonPitch = 16;

    CCaptionButton() = default;
    ~CCaptionButton() override;
    CCaptionButton(const CCaptionButton&) = delete;
    CCaptionButton& operator=(const CCaptionButton&) = delete;

    // Appends a button (taking the image list); returns the number of buttons.
    int AddButton(int id, int cx, int cy, Platform::HIMAGELIST images, const std::string& tip);
    int GetButtonCount() const { return static_cast<int>(m_Buttons.size()); }
    int GetButtonState(int index) const;
    void SetButtonState(int index, int state);
    // In the host's client coordinates: buttons line up from the right, 16 pixels apart.
    Platform::CRect GetButtonRect(int index) const;
    int ButtonFromPoint(Platform::POINT clientPt) const;
    Platform::CRect GetCaptionBandRect() const;
    // Paints the band and its buttons (from the host's WM_PAINT).
    void DrawCaptionBand(Platform::HDC dc) const;
    // Follows a new width of the host (from its WM_SIZE).
    void LayoutCaptionBand();

    // The message-map macros name these unqualified.
    using BOOL = Platform::BOOL;
    static constexpr BOOL TRUE = Platform::TRUE;
    static constexpr BOOL FALSE = Platform::FALSE;

    BEGIN_MSG_MAP(CCaptionButton)
        MESSAGE_HANDLER(::Platform::WM_NOTIFY, OnNotify)
        MESSAGE_HANDLER(::Platform::WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(::Platform::WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(::Platform::WM_LBUTTONUP, OnLButtonUp)
    END_MSG_MAP()

protected:
    virtual Platform::HWND CaptionHost() const = 0;
    void RepaintBand() const;
    // Hot and pressed states from the pointer position.
    void UpdateHotState(Platform::POINT clientPt);

    Platform::LRESULT OnNotify(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseMove(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnMouseLeave(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonDown(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnLButtonUp(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    Platform::CToolTipCtrl m_wndToolTip;
    std::vector<CaptionButtonInfo> m_Buttons;
    int m_nPressed = -1;
    bool m_bTracking = false;
};
