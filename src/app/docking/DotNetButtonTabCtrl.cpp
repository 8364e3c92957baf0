// The button look: settings, layout and drawing of background and buttons.
#include "app/docking/DotNetButtonTabCtrl.h"

#include "app/docking/GdiSelect.h"

namespace DockSplitTab {

using namespace Platform;

// Paints tabs as flat command buttons in system colours. The layout gives the whole client area to
// the items, the draw record is filled with fonts, brush and colours, and the drawing steps paint
// from that record. The settings have to be applied first, because the record takes its fonts and
// brush from them and the item drawing uses their margin.
void CDotNetButtonTabCtrl::OnLookSettingChange() {
    CreateLookFonts();
    m_hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    m_nPadding = 4;
    m_nMargin = 3;
    m_nIndent = 5;
}

void CDotNetButtonTabCtrl::DoUpdateLayout() {
    CRect client;
    GetClientRect(&client);
    m_rcTabItemArea = client;
    // Empty rectangles mean "no button", whatever button styles the window has.
    m_rcCloseButton.SetRectEmpty();
    m_rcScrollLeft.SetRectEmpty();
    m_rcScrollRight.SetRectEmpty();
    if (HasStyle(CTCS_SCROLL)) {
        NaturalLayout(m_rcTabItemArea.right);
        UpdateScrollFlags();
    } else {
        FittedLayout(m_rcTabItemArea);
    }
    UpdateItemTools();
}

void CDotNetButtonTabCtrl::InitializeDrawStruct(TabCustomDraw& cd) {
    cd.hFontInactive = m_font;
    cd.hFontSelected = m_fontSel;
    cd.hBrushBackground = m_hbrBackground;
    cd.clrTextInactive = GetSysColor(COLOR_BTNTEXT);
    cd.clrTextSelected = GetSysColor(COLOR_BTNTEXT);
    cd.clrSelectedTab = GetSysColor(COLOR_WINDOW);
    cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
    cd.clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
    // Separators here use clrBtnShadow, so the splitter colour is not needed.
    cd.clrBtnSplitter = 0;
    cd.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    cd.clrBtnText = GetSysColor(COLOR_BTNTEXT);
    cd.clrHighlight = GetSysColor(COLOR_HIGHLIGHT);
    cd.clrHighlightHotTrack = GetSysColor(COLOR_HOTLIGHT);
}

void CDotNetButtonTabCtrl::DrawBackground(const RECT&, const RECT& rcPaint, TabCustomDraw& cd) {
    HDC dc = cd.nmcd.hdc;
    SetTextColor(dc, cd.clrBtnText);
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &rcPaint, cd.hBrushBackground);
}

void CDotNetButtonTabCtrl::DrawItem(TabCustomDraw& cd) {
    HDC dc = cd.nmcd.hdc;
    const int index = static_cast<int>(cd.nmcd.dwItemSpec);
    const CCustomTabItem* item = GetItem(index);
    if (!item) return;
    const bool selected = (cd.nmcd.uItemState & CDIS_SELECTED) != 0;
    const CRect R(cd.nmcd.rc);
    if (selected) {
        CPenScope pen(dc, cd.clrHighlight);
        CBrushScope brush(dc, cd.clrSelectedTab);
        Rectangle(dc, R.left, R.top, R.right, R.bottom);
    } else if (index + 1 != m_iCurSel) {
        CPenScope pen(dc, cd.clrBtnShadow);
        const bool bottom = HasStyle(CTCS_BOTTOM);
        // LineTo leaves out its end pixel: for a top item spanning 0 to 20, rows 2 to 17 are
        // drawn.
        MoveToEx(dc, R.right - 1, bottom ? R.top + 3 : R.top + 2, nullptr);
        LineTo(dc, R.right - 1, bottom ? R.bottom - 1 : R.bottom - 2);
    }
    CRect text(R);
    text.DeflateRect(m_nMargin, 0);
    DrawImageAndCaption(cd, *item, text, R.Width(), DT_PATH_ELLIPSIS);
}

}  // namespace DockSplitTab
