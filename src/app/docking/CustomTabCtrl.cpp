// The custom tab control: items, selection, layout, tooltips, scrolling, hot tracking,
// mouse and keyboard handling, and the painting frame that calls the look.
#include "app/docking/CustomTabCtrl.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "app/docking/GdiSelect.h"
#include "platform/ui/Shell.h"

namespace DockSplitTab {

using namespace Platform;

HWND CCustomTabCtrl::Create(HWND parent, const RECT& rc, DWORD style, UINT_PTR id) {
    const std::string& cls = RegisterWndClassInfo(GetLookClassInfo());
    return CreateImpl(cls, parent, rc, std::string(), style, 0, id, nullptr);
}

// ---- items and selection ---------------------------------------------------------------

int CCustomTabCtrl::InsertItem(int index, CCustomTabItem* item) { return InsertItemImpl(index, item, true); }

int CCustomTabCtrl::InsertItemImpl(int index, CCustomTabItem* item, bool select) {
    std::unique_ptr<CCustomTabItem> owned(item);
    if (!IsWindow() || !owned) return -1;
    const int oldCount = GetItemCount();
    if (index < 0 || index > oldCount) index = oldCount;
    m_Items.insert(m_Items.begin() + index, std::move(owned));
    // The selected and hot items keep naming the same tabs.
    if (m_iCurSel >= index) ++m_iCurSel;
    if (m_iHotItem >= index) ++m_iHotItem;
    NotifyItem(TAB_ITEMINSERTED, index, POINT{-1, -1});
    // Laid out first, so that selecting can scroll the new tab into view.
    UpdateLayout();
    if (GetItemCount() == 1) SetCurSel(0);
    else if (select) SetCurSel(index);
    AddTool(static_cast<UINT_PTR>(GetItemCount()), std::string(), true);
    UpdateLayout();
    Invalidate();
    return index;
}

bool CCustomTabCtrl::DeleteItem(int index, bool selectNeighbour) {
    const int count = GetItemCount();
    if (index < 0 || index >= count) return false;
    if (NotifyItem(TAB_ITEMDELETING, index, POINT{-1, -1}) != 0) return false;
    const int sel = m_iCurSel;
    bool selectAfter = false;
    if (count < 2) {
        m_iCurSel = -1;
    } else if (index < sel) {
        // The selected tab moves one place left; it stays the selected one.
        m_iCurSel = sel - 1;
    } else if (index == sel) {
        if (index == count - 1) {
            if (selectNeighbour) SetCurSel(sel - 1);
            else m_iCurSel = -1;
        } else {
            selectAfter = selectNeighbour;
        }
    }
    m_iHotItem = -1;
    DeleteTool(static_cast<UINT_PTR>(count));
    m_Items.erase(m_Items.begin() + index);
    if (selectAfter) SetCurSel(sel);
    else if (index < sel) EnsureItemVisible(m_iCurSel);
    if (m_Items.empty()) m_iScrollOffset = 0;
    UpdateLayout();
    Invalidate();
    return true;
}

void CCustomTabCtrl::DeleteAllItems() {
    m_iCurSel = -1;
    SetRedraw(FALSE);
    // A veto of the parent ends the deletion; the rest goes with the control.
    for (int n = GetItemCount(); n > 0; --n) {
        if (!DeleteItem(0, false)) break;
    }
    SetRedraw(TRUE);
}

int CCustomTabCtrl::SetCurSel(int index) {
    if (index < 0 || index >= GetItemCount()) return m_iCurSel;
    const int old = m_iCurSel;
    if (NotifyPair(TCN_SELCHANGING, old, index) != 0) return -1;
    m_iCurSel = index;
    EnsureItemVisible(index);
    UpdateLayout();
    Invalidate();
    NotifyPair(TCN_SELCHANGE, old, index);
    return old;
}

CCustomTabItem* CCustomTabCtrl::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_Items[static_cast<size_t>(index)].get();
}

bool CCustomTabCtrl::SwapItems(int first, int second) {
    const int count = GetItemCount();
    if (first < 0 || second < 0 || first >= count || second >= count) return false;
    std::swap(m_Items[static_cast<size_t>(first)], m_Items[static_cast<size_t>(second)]);
    if (m_iCurSel == first) SetCurSel(second);
    else if (m_iCurSel == second) SetCurSel(first);
    NotifyPair(TAB_ITEMSSWAPPED, first, second);
    UpdateLayout();
    Invalidate();
    return true;
}

int CCustomTabCtrl::HitTest(POINT pt, UINT* flags) const {
    UINT f = CTCHT_NOWHERE;
    int result = -1;
    if (m_rcTabItemArea.PtInRect(pt)) {
        for (int i = 0; i < GetItemCount(); ++i) {
            CRect rc(m_Items[static_cast<size_t>(i)]->GetRect());
            rc.OffsetRect(m_iScrollOffset, 0);
            if (rc.PtInRect(pt)) {
                result = i;
                f = CTCHT_ONITEM;
                break;
            }
        }
    } else if (m_rcCloseButton.PtInRect(pt)) {
        f = CTCHT_ONCLOSEBUTTON;
    } else if (m_rcScrollRight.PtInRect(pt)) {
        f = CTCHT_ONSCROLLRIGHTBUTTON;
    } else if (m_rcScrollLeft.PtInRect(pt)) {
        f = CTCHT_ONSCROLLLEFTBUTTON;
    }
    if (flags) *flags = f;
    return result;
}

bool CCustomTabCtrl::GetItemRect(int index, RECT& rc) const {
    const CCustomTabItem* item = GetItem(index);
    if (!item) {
        rc = RECT{};
        return false;
    }
    CRect r(item->GetRect());
    r.OffsetRect(m_iScrollOffset, 0);
    rc = r;
    return true;
}

void CCustomTabCtrl::EnsureItemVisible(int index) {
    if (!m_bCanScrollLeft && !m_bCanScrollRight) return;
    CRect rc;
    if (!GetItemRect(index, rc)) return;
    if (rc.left < m_rcTabItemArea.left) {
        m_iScrollOffset += m_rcTabItemArea.left - rc.left + 20;
    } else if (rc.right > m_rcTabItemArea.right) {
        m_iScrollOffset -= rc.right - m_rcTabItemArea.right + 20;
    }
}

void CCustomTabCtrl::ScrollLeft() {
    m_iScrollOffset += m_nScrollStep;
    UpdateLayout();
    Invalidate();
}

void CCustomTabCtrl::ScrollRight() {
    m_iScrollOffset -= m_nScrollStep;
    UpdateLayout();
    Invalidate();
}

// ---- layout ------------------------------------------------------------------------------

void CCustomTabCtrl::UpdateLayout() {
    if (!IsWindow() || !m_bDrawingEnabled) return;
    DoUpdateLayout();
}

void CCustomTabCtrl::DoUpdateLayout() {
    CRect client;
    GetClientRect(&client);
    const bool bottom = HasStyle(CTCS_BOTTOM);
    m_rcTabItemArea = client;
    if (!bottom) {
        m_rcTabItemArea.left += 2;
        m_rcTabItemArea.right -= 2;
    }
    m_rcCloseButton.SetRectEmpty();
    if (HasStyle(CTCS_BUTTON) && m_rcTabItemArea.Width() > 14) {
        CRect b = m_rcTabItemArea;
        if (bottom) {
            b.top += 3;
            b.right -= 3;
        } else {
            b.top += 1;
            b.bottom -= 2;
            b.right -= 2;
        }
        b.top = (b.top + b.bottom - 15) / 2;
        b.bottom = b.top + 15;
        b.left = b.right - 15;
        m_rcCloseButton = b;
        SetToolRect(kToolButton, b);
        m_rcTabItemArea.right = b.left;
    }
    m_rcScrollLeft.SetRectEmpty();
    m_rcScrollRight.SetRectEmpty();
    if (HasStyle(CTCS_SCROLL)) {
        if (m_rcTabItemArea.Width() > 14) {
            const int b = bottom ? 1 : 0;
            int right = m_rcTabItemArea.right;
            if (m_rcCloseButton.IsRectEmpty()) right -= 2 + b;
            const int top = (m_rcTabItemArea.top + m_rcTabItemArea.bottom + 4 * b - 16) / 2;
            m_rcScrollRight.SetRect(right - 15, top, right, top + 15);
            m_rcScrollLeft.SetRect(right - 30, top, right - 15, top + 15);
            SetToolRect(kToolScrollRight, m_rcScrollRight);
            SetToolRect(kToolScrollLeft, m_rcScrollLeft);
            m_rcTabItemArea.right = right - 30;
        }
        NaturalLayout(m_rcTabItemArea.right);
        UpdateScrollFlags();
    } else {
        FittedLayout(m_rcTabItemArea);
    }
    UpdateItemTools();
}

int CCustomTabCtrl::NaturalItemWidth(HDC dc, int index) const { return NaturalItemWidth(dc, index, index == m_iCurSel); }

int CCustomTabCtrl::GetWholeWidth() const {
    CClientDC dc(m_hWnd);
    int width = 2 * m_nIndent;
    for (int i = 0; i < GetItemCount(); ++i) width += std::max(NaturalItemWidth(dc, i, false), NaturalItemWidth(dc, i, true));
    return width;
}

int CCustomTabCtrl::NaturalItemWidth(HDC dc, int index, bool selected) const {
    const CCustomTabItem* item = m_Items[static_cast<size_t>(index)].get();
    int width = 2 * m_nMargin;
    if (item->GetImageIndex() >= 0 && m_hImageList) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_hImageList, &cx, &cy);
        width += cx;
    }
    if (!item->GetText().empty()) {
        CSelectScope font(dc, selected ? m_fontSel.m_hObject : m_font.m_hObject, OBJ_FONT);
        SIZE size;
        GetTextExtentPoint32(dc, item->GetText(), &size);
        width += size.cx + 2 * m_nPadding;
    }
    return width;
}

void CCustomTabCtrl::NaturalLayout(int limit) {
    if (m_Items.empty()) {
        m_iScrollOffset = 0;
        return;
    }
    CRect client;
    GetClientRect(&client);
    CClientDC dc(m_hWnd);
    int x = m_nIndent;
    for (int i = 0; i < GetItemCount(); ++i) {
        const int w = NaturalItemWidth(dc, i);
        m_Items[static_cast<size_t>(i)]->SetRect(CRect(x, client.top, x + w, client.bottom));
        x += w;
    }
    // The last item never scrolls left of the limit.
    if (x + m_nIndent + m_iScrollOffset < limit) m_iScrollOffset = limit - x - m_nIndent;
}

void CCustomTabCtrl::FittedLayout(const RECT& area) {
    const int n = GetItemCount();
    if (n == 0) return;
    std::vector<int> widths(static_cast<size_t>(n));
    {
        CClientDC dc(m_hWnd);
        for (int i = 0; i < n; ++i) widths[static_cast<size_t>(i)] = NaturalItemWidth(dc, i);
    }
    int lastRight = m_nIndent;
    for (int w : widths) lastRight += w;
    const int W = area.right - area.left;
    if (W < lastRight + m_nIndent && m_iCurSel >= 0) {
        const int selW = widths[static_cast<size_t>(m_iCurSel)];
        int others = 0;
        int narrowest = 0;
        for (int i = 0; i < n; ++i) {
            if (i == m_iCurSel) continue;
            const int w = widths[static_cast<size_t>(i)];
            others += w;
            narrowest = (narrowest == 0) ? w : std::min(narrowest, w);
        }
        const int room = W - 2 * m_nIndent - selW;
        const int minimum = kMinTextWidth + 2 * m_nMargin + m_nPadding;
        if (minimum * (n - 1) < room) {
            if (others > 0) {
                const double ratio = static_cast<double>(room) / others;
                const bool even = narrowest * ratio < minimum;
                for (int i = 0; i < n; ++i) {
                    if (i == m_iCurSel) continue;
                    int& w = widths[static_cast<size_t>(i)];
                    w = even ? room / (n - 1) : static_cast<int>(std::lround(w * ratio));
                }
            }
        } else {
            const int each = std::max(0, (W - 2 * m_nIndent) / n);
            std::fill(widths.begin(), widths.end(), each);
        }
    }
    int x = m_nIndent;
    for (int i = 0; i < n; ++i) {
        const int w = widths[static_cast<size_t>(i)];
        m_Items[static_cast<size_t>(i)]->SetRect(CRect(x, area.top, x + w, area.bottom));
        x += w;
    }
}

void CCustomTabCtrl::UpdateScrollFlags() {
    if (m_iScrollOffset < 0) {
        m_bCanScrollLeft = true;
    } else {
        m_iScrollOffset = 0;
        m_bCanScrollLeft = false;
    }
    m_bCanScrollRight =
        !m_Items.empty() && m_Items.back()->GetRect().right + m_iScrollOffset > m_rcTabItemArea.right;
}

void CCustomTabCtrl::UpdateItemTools() {
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect rc;
        GetItemRect(i, rc);
        CRect clipped;
        clipped.IntersectRect(rc, m_rcTabItemArea);
        SetToolRect(static_cast<UINT_PTR>(i + 1), clipped);
    }
}

void CCustomTabCtrl::DrawImageAndCaption(TabCustomDraw& cd, const CCustomTabItem& item, RECT area, int room,
                                         UINT ellipsis) {
    HDC dc = cd.nmcd.hdc;
    CRect text(area);
    if (item.GetImageIndex() >= 0 && m_hImageList) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_hImageList, &cx, &cy);
        if (cx < room) {
            ImageList_Draw(m_hImageList, item.GetImageIndex(), dc, text.left, text.top + (text.Height() - cy) / 2,
                           ILD_TRANSPARENT);
        }
        text.left += cx;
    }
    if (text.Width() <= kMinTextWidth || item.GetText().empty()) return;
    text.DeflateRect(m_nPadding, 0);
    const bool selected = (cd.nmcd.uItemState & CDIS_SELECTED) != 0;
    const bool hot = (cd.nmcd.uItemState & CDIS_HOT) != 0;
    CSelectScope font(dc, selected ? cd.hFontSelected : cd.hFontInactive, OBJ_FONT);
    SetTextColor(dc, hot ? cd.clrHighlightHotTrack : selected ? cd.clrTextSelected : cd.clrTextInactive);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, item.GetText(), -1, &text, DT_SINGLELINE | DT_VCENTER | ellipsis | DT_NOPREFIX);
}

void CCustomTabCtrl::CreateLookFonts() {
    LOGFONT lf;
    SystemParametersInfo(SPI_GETICONTITLELOGFONT, 0, &lf, 0);
    lf.lfHeight = -12;
    LOGFONT current;
    if (!m_font.IsNull() && m_font.GetLogFont(&current) && current.lfHeight == lf.lfHeight &&
        strcasecmp(current.lfFaceName.c_str(), lf.lfFaceName.c_str()) == 0) {
        return;
    }
    m_font.DeleteObject();
    m_fontSel.DeleteObject();
    HFONT normal = CreateFontIndirect(&lf);
    m_font.Attach(normal ? normal : GetStockObject(DEFAULT_GUI_FONT));
    LOGFONT selected = lf;
    if (HasStyle(CTCS_BOLDSELECTEDTAB)) selected.lfWeight = FW_BOLD;
    HFONT sel = CreateFontIndirect(&selected);
    m_fontSel.Attach(sel ? sel : GetStockObject(DEFAULT_GUI_FONT));
}

// ---- tooltips ---------------------------------------------------------------------------

void CCustomTabCtrl::AddTool(UINT_PTR id, const std::string& text, bool callback) {
    if (!m_tooltip.IsWindow()) return;
    TOOLINFO ti;
    ti.hwnd = m_hWnd;
    ti.uId = id;
    ti.text = text;
    ti.textCallback = callback;
    m_tooltip.AddTool(&ti);
}

void CCustomTabCtrl::DeleteTool(UINT_PTR id) {
    if (!m_tooltip.IsWindow()) return;
    TOOLINFO ti;
    ti.hwnd = m_hWnd;
    ti.uId = id;
    m_tooltip.DelTool(&ti);
}

void CCustomTabCtrl::SetToolRect(UINT_PTR id, const RECT& rc) {
    if (!m_tooltip.IsWindow()) return;
    TOOLINFO ti;
    ti.hwnd = m_hWnd;
    ti.uId = id;
    ti.rect = rc;
    m_tooltip.SetToolRect(&ti);
}

void CCustomTabCtrl::SyncToolsWithStyle(DWORD oldStyle, DWORD newStyle) {
    const DWORD changed = oldStyle ^ newStyle;
    if (changed & CTCS_TOOLTIPS) m_tooltip.Activate((newStyle & CTCS_TOOLTIPS) ? TRUE : FALSE);
    if (changed & CTCS_SCROLL) {
        if (newStyle & CTCS_SCROLL) {
            AddTool(kToolScrollRight, "向右滚动", false);
            AddTool(kToolScrollLeft, "向左滚动", false);
        } else {
            DeleteTool(kToolScrollRight);
            DeleteTool(kToolScrollLeft);
            m_iScrollOffset = 0;
        }
    }
    // The button's text follows the pop-out bit too.
    if (changed & (CTCS_BUTTON | CTCS_POPOUTBUTTON)) {
        DeleteTool(kToolButton);
        if (newStyle & CTCS_BUTTON) AddTool(kToolButton, (newStyle & CTCS_POPOUTBUTTON) ? "弹出" : "关闭", false);
    }
}

// ---- notifications ----------------------------------------------------------------------

LRESULT CCustomTabCtrl::NotifyParent(UINT code, void* record) {
    auto* hdr = static_cast<NMHDR*>(record);
    hdr->hwndFrom = m_hWnd;
    hdr->idFrom = static_cast<UINT_PTR>(m_idNotify);
    hdr->code = code;
    return Platform::SendMessage(GetParent(), WM_NOTIFY, static_cast<WPARAM>(m_idNotify), reinterpret_cast<LPARAM>(record));
}

LRESULT CCustomTabCtrl::NotifyItem(UINT code, int item, POINT pt) {
    TabItemNotify nm;
    nm.iItem = item;
    nm.pt = pt;
    return NotifyParent(code, &nm);
}

LRESULT CCustomTabCtrl::NotifyPair(UINT code, int first, int second) {
    TabItemPairNotify nm;
    nm.iItem1 = first;
    nm.iItem2 = second;
    return NotifyParent(code, &nm);
}

RECT CCustomTabCtrl::ElementRect(int element) const {
    switch (element) {
    case ElementButton: return m_rcCloseButton;
    case ElementScrollRight: return m_rcScrollRight;
    case ElementScrollLeft: return m_rcScrollLeft;
    default: return RECT{};
    }
}

void CCustomTabCtrl::InvalidateElement(int element) {
    if (element == ElementNone || element == ElementItems) {
        Invalidate();
        return;
    }
    RECT rc = ElementRect(element);
    InvalidateRect(&rc);
}

int CCustomTabCtrl::RepeatInterval() const {
    switch (m_nRepeatSpeed) {
    case 1: return 100;
    case 2: return 25;
    case 3: return 10;
    default: return 0;
    }
}

// ---- painting -----------------------------------------------------------------------------

void CCustomTabCtrl::DoPaint(HDC dc, const RECT& rcPaint) {
    const int saved = SaveDC(dc);
    CRect client;
    GetClientRect(&client);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));

    TabCustomDraw cd;
    InitializeDrawStruct(cd);
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    const LRESULT answer = NotifyParent(NM_CUSTOMDRAW, &cd);
    const bool skip = (answer & CDRF_SKIPDEFAULT) != 0;
    if (!skip) DrawBackground(client, rcPaint, cd);

    if (answer == CDRF_DODEFAULT || (answer & CDRF_NOTIFYITEMDRAW)) {
        const int itemsSaved = SaveDC(dc);
        if (HasStyle(CTCS_SCROLL)) {
            IntersectClipRect(dc, m_rcTabItemArea.left, m_rcTabItemArea.top, m_rcTabItemArea.right, m_rcTabItemArea.bottom);
            OffsetViewportOrgEx(dc, m_iScrollOffset, 0, nullptr);
        }
        auto drawOne = [&](int index, UINT state) {
            CRect shifted;
            GetItemRect(index, shifted);
            CRect overlap;
            if (!overlap.IntersectRect(shifted, rcPaint)) return;
            cd.nmcd.dwItemSpec = static_cast<UINT_PTR>(index);
            cd.nmcd.rc = GetItem(index)->GetRect();
            cd.nmcd.uItemState = state;
            LRESULT itemAnswer = CDRF_DODEFAULT;
            if (answer & CDRF_NOTIFYITEMDRAW) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                itemAnswer = NotifyParent(NM_CUSTOMDRAW, &cd);
            }
            if (!skip) DrawItem(cd);
            if ((answer & CDRF_NOTIFYITEMDRAW) && (itemAnswer & CDRF_NOTIFYPOSTPAINT)) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                NotifyParent(NM_CUSTOMDRAW, &cd);
            }
        };
        const bool hotTracking = HasStyle(CTCS_HOTTRACK);
        for (int i = 0; i < GetItemCount(); ++i) {
            if (i == m_iCurSel) continue;
            drawOne(i, (hotTracking && i == m_iHotItem) ? CDIS_HOT : 0);
        }
        if (m_iCurSel >= 0 && m_iCurSel < GetItemCount()) {
            drawOne(m_iCurSel, CDIS_SELECTED | ((hotTracking && m_iCurSel == m_iHotItem) ? CDIS_HOT : 0));
        }
        RestoreDC(dc, itemsSaved);
    }
    if (!skip) DrawButtons(cd);
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.rc = client;
        cd.nmcd.dwItemSpec = 0;
        cd.nmcd.uItemState = 0;
        NotifyParent(NM_CUSTOMDRAW, &cd);
    }
    RestoreDC(dc, saved);
}

LRESULT CCustomTabCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC paint(m_hWnd);
    CRect rc(paint.m_ps.rcPaint);
    if (rc.IsRectEmpty()) GetClientRect(&rc);
    CMemoryDC mem(paint, rc);
    DoPaint(mem, rc);
    return 0;
}

LRESULT CCustomTabCtrl::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC target = reinterpret_cast<HDC>(wParam);
    CRect rc;
    GetClipBox(target, &rc);
    if (rc.IsRectEmpty()) GetClientRect(&rc);
    CMemoryDC mem(target, rc);
    DoPaint(mem, rc);
    return 0;
}

// ---- window messages ------------------------------------------------------------------------

LRESULT CCustomTabCtrl::OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    LRESULT result = DefWindowProc(msg, wParam, lParam);
    m_dwLastStyle = GetStyle();
    m_idNotify = GetDlgCtrlID();
    SendMessage(WM_SETTINGCHANGE);
    m_tooltip.Create(m_hWnd, TTS_ALWAYSTIP | TTS_NOPREFIX);
    m_tooltip.ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    m_tooltip.Activate(HasStyle(CTCS_TOOLTIPS) ? TRUE : FALSE);
    SyncToolsWithStyle(m_dwLastStyle & ~(CTCS_SCROLL | CTCS_BUTTON | CTCS_POPOUTBUTTON), m_dwLastStyle);
    UpdateLayout();
    return result;
}

LRESULT CCustomTabCtrl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    DeleteTool(kToolScrollRight);
    DeleteTool(kToolScrollLeft);
    DeleteTool(kToolButton);
    DeleteAllItems();
    bHandled = FALSE;
    return 0;
}

LRESULT CCustomTabCtrl::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    UpdateLayout();
    Invalidate();
    bHandled = FALSE;
    return 0;
}

LRESULT CCustomTabCtrl::OnSetRedraw(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam) {
        const bool wasOff = !m_bDrawingEnabled;
        m_bDrawingEnabled = true;
        if (wasOff) UpdateLayout();
    } else {
        m_bDrawingEnabled = false;
    }
    bHandled = FALSE;
    return 0;
}

LRESULT CCustomTabCtrl::OnSettingChange(UINT, WPARAM, LPARAM, BOOL&) {
    OnLookSettingChange();
    UpdateLayout();
    Invalidate();
    return 0;
}

LRESULT CCustomTabCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    LOGFONT lf;
    if (GetFontLogFont(reinterpret_cast<HFONT>(wParam), &lf)) m_font.Attach(CreateFontIndirect(&lf));
    if (lParam) Invalidate();
    return 0;
}

LRESULT CCustomTabCtrl::OnGetFont(UINT, WPARAM, LPARAM, BOOL&) {
    return reinterpret_cast<LRESULT>(static_cast<HFONT>(m_font.m_hObject));
}

LRESULT CCustomTabCtrl::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || hdr->code != TTN_GETDISPINFO || hdr->hwndFrom != m_tooltip.m_hWnd) {
        bHandled = FALSE;
        return 0;
    }
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    const auto id = static_cast<std::intptr_t>(hdr->idFrom);
    if (id >= 1 && id <= GetItemCount()) {
        const CCustomTabItem* item = GetItem(static_cast<int>(id - 1));
        info->text = !item->GetToolTip().empty() ? item->GetToolTip() : item->GetText();
    }
    return 0;
}

LRESULT CCustomTabCtrl::OnStyleChanged(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (static_cast<int>(wParam) != GWL_STYLE) return 0;
    const DWORD style = GetStyle();
    SyncToolsWithStyle(m_dwLastStyle, style);
    m_dwLastStyle = style;
    UpdateLayout();
    Invalidate();
    return 0;
}

LRESULT CCustomTabCtrl::OnGetDlgCode(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    return DefWindowProc(msg, wParam, lParam) | DLGC_WANTARROWS;
}

LRESULT CCustomTabCtrl::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam == VK_LEFT) {
        if (m_iCurSel > 0) SetCurSel(m_iCurSel - 1);
    } else if (wParam == VK_RIGHT) {
        if (m_iCurSel < GetItemCount() - 1) SetCurSel(m_iCurSel + 1);
    } else {
        bHandled = FALSE;
    }
    return 0;
}

LRESULT CCustomTabCtrl::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    const bool left = wParam == kTimerScrollLeft;
    if (!left && wParam != kTimerScrollRight) {
        bHandled = FALSE;
        return 0;
    }
    const int element = left ? ElementScrollLeft : ElementScrollRight;
    const bool possible = left ? m_bCanScrollLeft : m_bCanScrollRight;
    if (m_pressedElement != element || !possible) {
        KillTimer(wParam);
        return 0;
    }
    if (m_underElement != element) return 0;  // paused while the pointer is off the button
    if (left) ScrollLeft();
    else ScrollRight();
    if (m_nRepeatSpeed == 0) KillTimer(wParam);
    return 0;
}

LRESULT CCustomTabCtrl::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const CPoint p(lParam);
    if (!m_bLeaveTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        if (TrackMouseEvent(&tme)) {
            m_bLeaveTracking = true;
            UpdateLayout();
            Invalidate();
        }
    }
    if (!m_bLeaveTracking) return 0;

    for (int element : {ElementButton, ElementScrollRight, ElementScrollLeft}) {
        const CRect rc(ElementRect(element));
        if (rc.PtInRect(p)) {
            if (m_underElement == element) {
                if (m_pressedElement == ElementNone && m_hotElement != element) {
                    const int old = m_hotElement;
                    m_hotElement = ElementNone;
                    if (old == ElementItems) m_iHotItem = -1;
                    if (old != ElementNone) InvalidateElement(old);
                    m_hotElement = element;
                    InvalidateElement(element);
                }
            } else {
                const int old = m_underElement;
                m_underElement = ElementNone;
                InvalidateElement(old);
                m_underElement = element;
                if (m_pressedElement == element) InvalidateElement(element);
            }
        } else {
            if (m_underElement == element) {
                m_underElement = ElementNone;
                InvalidateElement(element);
            }
            if (m_hotElement == element) {
                m_hotElement = ElementNone;
                InvalidateElement(element);
            }
        }
    }

    const bool hotTracking = HasStyle(CTCS_HOTTRACK);
    if (!m_rcTabItemArea.PtInRect(p)) {
        if (m_underElement == ElementItems) {
            m_underElement = ElementNone;
            if (hotTracking) m_iHotItem = -1;
            Invalidate();
        }
        return 0;
    }
    if (m_underElement != ElementItems) {
        InvalidateElement(m_underElement);
        m_underElement = ElementItems;
    }
    if (hotTracking) {
        const int item = HitTest(p);
        if (item != m_iHotItem) {
            m_iHotItem = item;
            Invalidate();
        }
    }
    return 0;
}

LRESULT CCustomTabCtrl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_bLeaveTracking = false;
    const bool buttonWasHot = m_hotElement >= ElementButton && m_hotElement <= ElementScrollLeft;
    if (!buttonWasHot) m_iHotItem = -1;
    m_hotElement = ElementNone;
    m_underElement = ElementNone;
    UpdateLayout();
    Invalidate();
    return 0;
}

LRESULT CCustomTabCtrl::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const CPoint p(lParam);
    if (m_rcCloseButton.PtInRect(p)) {
        m_pressedElement = m_underElement = ElementButton;
        InvalidateElement(ElementButton);
        SetCapture();
    } else if (m_rcScrollRight.PtInRect(p) || m_rcScrollLeft.PtInRect(p)) {
        const bool right = m_rcScrollRight.PtInRect(p);
        m_pressedElement = m_underElement = right ? ElementScrollRight : ElementScrollLeft;
        if (right ? m_bCanScrollRight : m_bCanScrollLeft) {
            if (right) ScrollRight();
            else ScrollLeft();
            if (const int interval = RepeatInterval()) SetTimer(right ? kTimerScrollRight : kTimerScrollLeft, static_cast<UINT>(interval));
        }
        SetCapture();
    } else {
        const int item = HitTest(p);
        if (NotifyItem(NM_CLICK, item, p) == 0 && item >= 0) {
            SetFocus();
            SetCurSel(item);
        }
    }
    return 0;
}

LRESULT CCustomTabCtrl::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    if (GetCapture() != m_hWnd) {
        bHandled = FALSE;
        return 0;
    }
    const bool clicked = m_pressedElement == ElementButton && m_underElement == ElementButton;
    ReleaseCapture();
    m_pressedElement = ElementNone;
    if (clicked) NotifyItem(TAB_BUTTONCLICKED, m_iCurSel, CPoint(lParam));
    UpdateLayout();
    Invalidate();
    return 0;
}

LRESULT CCustomTabCtrl::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const CPoint p(lParam);
    NotifyItem(NM_DBLCLK, HitTest(p), p);
    return 0;
}

LRESULT CCustomTabCtrl::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const CPoint p(lParam);
    const int item = HitTest(p);
    if (NotifyItem(NM_RCLICK, item, p) == 0 && item >= 0) {
        SetFocus();
        SetCurSel(item);
    }
    return 0;
}

LRESULT CCustomTabCtrl::OnRButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const CPoint p(lParam);
    NotifyItem(NM_RDBLCLK, HitTest(p), p);
    return 0;
}

LRESULT CCustomTabCtrl::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    if (m_pressedElement != ElementNone) {
        const int old = m_pressedElement;
        m_pressedElement = ElementNone;
        InvalidateElement(old);
    }
    bHandled = FALSE;
    return 0;
}

}  // namespace DockSplitTab
