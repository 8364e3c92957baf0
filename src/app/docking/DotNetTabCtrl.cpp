// The flat look: settings, skin keys and drawing of background, tabs and buttons.
#include "app/docking/DotNetTabCtrl.h"

#include <algorithm>

#include "app/docking/GdiSelect.h"
#include "skin/SkinGdi.h"

namespace DockSplitTab {

using namespace Platform;

namespace {

// Paints the flat tab strip: a background with a band along the edge that meets the view, tabs
// that open into that band, and the strip and scroll buttons. System colours are adjusted and
// cached when settings change, copied into the draw record, and then overridden by the skin. Every
// drawing step takes its colours from that record, so a skin key affects them without further
// code. Button appearance also depends on the hot, pressed and under-pointer elements kept by the
// base class.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    // The end pixel is not drawn, so callers pass a point one step beyond the last pixel they
    // want.
    LineTo(dc, x2, y2);
}

}  // namespace

// Starting colours only; OnLookSettingChange replaces both and also creates the brush, which does
// not exist before then.
CDotNetTabCtrlImpl::CDotNetTabCtrlImpl()
    : m_clrBackground(GetSysColor(COLOR_APPWORKSPACE)), m_clrTextInactive(GetSysColor(COLOR_GRAYTEXT)) {}

COLORREF CDotNetTabCtrlImpl::LightenedBackground(COLORREF btnFace) {
    const int r = GetRValue(btnFace), g = GetGValue(btnFace), b = GetBValue(btnFace);
    const int m = std::max({r, g, b});
    // The brightest channel rises by 35, or only as far as 255 when it is above 220: 212 gives
    // 247, 240 gives 255.
    const int d = m <= 220 ? 35 : 255 - m;
    // The other channels rise in proportion, which keeps the hue: (212, 208, 200) becomes (247,
    // 242, 233). Black has no proportions and would divide by zero, so it becomes (35, 35, 35).
    auto lighten = [&](int c) {
        if (m == 0) return c + d;
        return static_cast<int>(c + static_cast<double>(c) * d / m + 0.5);
    };
    return RGB(static_cast<unsigned>(std::min(255, lighten(r))), static_cast<unsigned>(std::min(255, lighten(g))),
               static_cast<unsigned>(std::min(255, lighten(b))));
}

COLORREF CDotNetTabCtrlImpl::DarkenedGrayText(COLORREF grayText) {
    const int r = GetRValue(grayText), g = GetGValue(grayText), b = GetBValue(grayText);
    const int m = std::max({r, g, b});
    if (m == 0) return grayText;
    // The brightest channel drops by about 43 and the others in proportion, so 128 gray becomes
    // 84. Channels below 43 are halved instead. A channel of 43 or more implies a maximum at least
    // as large, so the result cannot fall below zero.
    auto darken = [&](int c) {
        if (c < 43) return c / 2;
        return static_cast<int>(c - (static_cast<double>(c) * 43 / m + 0.5));
    };
    return RGB(static_cast<unsigned>(darken(r)), static_cast<unsigned>(darken(g)), static_cast<unsigned>(darken(b)));
}

void CDotNetTabCtrlImpl::OnLookSettingChange() {
    CreateLookFonts();
    // The layer's screens are always true colour, so the halftone brush of 256-colour
    // screens never applies.
    m_clrBackground = LightenedBackground(GetSysColor(COLOR_BTNFACE));
    // The brush takes the colour just computed, so the colour has to be set first.
    m_hbrBackground.CreateSolidBrush(m_clrBackground);
    m_clrTextInactive = DarkenedGrayText(GetSysColor(COLOR_GRAYTEXT));
    m_nPadding = 4;
    m_nMargin = 3;
    m_nIndent = 5;
}

void CDotNetTabCtrlImpl::InitializeDrawStruct(TabCustomDraw& cd) {
    cd.hFontInactive = m_font;
    cd.hFontSelected = m_fontSel;
    cd.hBrushBackground = m_hbrBackground;
    cd.clrTextInactive = m_clrTextInactive;
    cd.clrTextSelected = GetSysColor(COLOR_BTNTEXT);
    // Same colour as the band in DrawBackground, so the selected tab and the band look like one
    // surface.
    cd.clrSelectedTab = GetSysColor(COLOR_BTNFACE);
    cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
    cd.clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
    cd.clrBtnSplitter = GetSysColor(COLOR_BTNSHADOW);
    cd.clrBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    cd.clrBtnText = GetSysColor(COLOR_BTNTEXT);
    cd.clrHighlight = GetSysColor(COLOR_HIGHLIGHT);
    cd.clrHighlightHotTrack = GetSysColor(COLOR_HOTLIGHT);
    // Has to come last, since the skin overwrites the system values set above.
    ApplySkin(cd);
}

void CDotNetTabCtrlImpl::ApplySkin(TabCustomDraw& cd) const {
    const Skin::CSkinElement* skin = Skin::FindSection("SplitPane");
    // Without a skin section the system values stay as they are.
    if (!skin) return;
    // The focus keys apply while the focused window lies inside the strip's pane.
    const bool focus = Platform::IsChild(GetParent(), GetFocus()) != FALSE;
    // With focus inside the pane, "clrBtnFace" is looked up as "clrBtnFaceFocus". IsChild is false
    // for the parent window itself, so focus on the parent alone selects the plain names.
    auto key = [focus](const char* name) { return focus ? std::string(name) + "Focus" : std::string(name); };
    Skin::FindFont(skin, key("hFontInactive"), cd.hFontInactive);
    Skin::FindFont(skin, key("hFontSelected"), cd.hFontSelected);
    Skin::FindBrush(skin, key("hBrushBackground"), cd.hBrushBackground);
    // The pointers lead into the caller's record, so the loop below changes it directly.
    const std::pair<const char*, COLORREF*> colors[] = {
        {"clrTextSelected", &cd.clrTextSelected},   {"clrTextInactive", &cd.clrTextInactive},
        {"clrSelectedTab", &cd.clrSelectedTab},     {"clrBtnFace", &cd.clrBtnFace},
        {"clrBtnShadow", &cd.clrBtnShadow},         {"clrBtnSplitter", &cd.clrBtnSplitter},
        {"clrBtnHighlight", &cd.clrBtnHighlight},   {"clrBtnText", &cd.clrBtnText},
        {"clrHighlight", &cd.clrHighlight},         {"clrHighlightHotTrack", &cd.clrHighlightHotTrack},
    };
    for (const auto& [name, field] : colors) Skin::FindColor(skin, key(name), *field);
}

void CDotNetTabCtrlImpl::DrawBackground(const RECT& rcClient, const RECT& rcPaint, TabCustomDraw& cd) {
    HDC dc = cd.nmcd.hdc;
    SetTextColor(dc, cd.clrBtnText);
    SetBkMode(dc, TRANSPARENT);
    const CRect paint(rcPaint);
    // A paint rectangle that exactly matches a button needs only the plain background behind that
    // button; the band and outlines are skipped. The empty checks keep an absent button from
    // matching an empty paint rectangle.
    if ((!m_rcCloseButton.IsRectEmpty() && paint == m_rcCloseButton) ||
        (!m_rcScrollLeft.IsRectEmpty() && paint == m_rcScrollLeft) ||
        (!m_rcScrollRight.IsRectEmpty() && paint == m_rcScrollRight)) {
        FillRect(dc, &rcPaint, cd.hBrushBackground);
        return;
    }
    const CRect rc(rcClient);
    // Any other paint fills the whole client area, not just the paint rectangle, because the lines
    // below are drawn in full.
    FillRect(dc, &rc, cd.hBrushBackground);
    if (HasStyle(CTCS_BOTTOM)) {
        // For a top of 0 the band covers rows 0 to 2 and the dark line is row 3. A selected tab's
        // fill starts 3 below its item's top, so it covers that line and opens the tab to the
        // view.
        CRect band(rc.left, rc.top, rc.right, rc.top + 3);
        FillSolidRect(dc, &band, cd.clrBtnFace);
        CPenScope pen(dc, cd.clrBtnText);
        Line(dc, rc.left, rc.top + 3, rc.right, rc.top + 3);
        return;
    }
    // For a bottom of 24 the band covers rows 22 and 23 and the highlight line is row 21, the last
    // row a selected tab fills when its item ends at 24.
    CRect band(rc.left, rc.bottom - 2, rc.right, rc.bottom);
    FillSolidRect(dc, &band, cd.clrBtnFace);
    {
        CPenScope pen(dc, cd.clrBtnHighlight);
        Line(dc, rc.left, rc.bottom - 3, rc.right, rc.bottom - 3);
    }
    {
        CPenScope pen(dc, cd.clrBtnShadow);
        MoveToEx(dc, rc.left, rc.bottom, nullptr);
        LineTo(dc, rc.left, rc.top);
        LineTo(dc, rc.right - 1, rc.top);
    }
    {
        CPenScope pen(dc, HasStyle(CTCS_FLATEDGE) ? cd.clrBtnShadow : cd.clrBtnHighlight);
        MoveToEx(dc, rc.right - 1, rc.top, nullptr);
        LineTo(dc, rc.right - 1, rc.bottom);
    }
    // Drawn after the highlight line, as these inner columns overwrite its pixels at both ends.
    CPenScope pen(dc, cd.clrBtnFace);
    Line(dc, rc.right - 2, rc.bottom - 3, rc.right - 2, rc.top);
    Line(dc, rc.left + 1, rc.bottom - 3, rc.left + 1, rc.top);
}

void CDotNetTabCtrlImpl::DrawItem(TabCustomDraw& cd) {
    HDC dc = cd.nmcd.hdc;
    const int index = static_cast<int>(cd.nmcd.dwItemSpec);
    const CCustomTabItem* item = GetItem(index);
    if (!item) return;
    const bool bottom = HasStyle(CTCS_BOTTOM);
    const bool selected = (cd.nmcd.uItemState & CDIS_SELECTED) != 0;
    const CRect R(cd.nmcd.rc);
    // The tab body leaves out 3 pixels above and 2 below, matching the band and line of the
    // background.
    CRect T(R.left, R.top + 3, R.right, R.bottom - 2);
    if (selected) {
        // Frees the last column for the right outline, which is drawn at T.right, just outside the
        // fill.
        T.right -= 1;
        FillSolidRect(dc, &T, cd.clrSelectedTab);
        if (bottom) {
            {
                // Right and lower edges only; the upper side stays open towards the view. The
                // lower edge lies on the row just below the fill.
                CPenScope dark(dc, cd.clrBtnText);
                MoveToEx(dc, T.right, T.top, nullptr);
                LineTo(dc, T.right, T.bottom);
                LineTo(dc, T.left, T.bottom);
            }
            CPenScope light(dc, cd.clrBtnHighlight);
            MoveToEx(dc, T.left, T.bottom, nullptr);
            LineTo(dc, T.left, T.top - 1);
        } else {
            {
                // Left and upper edges only; the lower side stays open towards the band.
                CPenScope light(dc, cd.clrBtnHighlight);
                MoveToEx(dc, T.left, T.bottom - 1, nullptr);
                LineTo(dc, T.left, T.top);
                LineTo(dc, T.right, T.top);
            }
            CPenScope dark(dc, cd.clrBtnText);
            MoveToEx(dc, T.right, T.top, nullptr);
            LineTo(dc, T.right, T.bottom);
        }
    } else if (index + 1 != m_iCurSel) {
        CPenScope pen(dc, cd.clrBtnSplitter);
        if (bottom) Line(dc, T.right - 1, T.top + 3, T.right - 1, T.bottom - 1);
        else Line(dc, T.right - 1, T.top + 2, T.right - 1, T.bottom - 2);
    }

    CRect text(R);
    text.top = bottom ? R.top + 4 : R.top + 1;
    text.DeflateRect(m_nMargin, 0);
    // For a selected tab the room is one pixel narrower, because T gave up its outline column.
    DrawImageAndCaption(cd, *item, text, T.Width(), DT_END_ELLIPSIS);
}

void CDotNetTabCtrlImpl::DrawEdgeOf(HDC dc, const RECT& rc, bool pressedOver, bool hot) {
    CRect edge(rc);
    // Pressed wins over hot. A button that is neither gets no edge and looks flat.
    if (pressedOver) DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    else if (hot) DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
}

void CDotNetTabCtrlImpl::DrawButtons(TabCustomDraw& cd) {
    // Two separate tests, since HasStyle with both bits would demand both styles at once.
    if (!HasStyle(CTCS_BUTTON) && !HasStyle(CTCS_SCROLL)) return;
    HDC dc = cd.nmcd.hdc;
    CPenScope pen(dc, cd.clrTextInactive);
    CBrushScope brush(dc, cd.clrTextInactive);

    if (!m_rcCloseButton.IsRectEmpty()) {
        // Dragging off a held button releases its pressed look, and dragging back restores it.
        const bool pressedOver = m_pressedElement == ElementButton && m_underElement == ElementButton;
        CRect B(m_rcCloseButton);
        if (pressedOver) B.OffsetRect(1, 1);
        // Both bits are required; the pop-out bit alone does not select this glyph.
        if (HasStyle(CTCS_BUTTON | CTCS_POPOUTBUTTON)) {
            // Polyline does not close a figure, so the first point is repeated at the end.
            const POINT triangle[] = {{B.left + 7, B.top + 4}, {B.left + 2, B.top + 9}, {B.left + 12, B.top + 9}, {B.left + 7, B.top + 4}};
            Polyline(dc, triangle, 4);
            Line(dc, B.left + 2, B.top + 11, B.left + 13, B.top + 11);
        } else {
            // Each diagonal is drawn twice, one pixel apart, to make it thicker. The rising pair
            // starts at bottom - 5 and stops short of top + 3, so it covers the same rows as the
            // falling pair.
            Line(dc, B.left + 3, B.top + 4, B.right - 5, B.bottom - 4);
            Line(dc, B.left + 4, B.top + 4, B.right - 4, B.bottom - 4);
            Line(dc, B.left + 3, B.bottom - 5, B.right - 5, B.top + 3);
            Line(dc, B.left + 4, B.bottom - 5, B.right - 4, B.top + 3);
        }
        // The edge uses the unshifted rectangle, so only the glyph moves when pressed.
        DrawEdgeOf(dc, m_rcCloseButton, pressedOver, m_hotElement == ElementButton);
    }
    auto scrollButton = [&](const CRect& rc, int element, bool possible, bool right) {
        if (rc.IsRectEmpty()) return;
        const bool pressedOver = m_pressedElement == element && m_underElement == element;
        CRect S(rc);
        // A button that cannot scroll keeps its glyph in place, though its edge still sinks when
        // pressed.
        if (pressedOver && possible) S.OffsetRect(1, 1);
        const int mid = (rc.top + S.bottom) / 2;
        POINT pts[4];
        if (right) {
            pts[0] = {S.left + 5, S.top + 3};
            pts[1] = {S.left + 5, S.bottom - 4};
            pts[2] = {S.right - 6, mid};
        } else {
            pts[0] = {S.right - 6, S.top + 3};
            pts[1] = {S.right - 6, S.bottom - 4};
            pts[2] = {S.left + 5, mid};
        }
        pts[3] = pts[0];
        // A filled arrow means scrolling is possible, a hollow one that the end is reached.
        // Polygon closes its three points itself, while Polyline needs the repeated fourth.
        if (possible) Polygon(dc, pts, 3);
        else Polyline(dc, pts, 4);
        DrawEdgeOf(dc, rc, pressedOver, m_hotElement == element);
    };
    scrollButton(m_rcScrollRight, ElementScrollRight, m_bCanScrollRight, true);
    scrollButton(m_rcScrollLeft, ElementScrollLeft, m_bCanScrollLeft, false);
}

}  // namespace DockSplitTab
