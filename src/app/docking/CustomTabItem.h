// The tab item of the custom tab control, its window-style bits, its notification
// codes and records, and the custom-draw record both tab looks paint through.
#pragma once

#include <string>

#include "platform/ui/WinTypes.h"

namespace DockSplitTab {

// The message-map macros name these unqualified.
using Platform::BOOL;
using Platform::FALSE;
using Platform::TRUE;

// One tab: its rectangle in strip coordinates before scrolling, image, caption and
// tooltip text.
class CCustomTabItem {
public:
    virtual ~CCustomTabItem() = default;

    const Platform::RECT& GetRect() const { return m_rcItem; }
    void SetRect(const Platform::RECT& rc) { m_rcItem = rc; }
    int GetImageIndex() const { return m_nImage; }
    void SetImageIndex(int image) { m_nImage = image; }
    const std::string& GetText() const { return m_sText; }
    void SetText(const std::string& text) { m_sText = text; }
    const std::string& GetToolTip() const { return m_sToolTip; }
    void SetToolTip(const std::string& text) { m_sToolTip = text; }

private:
    Platform::RECT m_rcItem;
    int m_nImage = -1;
    std::string m_sText;
    std::string m_sToolTip;
};

// Control styles (low word of the window style).
constexpr Platform::DWORD CTCS_SCROLL = 0x0001;          // scroll buttons; items keep their width
constexpr Platform::DWORD CTCS_BOTTOM = 0x0002;          // tabs below the view
constexpr Platform::DWORD CTCS_BUTTON = 0x0008;          // a button at the right end
constexpr Platform::DWORD CTCS_POPOUTBUTTON = 0x0010;    // with CTCS_BUTTON: pop-out, else close
constexpr Platform::DWORD CTCS_HOTTRACK = 0x0040;
constexpr Platform::DWORD CTCS_FLATEDGE = 0x0100;        // top tabs: right outline in the shadow colour
constexpr Platform::DWORD CTCS_BOLDSELECTEDTAB = 0x2000;
constexpr Platform::DWORD CTCS_TOOLTIPS = 0x4000;

// Notification codes of the control (NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RDBLCLK,
// NM_CUSTOMDRAW, TCN_SELCHANGE and TCN_SELCHANGING are the platform's).
constexpr Platform::UINT TAB_ITEMINSERTED = static_cast<Platform::UINT>(-561);
constexpr Platform::UINT TAB_ITEMDELETING = static_cast<Platform::UINT>(-562);  // 1 cancels
constexpr Platform::UINT TAB_ITEMSSWAPPED = static_cast<Platform::UINT>(-564);
constexpr Platform::UINT TAB_BUTTONCLICKED = static_cast<Platform::UINT>(-565);

// Hit-test flags.
constexpr Platform::UINT CTCHT_NOWHERE = 0x01;
constexpr Platform::UINT CTCHT_ONITEM = 0x06;
constexpr Platform::UINT CTCHT_ONCLOSEBUTTON = 0x10;
constexpr Platform::UINT CTCHT_ONSCROLLRIGHTBUTTON = 0x20;
constexpr Platform::UINT CTCHT_ONSCROLLLEFTBUTTON = 0x40;

struct TabItemNotify {
    Platform::NMHDR hdr;
    int iItem = -1;
    Platform::POINT pt{-1, -1};
};

struct TabItemPairNotify {
    Platform::NMHDR hdr;
    int iItem1 = -1;
    int iItem2 = -1;
    Platform::POINT pt{-1, -1};
};

// Custom draw: stages, answers and item states.
constexpr Platform::DWORD CDDS_PREPAINT = 0x1;
constexpr Platform::DWORD CDDS_POSTPAINT = 0x2;
constexpr Platform::DWORD CDDS_ITEM = 0x10000;
constexpr Platform::DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr Platform::DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr Platform::LRESULT CDRF_DODEFAULT = 0x0;
constexpr Platform::LRESULT CDRF_SKIPDEFAULT = 0x4;
constexpr Platform::LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr Platform::LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr Platform::UINT CDIS_SELECTED = 0x01;
constexpr Platform::UINT CDIS_HOT = 0x40;

struct NMCUSTOMDRAW {
    Platform::NMHDR hdr;
    Platform::DWORD dwDrawStage = 0;
    Platform::HDC hdc = nullptr;
    Platform::RECT rc;
    Platform::UINT_PTR dwItemSpec = 0;
    Platform::UINT uItemState = 0;
    Platform::LPARAM lItemlParam = 0;
};

// The record sent with NM_CUSTOMDRAW and handed to the drawing steps.
struct TabCustomDraw {
    NMCUSTOMDRAW nmcd;
    Platform::HFONT hFontInactive = nullptr;
    Platform::HFONT hFontSelected = nullptr;
    Platform::HBRUSH hBrushBackground = nullptr;
    Platform::COLORREF clrTextInactive = 0;
    Platform::COLORREF clrTextSelected = 0;
    Platform::COLORREF clrSelectedTab = 0;
    Platform::COLORREF clrBtnFace = 0;
    Platform::COLORREF clrBtnShadow = 0;
    Platform::COLORREF clrBtnSplitter = 0;
    Platform::COLORREF clrBtnHighlight = 0;
    Platform::COLORREF clrBtnText = 0;
    Platform::COLORREF clrHighlight = 0;
    Platform::COLORREF clrHighlightHotTrack = 0;
};

}  // namespace DockSplitTab
