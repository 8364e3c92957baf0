// Colour button: the swatch and arrow, the palette popup with its own loop, keys and
// tool tips, and the colour dialog behind "更多颜色...".
#include "skin/ColorButton.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Shell.h"

using namespace Platform;

namespace {

struct NamedColor {
    COLORREF color;
    const char* name;
};

constexpr int kColumns = 8;
constexpr int kCellCount = 40;
constexpr int kCell = 18;  // box 14 + 2 x inner margin 2
constexpr int kCellInner = 2, kCellOuter = 0;
constexpr int kTextInner = 3, kTextOuter = 2;
const char kPopupClass[] = "ColorPicker";

const NamedColor kColors[kCellCount] = {
    {RGB(0, 0, 0), "Black"},           {RGB(165, 42, 0), "Brown"},          {RGB(0, 64, 64), "Dark Olive Green"},
    {RGB(0, 85, 0), "Dark Green"},     {RGB(0, 0, 94), "Dark Teal"},        {RGB(0, 0, 139), "Dark blue"},
    {RGB(75, 0, 130), "Indigo"},       {RGB(40, 40, 40), "Dark grey"},      {RGB(139, 0, 0), "Dark red"},
    {RGB(255, 104, 32), "Orange"},     {RGB(139, 139, 0), "Dark yellow"},   {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},       {RGB(0, 0, 255), "Blue"},            {RGB(123, 123, 192), "Blue-grey"},
    {RGB(102, 102, 102), "Grey - 40"}, {RGB(255, 0, 0), "Red"},             {RGB(255, 173, 91), "Light orange"},
    {RGB(50, 205, 50), "Lime"},        {RGB(60, 179, 113), "Sea green"},    {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Light blue"}, {RGB(128, 0, 128), "Violet"},       {RGB(127, 127, 127), "Grey - 50"},
    {RGB(255, 192, 203), "Pink"},      {RGB(255, 215, 0), "Gold"},          {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Bright green"},  {RGB(64, 224, 208), "Turquoise"},    {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},          {RGB(192, 192, 192), "Light grey"},  {RGB(255, 228, 225), "Rose"},
    {RGB(210, 180, 140), "Tan"},       {RGB(255, 255, 224), "Light yellow"}, {RGB(152, 251, 152), "Pale green "},
    {RGB(175, 238, 238), "Pale turquoise"}, {RGB(104, 131, 139), "Pale blue"}, {RGB(230, 230, 250), "Lavender"},
    {RGB(255, 255, 255), "White"},
};

bool IsCell(int index) { return index >= 0 && index < kCellCount; }

COLORREF Blend(COLORREF background, COLORREF highlight) {
    auto mix = [](unsigned b, unsigned h) { return (b * 207 + h * 48) / 256; };
    return RGB(mix(GetRValue(background), GetRValue(highlight)), mix(GetGValue(background), GetGValue(highlight)),
               mix(GetBValue(background), GetBValue(highlight)));
}

}  // namespace

CColorButton::CColorButton()
    : m_clrDefault(GetSysColor(COLOR_APPWORKSPACE)),
      m_AutomaticText("自动"),
      m_MoreColorsText("更多颜色..."),
      m_wndPopup(this, 1) {}

CColorButton::~CColorButton() {
    if (m_wndPopup.IsWindow()) m_wndPopup.DestroyWindow();
}

COLORREF CColorButton::CellColor(int index) { return IsCell(index) ? kColors[index].color : 0; }

const char* CColorButton::CellName(int index) { return IsCell(index) ? kColors[index].name : ""; }

BOOL CColorButton::SubclassWindow(HWND hwnd) {
    CWindowImpl::SubclassWindow(hwnd);
    if ((GetStyle() & BS_OWNERDRAW) != BS_OWNERDRAW) ModifyStyle(0, BS_OWNERDRAW);
    return TRUE;
}

void CColorButton::SetColor(COLORREF color) {
    m_clrCurrent = color;
    if (IsWindow()) {
        Invalidate();
        UpdateWindow();
    }
}

void CColorButton::Notify(UINT code) {
    ColorButtonNotify nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.bColorValid = 1;
    nm.clr = m_clrCurrent;
    Platform::SendMessage(GetParent(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// ---- the button ------------------------------------------------------------------------

LRESULT CColorButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_bMouseOver) {
        m_bMouseOver = true;
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
        Invalidate();
    }
    handled = FALSE;
    return 0;
}

LRESULT CColorButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_bMouseOver) {
        m_bMouseOver = false;
        Invalidate();
    }
    return 0;
}

LRESULT CColorButton::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    HDC dc = item->hDC;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const int cxEdge = GetSystemMetrics(SM_CXEDGE), cyEdge = GetSystemMetrics(SM_CYEDGE);
    CRect rc = item->rcItem;
    DrawFrameControl(dc, &rc, DFC_BUTTON,
                     DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
    rc.DeflateRect(cxEdge, cyEdge);  // the frame's edge: what is left is the face
    if (item->itemState & ODS_SELECTED) rc.OffsetRect(1, 1);
    if (item->itemState & ODS_FOCUS) {
        RECT focus{rc.left, rc.top, rc.right - 1, rc.bottom};
        DrawFocusRect(dc, &focus);
    }
    rc.DeflateRect(cxEdge, cyEdge);

    // The arrow: a small triangle at the right.
    const int right = rc.right - cxEdge / 2;
    const int centre = (rc.top + rc.bottom) / 2;
    const POINT arrow[3] = {{right - 4, centre - 1}, {right, centre - 1}, {right - 2, centre + 1}};
    const COLORREF arrowColor = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    CBrush brush;
    brush.CreateSolidBrush(arrowColor);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, arrowColor);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);

    // The separator before the arrow, then the swatch.
    rc.right = right - 4 - cxEdge / 2;
    DrawEdge(dc, &rc, EDGE_ETCHED, BF_RIGHT);
    rc.right -= 2 * cxEdge + 1;
    if (!disabled) {
        FillSolidRect(dc, &rc, m_clrCurrent == COLORBTN_AUTOMATIC ? m_clrDefault : m_clrCurrent);
        FrameRect(dc, &rc, GetStockObject(BLACK_BRUSH));
    }
    return TRUE;
}

LRESULT CColorButton::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    HWND self = m_hWnd;
    m_bPopupActive = true;
    Invalidate();
    UpdateWindow();
    Notify(COLORBTN_DROPDOWN);
    const COLORREF before = m_clrCurrent;
    const bool choice = RunPopup();
    if (!Platform::IsWindow(self)) return 0;
    m_bPopupActive = false;
    if (choice) {
        if (m_clrCurrent != before) Notify(COLORBTN_CHANGED);
        Notify(COLORBTN_CLOSEUP);
        Notify(COLORBTN_ENDOK);
    } else {
        Notify(COLORBTN_CLOSEUP);
        Notify(COLORBTN_ENDCANCEL);
    }
    Invalidate();
    UpdateWindow();
    return 0;
}

// ---- the popup ---------------------------------------------------------------------------

bool CColorButton::RunPopup() {
    m_clrBackground = GetSysColor(COLOR_MENU);
    m_clrBorder = GetSysColor(COLOR_HIGHLIGHT);
    m_clrHotFill = GetSysColor(COLOR_HIGHLIGHT);
    m_clrChosenFill = Blend(m_clrBackground, m_clrHotFill);
    m_clrHotText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_clrText = GetSysColor(COLOR_MENUTEXT);
    m_nHot = kNoEntry;
    m_clrChosen = m_clrCurrent;
    NONCLIENTMETRICS metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    m_PopupFont.CreateFontIndirect(&metrics.lfMessageFont);

    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
        wc.hbrBackground = SysColorClassBrush(COLOR_MENU);
        wc.lpszClassName = kPopupClass;
        return RegisterClass(wc);
    }();
    (void)registered;
    RECT button;
    GetWindowRect(&button);
    HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP, button.left, button.bottom, 100,
                                100, GetParent());
    if (!popup || !m_wndPopup.SubclassWindow(popup)) {
        if (popup) Platform::DestroyWindow(popup);
        m_PopupFont.DeleteObject();
        return false;
    }
    LayoutPopup();
    CreateToolTips();
    m_nChosen = kMoreColors;
    if (m_clrCurrent == COLORBTN_AUTOMATIC) {
        m_nChosen = kAutomatic;
    } else {
        for (int i = 0; i < kCellCount; ++i) {
            if (kColors[i].color == m_clrCurrent) {
                m_nChosen = i;
                break;
            }
        }
    }
    m_wndPopup.ShowWindow(SW_SHOWNA);
    m_wndPopup.UpdateWindow();

    m_bOutcome = false;
    m_bEnded = false;
    m_wndPopup.SetCapture();
    RunFilteredLoop([this](MSG& msg) { return OnPopupMessage(msg); },
                    [this, popup] { return m_bEnded || GetCapture() != popup; });
    bool outcome = m_bEnded && m_bOutcome;
    if (GetCapture() == popup) ReleaseCapture();
    if (Platform::IsWindow(m_hToolTip)) Platform::DestroyWindow(m_hToolTip);
    m_hToolTip = 0;
    if (m_wndPopup.IsWindow()) m_wndPopup.DestroyWindow();
    m_wndPopup.m_hWnd = 0;

    if (outcome) {
        if (m_nHot == kMoreColors) {
            CColorDialog dialog(m_clrCurrent == COLORBTN_AUTOMATIC ? m_clrDefault : m_clrCurrent, CC_FULLOPEN, m_hWnd);
            if (dialog.DoModal(m_hWnd) == IDOK) m_clrCurrent = dialog.GetColor();
            else outcome = false;
        } else {
            m_clrCurrent = m_clrChosen;
        }
    }
    m_PopupFont.DeleteObject();
    return outcome;
}

void CColorButton::LayoutPopup() {
    const int cxEdge = GetSystemMetrics(SM_CXEDGE), cyEdge = GetSystemMetrics(SM_CYEDGE);
    SIZE automatic{}, more{};
    {
        CClientDC dc(m_wndPopup);
        HGDIOBJ old = dc.SelectFont(m_PopupFont);
        GetTextExtentPoint32(dc, m_AutomaticText, &automatic);
        GetTextExtentPoint32(dc, m_MoreColorsText, &more);
        dc.SelectObject(old);
    }
    const int entryWidth = std::max(automatic.cx, more.cx) + 2 * (kTextInner + kTextOuter);
    const int entryHeight = std::max(automatic.cy, more.cy) + 2 * (kTextInner + kTextOuter);
    const int width = std::max(kColumns * kCell, entryWidth);
    const int rows = (kCellCount + kColumns - 1) / kColumns;
    SetRect(&m_rcAutomatic, 0, 0, width, entryHeight);
    m_rcGrid.left = (width - kColumns * kCell) / 2;
    m_rcGrid.top = entryHeight;
    m_rcGrid.right = m_rcGrid.left + kColumns * kCell;
    m_rcGrid.bottom = m_rcGrid.top + rows * kCell;
    SetRect(&m_rcMoreColors, 0, m_rcGrid.bottom, width, m_rcGrid.bottom + entryHeight);
    for (RECT* rc : {&m_rcAutomatic, &m_rcGrid, &m_rcMoreColors}) OffsetRect(rc, cxEdge, cyEdge);

    RECT window;
    m_wndPopup.GetWindowRect(&window);
    window.right = window.left + width + 2 * cxEdge;
    window.bottom = window.top + (m_rcMoreColors.bottom - cyEdge) + 2 * cyEdge;
    // Kept inside the work area of the button's monitor.
    RECT bounds{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info;
    if (HMONITOR monitor = MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST); monitor && GetMonitorInfo(monitor, &info)) {
        bounds = info.rcWork;
    }
    if (window.right > bounds.right) OffsetRect(&window, bounds.right - window.right, 0);
    if (window.left < bounds.left) OffsetRect(&window, bounds.left - window.left, 0);
    if (window.bottom > bounds.bottom) {
        RECT button;
        GetWindowRect(&button);
        OffsetRect(&window, 0, -((window.bottom - window.top) + (button.bottom - button.top)));
    }
    m_wndPopup.MoveWindow(&window, TRUE);
}

void CColorButton::CreateToolTips() {
    m_hToolTip = CreateWindowEx(0, "tooltips_class32", "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                m_wndPopup);
    if (!m_hToolTip) return;
    for (int i = 0; i < kCellCount; ++i) {
        TOOLINFO tool;
        tool.hwnd = m_wndPopup;
        tool.uId = static_cast<UINT_PTR>(i + 1);
        tool.rect = GetEntryRect(i);
        tool.text = kColors[i].name;
        Platform::SendMessage(m_hToolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

RECT CColorButton::GetEntryRect(int index) const {
    if (index == kAutomatic) return m_rcAutomatic;
    if (index == kMoreColors) return m_rcMoreColors;
    RECT rc{};
    if (!IsCell(index)) return rc;
    rc.left = m_rcGrid.left + (index % kColumns) * kCell;
    rc.top = m_rcGrid.top + (index / kColumns) * kCell;
    rc.right = rc.left + kCell;
    rc.bottom = rc.top + kCell;
    return rc;
}

int CColorButton::HitTest(POINT point) const {
    if (PtInRect(&m_rcMoreColors, point)) return kMoreColors;
    if (PtInRect(&m_rcAutomatic, point)) return kAutomatic;
    if (!PtInRect(&m_rcGrid, point)) return kNoEntry;
    const int row = (point.y - m_rcGrid.top) / kCell;
    const int column = (point.x - m_rcGrid.left) / kCell;
    const int cell = row * kColumns + column;
    return row >= 0 && row < 5 && column >= 0 && column < kColumns && cell < kCellCount ? cell : kNoEntry;
}

void CColorButton::RedrawEntry(int index) {
    RECT rc = GetEntryRect(index);
    if (IsRectEmpty(&rc) || !m_wndPopup.IsWindow()) return;
    m_wndPopup.InvalidateRect(&rc, FALSE);
}

void CColorButton::SetHot(int index) {
    if (IsCell(m_nHot) || m_nHot == kMoreColors || m_nHot == kAutomatic) {
        const int old = m_nHot;
        m_nHot = kNoEntry;
        RedrawEntry(old);
    }
    m_nHot = index;
    RedrawEntry(index);
    if (IsCell(index)) m_clrChosen = kColors[index].color;
    else if (index == kAutomatic) m_clrChosen = COLORBTN_AUTOMATIC;
    if (m_wndPopup.IsWindow()) m_wndPopup.UpdateWindow();
}

void CColorButton::MoveHot(int step) {
    // A ring: automatic, cells 0 to 39, more colours, automatic again.
    int next = kNoEntry;
    if (m_nHot == kNoEntry) next = step > 0 ? kAutomatic : kMoreColors;
    else if (m_nHot == kAutomatic) next = step > 0 ? 0 : kMoreColors;
    else if (m_nHot == kMoreColors) next = step > 0 ? kAutomatic : kCellCount - 1;
    else if (m_nHot + step < 0) next = kAutomatic;
    else if (m_nHot + step >= kCellCount) next = kMoreColors;
    else next = m_nHot + step;
    SetHot(next);
}

void CColorButton::EndPopup(bool choice) {
    m_bOutcome = choice;
    m_bEnded = true;
    if (GetCapture() == m_wndPopup.m_hWnd) ReleaseCapture();
}

bool CColorButton::OnPopupMessage(MSG& msg) {
    if (m_hToolTip) Platform::SendMessage(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        const int hit = HitTest(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        if (hit != m_nHot) SetHot(hit);
        return true;
    }
    case WM_LBUTTONUP: {
        const int hit = HitTest(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        if (hit != m_nHot) SetHot(hit);
        EndPopup(hit != kNoEntry);
        return true;
    }
    case WM_RBUTTONDOWN:
        EndPopup(false);
        return true;
    case WM_KEYDOWN:
        switch (msg.wParam) {
        case VK_RETURN:
        case VK_SPACE: EndPopup(m_nHot != kNoEntry); break;
        case VK_ESCAPE:
            m_clrChosen = m_clrCurrent;
            EndPopup(false);
            break;
        case VK_LEFT: MoveHot(-1); break;
        case VK_UP: MoveHot(-kColumns); break;
        case VK_RIGHT: MoveHot(1); break;
        case VK_DOWN: MoveHot(kColumns); break;
        default: break;
        }
        return true;
    case WM_KEYUP:
        return true;
    default:
        return false;
    }
}

LRESULT CColorButton::OnPopupPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC dc(m_wndPopup);
    RECT rc;
    m_wndPopup.GetClientRect(&rc);
    FillSolidRect(dc, &rc, m_clrBackground);
    DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
    DrawEntry(dc, kAutomatic);
    for (int i = 0; i < kCellCount; ++i) DrawEntry(dc, i);
    DrawEntry(dc, kMoreColors);
    return 0;
}

void CColorButton::DrawEntry(HDC dc, int index) {
    CRect rc = GetEntryRect(index);
    if (rc.IsRectEmpty()) return;
    const bool cell = IsCell(index);
    const int inner = cell ? kCellInner : kTextInner;
    const int outer = cell ? kCellOuter : kTextOuter;
    const bool hot = index == m_nHot;
    const bool chosen = !hot && index == m_nChosen;
    if (hot || chosen) {
        if (outer > 0) {
            FillSolidRect(dc, &rc, m_clrBackground);
            rc.DeflateRect(outer, outer);
        }
        FillSolidRect(dc, &rc, m_clrBorder);
        rc.DeflateRect(1, 1);
        FillSolidRect(dc, &rc, hot ? m_clrHotFill : m_clrChosenFill);
        rc.DeflateRect(inner - 1, inner - 1);
    } else {
        FillSolidRect(dc, &rc, m_clrBackground);
        rc.DeflateRect(outer + inner, outer + inner);
    }
    if (!cell) {
        HGDIOBJ old = SelectObject(dc, m_PopupFont);
        SetTextColor(dc, hot ? m_clrHotText : m_clrText);
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, index == kAutomatic ? m_AutomaticText : m_MoreColorsText, -1, &rc,
                 DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        SelectObject(dc, old);
        return;
    }
    FillSolidRect(dc, &rc, GetSysColor(COLOR_BTNSHADOW));
    rc.DeflateRect(1, 1);
    FillSolidRect(dc, &rc, kColors[index].color);
}
