// The tab pane: tabs and their views, layout, size limits, strip notifications, the
// dock hit test and tab reordering during a drag.
#include "app/docking/Pane.h"

#include <algorithm>
#include <utility>

#include "app/docking/GdiSelect.h"

namespace DockSplitTab {

using namespace Platform;

namespace {

// Where a strip without tabs waits: no size, so nothing of it shows.
const CRect kOutOfSight(0, 0, 0, 0);

constexpr DWORD kStripStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CTCS_TOOLTIPS |
                              CTCS_BOLDSELECTEDTAB | CTCS_FLATEDGE | CTCS_HOTTRACK | CTCS_SCROLL;

// The strip height for a font ascent: 24 pixels for an ascent of 11, growing with it.
int StripHeightForAscent(int ascent) {
    // An ascent of 12 gives 587 / 22 = 26 here and a strip of 25; an ascent of 22 gives 48 and a
    // strip of 36. The strip thus grows by half of what the scaled height gains.
    const int scaled = (24 * ascent * 2 + 11) / 22;  // 24 x ascent / 11, rounded
    return (scaled - 24) / 2 + 24;
}

}  // namespace

Pane::Pane(CallBackListener* listener, bool tabsOnTop) : m_pListener(listener), m_bTabsOnTop(tabsOnTop) {}

Pane::~Pane() {
    if (m_tabs.IsWindow()) m_tabs.DestroyWindow();
    // Windows still parented to the pane are destroyed with it, so a view that must survive has to
    // be given another parent first.
    if (IsWindow()) DestroyWindow();
}

// ---- tabs -------------------------------------------------------------------------------

int Pane::InsertTab(HWND view, const std::string& name, int index, const std::string& caption, const std::string& tooltip,
                    int image, int flags) {
    // Comes before the layout below, which places the view in the pane's client coordinates.
    Platform::SetParent(view, m_hWnd);
    auto* item = new TabControlItem(view, name, flags);
    item->SetText(caption);
    item->SetToolTip(tooltip);
    item->SetImageIndex(image);
    const int at = m_tabs.InsertItem(index, item);
    CRect client;
    GetClientRect(&client);
    // The first tab needs this even at an unchanged pane size, because the strip of an empty pane
    // is parked at zero size.
    LayoutAll(client.Width(), client.Height());
    return at;
}

bool Pane::RemoveTab(HWND view) {
    const int index = FindView(view);
    if (index < 0) return false;
    const int count = GetTabCount();
    // The left neighbour takes over, or tab 1 when the first tab goes; that one then moves down to
    // index 0. A sole tab has no neighbour to select.
    if (index == GetSelectedIndex() && count > 1) SelectTab(index > 0 ? index - 1 : 1);
    const bool deleted = m_tabs.DeleteItem(index, true);
    LayoutAfterRemoval();
    return deleted;
}

// Hides the view being left but does not itself show the new one; SelectView and
// LayoutAfterRemoval do that through ShowSelectedView.
void Pane::SelectTab(int index) {
    // Read before SetCurSel, after which the old index could no longer be asked for.
    const int previous = GetSelectedIndex();
    m_tabs.SetCurSel(index);
    if (previous != index) {
        if (HWND old = GetView(previous)) Platform::ShowWindow(old, SW_HIDE);
    }
}

bool Pane::SelectView(HWND view) {
    const int index = FindView(view);
    if (index < 0) return false;
    SelectTab(index);
    ShowSelectedView();
    return true;
}

HWND Pane::MoveSelectedTo(Pane* target) {
    const TabControlItem* item = m_tabs.GetItem(GetSelectedIndex());
    if (!item || !target) return 0;
    // Everything is copied out of the item first, as the pointer must not be used once DeleteItem
    // has run.
    const HWND view = item->GetClientView();
    const std::string name = item->GetName();
    const std::string caption = item->GetText();
    const std::string tooltip = item->GetToolTip();
    const int image = item->GetImageIndex();
    const int flags = item->GetFlags();
    // Removed here first: the neighbour selection here hides the view it leaves, which
    // must happen before the target shows it.
    m_tabs.DeleteItem(GetSelectedIndex(), true);
    LayoutAfterRemoval();
    target->InsertTab(view, name, -1, caption, tooltip, image, flags);
    return view;
}

HWND Pane::GetSelectedView() const { return GetView(GetSelectedIndex()); }

HWND Pane::GetView(int index) const {
    const TabControlItem* item = m_tabs.GetItem(index);
    return item ? item->GetClientView() : 0;
}

// ---- layout -------------------------------------------------------------------------------

CRect Pane::GetContentRect() const {
    CRect rc;
    GetClientRect(&rc);
    // A strip hidden for a single tab has height 0, so the view then gets the whole client area
    // although a tab exists.
    if (GetTabCount() > 0) {
        if (m_bTabsOnTop) rc.top += GetStripHeight();
        else rc.bottom -= GetStripHeight();
    }
    return rc;
}

void Pane::LayoutAll(int width, int height) {
    if (GetTabCount() == 0) {
        m_tabs.MoveWindow(&kOutOfSight);
        m_tabs.ShowWindow(SW_SHOWNA);
        return;
    }
    const int s = GetStripHeight();
    // With tabs at the bottom, a height of 300 and a strip of 24, the strip starts at y 276 and
    // the view covers 0 to 276.
    m_tabs.MoveWindow(0, m_bTabsOnTop ? 0 : height - s, width, s);
    if (HWND view = GetSelectedView()) {
        // A pane lower than its strip would give the view a negative height, so that is cut to 0.
        Platform::MoveWindow(view, 0, m_bTabsOnTop ? s : 0, width, std::max(0, height - s));
        // SW_SHOWNA shows the view without activating it, so a mere layout does not take the
        // activation from another window.
        Platform::ShowWindow(view, SW_SHOWNA);
    }
}

void Pane::LayoutAfterRemoval() {
    if (GetTabCount() == 0) {
        m_tabs.ShowWindow(SW_HIDE);
        // Brings the erase handler into play, which paints an empty pane dark grey.
        Invalidate();
        return;
    }
    ShowSelectedView();
}

// Places the view alone; the strip stays where the last LayoutAll put it.
void Pane::ShowSelectedView() {
    HWND view = GetSelectedView();
    if (!view) return;
    const CRect rc = GetContentRect();
    Platform::MoveWindow(view, rc.left, rc.top, rc.Width(), rc.Height());
    Platform::ShowWindow(view, SW_SHOWNA);
}

int Pane::DockHitTest(int x, int y) const {
    CPoint p(x, y);
    ScreenToClient(&p);
    CRect client;
    GetClientRect(&client);
    // An empty pane or a hidden strip has no tab zone, so a drop there can only go to an edge.
    const int s = GetTabCount() > 0 ? GetStripHeight() : 0;
    if (s > 0) {
        const CRect strip = m_bTabsOnTop ? CRect(client.left, client.top, client.right, client.top + s)
                                         : CRect(client.left, client.bottom - s, client.right, client.bottom);
        if (strip.PtInRect(p)) return DockAsTab;
    }
    const CRect content = GetContentRect();
    if (!content.PtInRect(p)) return DockNone;
    const int dt = p.y - content.top, db = content.bottom - p.y;
    const int dl = p.x - content.left, dr = content.right - p.x;
    // The nearest edge wins. In a content area of 200 x 100, the point (190, 50) is 50 from top
    // and bottom, 190 from the left and 10 from the right, which gives DockRight. The comparisons
    // are strict, so on a tie the edge tested earlier stays: bottom, then top, left and right.
    int type = DockBottom;
    int m = db;
    if (dt < db) type = DockTop, m = dt;
    if (dl < m) type = DockLeft, m = dl;
    if (dr < m) type = DockRight;
    return type;
}

void Pane::ReportActivation(HWND view) {
    if (m_pListener) m_pListener->OnClientViewActivated(m_hWnd, view);
}

// ---- window messages ------------------------------------------------------------------------

LRESULT Pane::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_tabs.SetListener(this);
    m_tabs.Create(m_hWnd, kOutOfSight, kStripStyle | (m_bTabsOnTop ? 0 : CTCS_BOTTOM));
    // OnNotify accepts only this id together with the strip's handle; change both places together
    // or the strip's notifications are ignored.
    m_tabs.SetNotificationId(0);
    // Used when the strip has no font or its metrics can't be read; it yields a strip of 25
    // pixels.
    int ascent = 12;
    if (HFONT font = m_tabs.GetFont()) {
        CClientDC dc(m_tabs);
        // Text metrics describe the font selected in the context. Declared after dc, the scope
        // ends first and restores the old font while the context still exists.
        CSelectScope select(dc, font, OBJ_FONT);
        TEXTMETRIC tm;
        if (GetTextMetrics(dc, &tm)) ascent = tm.tmAscent;
    }
    const int height = StripHeightForAscent(ascent);
    m_tabs.SetStripHeight(height);
    // Kept apart from the current height, which OnNotify sets to 0 to hide the strip and later
    // restores from this value.
    m_tabs.SetFullStripHeight(height);
    return 0;
}

LRESULT Pane::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    LayoutAll(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
    return 0;
}

LRESULT Pane::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    HWND view = GetSelectedView();
    if (!view) {
        // An empty pane still reports its activation, with 0 for the view.
        ReportActivation(0);
        return 0;
    }
    Platform::SetFocus(view);
    // The view may refuse the focus or pass it to one of its children, so the activation is
    // reported only when the focus really ended up in it.
    if (GetFocus() == view || Platform::IsChild(view, GetFocus())) ReportActivation(view);
    return 0;
}

LRESULT Pane::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (GetTabCount() == 0) {
        CRect rc;
        GetClientRect(&rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, GetStockObject(DKGRAY_BRUSH));
    }
    // With tabs present the strip and the view cover the client area, and filling it behind them
    // would only flicker.
    return 1;
}

LRESULT Pane::OnGetMinMaxInfo(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const HWND selected = GetSelectedView();
    // The selected view fills the caller's record directly, so its minimum counts. The other views
    // answer into a record of their own, from which only the maximum is taken.
    if (selected) Platform::SendMessage(selected, msg, wParam, lParam);
    // The pane shows each of its views in turn at one size: it grows as large as the
    // largest of them may, without limit when one of them has none. A bar's height, the
    // current tab, never squeezes the lists beside it.
    for (int i = 0; i < GetTabCount(); ++i) {
        const HWND view = GetView(i);
        if (!view || view == selected) continue;
        MINMAXINFO other{};
        Platform::SendMessage(view, msg, wParam, reinterpret_cast<LPARAM>(&other));
        // Zero means no limit and wins over any number: 30 and 200 give 200, but 30 and 0 give 0.
        for (auto [most, theirs] : {std::pair<LONG*, LONG>{&info->ptMaxTrackSize.x, other.ptMaxTrackSize.x},
                                    std::pair<LONG*, LONG>{&info->ptMaxTrackSize.y, other.ptMaxTrackSize.y}})
            *most = *most == 0 || theirs == 0 ? 0 : std::max(*most, theirs);
    }
    // The floor of 35 x 15 is for the view alone. A view asking for a height of 10 under a strip
    // of 24 makes the pane's minimum 15 + 24 = 39.
    info->ptMinTrackSize.x = std::max<LONG>(35, info->ptMinTrackSize.x);
    info->ptMinTrackSize.y = std::max<LONG>(15, info->ptMinTrackSize.y) + GetStripHeight();
    // The view's maximum height is its own: the tabs' strip comes on top of it.
    if (info->ptMaxTrackSize.y != 0) info->ptMaxTrackSize.y += GetStripHeight();
    return 0;
}

LRESULT Pane::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Views are children of the pane too and may send it notifications; whatever is not from the
    // strip is left unhandled.
    if (!hdr || hdr->idFrom != 0 || hdr->hwndFrom != m_tabs.m_hWnd) {
        bHandled = FALSE;
        return 0;
    }
    switch (hdr->code) {
    case TCN_SELCHANGING: {
        auto* nm = reinterpret_cast<TabItemPairNotify*>(lParam);
        if (HWND old = GetView(nm->iItem1)) {
            // Hides the old view before the new one is laid out on TCN_SELCHANGE, leaving its
            // place, size and order as they were.
            Platform::SetWindowPos(old, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case TCN_SELCHANGE: {
        const TabControlItem* item = m_tabs.GetItem(GetSelectedIndex());
        if (!item) return 1;
        const DWORD style = m_tabs.GetStyle();
        // The button is a style of the whole strip, so it has to follow the flags of whichever tab
        // is selected.
        const DWORD wanted = (item->GetFlags() & TabControlItem::FlagPopOut) ? (style | CTCS_BUTTON | CTCS_POPOUTBUTTON)
                                                                             : (style & ~(CTCS_BUTTON | CTCS_POPOUTBUTTON));
        if (wanted != style) m_tabs.SetWindowLongPtr(GWL_STYLE, static_cast<LONG_PTR>(wanted));
        if (GetTabCount() == 1 && (item->GetFlags() & TabControlItem::FlagHideStrip)) {
            // Layout, hit test and size limits all read this height, so setting it to 0 removes
            // the strip from each of them. Hiding the window alone would leave a gap.
            m_tabs.SetStripHeight(0);
            m_tabs.ShowWindow(SW_HIDE);
        } else {
            m_tabs.SetStripHeight(m_tabs.GetFullStripHeight());
            m_tabs.ShowWindow(SW_SHOWNA);
        }
        CRect client;
        GetClientRect(&client);
        // Must follow the height change above, since the view's rectangle depends on it.
        LayoutAll(client.Width(), client.Height());
        if (m_pListener && !m_pListener->IsActivationSuppressed()) {
            // The focus goes straight to the view, not through the pane, so OnSetFocus does not
            // run and the activation has to be reported here.
            Platform::SetFocus(item->GetClientView());
            ReportActivation(item->GetClientView());
        }
        return 1;
    }
    case TAB_BUTTONCLICKED:
    case NM_DBLCLK: {
        auto* nm = reinterpret_cast<TabItemNotify*>(lParam);
        HWND view = GetView(nm->iItem);
        // When iItem names no tab, GetView gives 0 and the listener is not told.
        if (view && m_pListener) {
            if (hdr->code == TAB_BUTTONCLICKED) m_pListener->OnTabButtonClicked(m_hWnd, view);
            else m_pListener->OnTabDoubleClicked(m_hWnd, view);
        }
        return 1;
    }
    default:
        bHandled = FALSE;
        return 0;
    }
}

// ---- listener of the strip's drag loop ---------------------------------------------------------

void Pane::OnClientViewActivated(HWND, HWND view) {
    // The listener gets the pane's window as sender in place of the strip's, here and in the other
    // forwarded calls.
    if (m_pListener) m_pListener->OnClientViewActivated(m_hWnd, view);
}

void Pane::OnTabDoubleClicked(HWND, HWND view) {
    if (m_pListener) m_pListener->OnTabDoubleClicked(m_hWnd, view);
}

void Pane::OnTabButtonClicked(HWND, HWND view) {
    if (m_pListener) m_pListener->OnTabButtonClicked(m_hWnd, view);
}

// Without a listener, docking counts as unlocked.
bool Pane::IsDockingLocked() { return m_pListener && m_pListener->IsDockingLocked(); }

void Pane::OnDragBegun(HWND, HWND view, int x, int y, UINT) {
    // Only prepares the state. The listener hears of the drag once the pointer leaves the tabs, so
    // a plain reordering stays within the pane.
    m_drag = std::make_unique<DragState>();
    m_drag->dragged = FindView(view);
    CPoint p(x, y);
    m_tabs.ScreenToClient(&p);
    m_drag->last = p;
    m_drag->savedCursor = LoadCursor(IDC_SIZEALL);
    m_drag->reorderCursor = LoadCursor(IDC_SIZEWE);
}

void Pane::OnDragMoved(HWND, HWND view, int x, int y, UINT keys) {
    if (!m_drag) return;
    CPoint p(x, y);
    m_tabs.ScreenToClient(&p);
    const int d = m_tabs.HitTest(p);
    const bool ctrl = (keys & MK_CONTROL) != 0;
    // The reorder cursor shows only while the pointer moves over the dragged tab itself without
    // Ctrl; other moves get the four-way one.
    SetCursor((d == m_drag->dragged && p != m_drag->last && !ctrl) ? m_drag->reorderCursor : m_drag->savedCursor);
    // With Ctrl held over a tab neither branch runs, so the tab order and the outside flag stay as
    // they are.
    if (d >= 0 && !ctrl) {
        // Back over the strip's tabs: the drag outside has ended.
        if (m_drag->outside) {
            m_drag->outside = false;
            if (m_pListener) m_pListener->OnDragAborted(m_hWnd, view);
        }
        if (d != m_drag->dragged && m_drag->dragged >= 0) {
            const int step = d > m_drag->dragged ? 1 : -1;
            // Swapping step by step keeps the other tabs in order: moving A from 0 to 2 in A B C D
            // gives B C A D, where one swap of 0 and 2 would give C B A D.
            for (int i = m_drag->dragged; i != d; i += step) m_tabs.SwapItems(i, i + step);
            m_tabs.SetCurSel(d);
            m_drag->dragged = d;
        }
    } else if (d < 0) {
        // The first move off the tabs begins the drag for the listener, then reports the same
        // point as a move. Coming back aborts it, so leaving again starts a new one.
        if (!m_drag->outside) {
            m_drag->outside = true;
            if (m_pListener) m_pListener->OnDragBegun(m_hWnd, view, x, y, keys);
        }
        if (m_pListener) m_pListener->OnDragMoved(m_hWnd, view, x, y, keys);
    }
    m_drag->last = p;
}

void Pane::OnDropped(HWND, HWND view, int x, int y, UINT keys) {
    // Copied before the reset frees the state. The reset precedes the listener call, so a call
    // coming back into the pane finds no drag running.
    const bool outside = m_drag && m_drag->outside;
    m_drag.reset();
    // A drop on the tabs needs no further work, because the moves have already reordered them.
    if (outside && m_pListener) m_pListener->OnDropped(m_hWnd, view, x, y, keys);
}

void Pane::OnDragAborted(HWND, HWND view) {
    const bool outside = m_drag && m_drag->outside;
    m_drag.reset();
    // The listener is told only of a drag it saw begin and that is still outside.
    if (outside && m_pListener) m_pListener->OnDragAborted(m_hWnd, view);
}

}  // namespace DockSplitTab
