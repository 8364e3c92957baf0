// The split pane: views and panes, splitting and moving views, removing emptied panes,
// window messages and the docking part of a tab drag.
#include "app/docking/SplitPane.h"

namespace DockSplitTab {

using namespace Platform;

namespace {
// The clip styles keep a window from painting over its siblings and children, which here cover
// most of the docking area.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

SplitPane::SplitPane(CallBackListener* owner, bool tabsOnTop) : m_pOwner(owner), m_bTabsOnTop(tabsOnTop) {}

// The window is destroyed in the body, while the members its message handlers use still exist. The
// IsWindow test covers a window that is already gone.
SplitPane::~SplitPane() {
    m_drag.reset();
    m_ghost.Erase();
    m_Panes.clear();
    m_Splitters.clear();
    m_ClientViews.clear();
    if (IsWindow()) DestroyWindow();
}

HWND SplitPane::Create(HWND parent, const RECT& rc) { return CWindowImpl<SplitPane>::Create(parent, rc, std::string(), kChildStyle); }

// The map owns the pane, and the returned pointer is only borrowed: it is valid until CollapsePane
// or the destructor drops the entry. The pane starts with an empty rectangle and gets its size
// from the layout. If its window cannot be created, nothing is registered.
Pane* SplitPane::NewPane(HWND parent) {
    auto pane = std::make_unique<Pane>(this, m_bTabsOnTop);
    if (!pane->Create(parent, CRect(), std::string(), kChildStyle)) return nullptr;
    Pane* raw = pane.get();
    // std::move is only a cast here; the pointer leaves pane inside the assignment, after the key
    // has been read from it.
    m_Panes[pane->m_hWnd] = std::move(pane);
    return raw;
}

// ---- views ---------------------------------------------------------------------------------

void SplitPane::AttachClientView(HWND view, const std::string& name, const std::string& caption, const std::string& tooltip,
                                 int flags) {
    // A view may be attached once only. Its map entry is a plain pointer to the pane, so each move
    // between panes must update it, as SplitOff and MoveViewToPane do.
    if (!m_pFocusedPane || !Platform::IsWindow(view) || m_ClientViews.count(view)) return;
    m_pFocusedPane->InsertTab(view, name, -1, caption, tooltip, -1, flags);
    m_ClientViews[view] = m_pFocusedPane;
}

bool SplitPane::ActivateClientView(HWND view) {
    Pane* pane = PaneOfView(view);
    if (!pane || pane->FindView(view) < 0) return false;
    pane->SelectView(view);
    m_pFocusedPane = pane;
    return true;
}

// The order matters: the tab goes first, and if that fails the map stays as it was. The view is
// then hidden and given a new parent before the collapse, which runs at once because it is sent,
// not posted.
void SplitPane::DetachClientView(HWND view) {
    Pane* pane = PaneOfView(view);
    if (!pane || !pane->RemoveTab(view)) return;
    m_ClientViews.erase(view);
    Platform::ShowWindow(view, SW_HIDE);
    // Out of the docking windows at once: an emptied pane is destroyed with its children.
    HWND keeper = GetParent();
    Platform::SetParent(view, keeper ? keeper : m_hWnd);
    RequestCollapseIfEmpty(pane, true);
}

void SplitPane::DockClientViewBeside(HWND view, HWND target, int side, int pos) {
    static const int kTypes[] = {DockLeft, DockTop, DockRight, DockBottom};
    if (side < 0 || side > 3) return;
    // SplitOff moves the source's selected tab, so the view has to be selected first. An unknown
    // view or target gives a null pane, and SplitOff then does nothing.
    ActivateClientView(view);
    SplitOff(PaneOfView(view), PaneOfView(target), kTypes[side], pos);
}

HWND SplitPane::GetActiveClientView() const { return m_pFocusedPane ? m_pFocusedPane->GetSelectedView() : 0; }

Pane* SplitPane::PaneOfView(HWND view) const {
    auto it = m_ClientViews.find(view);
    return it == m_ClientViews.end() ? nullptr : it->second;
}

Pane* SplitPane::PaneFromWindow(HWND window) const {
    auto it = m_Panes.find(window);
    return it == m_Panes.end() ? nullptr : it->second.get();
}

CSplitterWindow* SplitPane::SplitterFromWindow(HWND window) const {
    auto it = m_Splitters.find(window);
    return it == m_Splitters.end() ? nullptr : it->second.get();
}

Pane* SplitPane::PaneFromPoint(int x, int y) const {
    for (const auto& [hwnd, pane] : m_Panes) {
        // The client rectangle is turned into screen coordinates, because x and y are a screen
        // point.
        CRect rc;
        pane->GetClientRect(&rc);
        pane->ClientToScreen(&rc);
        if (rc.PtInRect(CPoint(x, y))) return pane.get();
    }
    return nullptr;
}

// ---- splitting and moving ---------------------------------------------------------------------

CRect SplitPane::ReplaceInParent(HWND parent, HWND old, HWND child) {
    // When parent is the split pane itself there is no splitter and slot stays -1. The child then
    // takes the whole client area, and setting m_hWndRoot is left to the caller.
    CSplitterWindow* splitter = SplitterFromWindow(parent);
    const int slot = splitter ? splitter->FindSlot(old) : -1;
    if (slot < 0) {
        CRect rc;
        Platform::GetClientRect(parent, &rc);
        return rc;
    }
    // No layout is run here; the caller moves the child into the returned rectangle itself.
    splitter->SetSplitterPane(slot, child, false);
    return splitter->GetSplitterPaneRect(slot);
}

// Puts a new splitter where target was, with target in one slot and a new pane holding source's
// selected view in the other. Source may be target itself: the selected tab then leaves and the
// others stay.
void SplitPane::SplitOff(Pane* source, Pane* target, int type, int pos) {
    if (!source || !target || type < DockTop || type > DockBottom) return;
    // Target's size and parent are read now, because target becomes a child of the new splitter
    // further down.
    CRect targetRect;
    target->GetWindowRect(&targetRect);
    const HWND parent = target->GetParent();

    const bool vertical = type == DockRight || type == DockLeft;
    std::unique_ptr<CSplitterWindow> owned;
    if (vertical) owned = std::make_unique<SplitterT<1>>();
    else owned = std::make_unique<SplitterT<0>>();
    CSplitterWindow* splitter = owned.get();
    if (!splitter->Create(parent, CRect(-1, -1, -1, -1))) return;
    m_Splitters[splitter->m_hWnd] = std::move(owned);

    Pane* newPane = NewPane(splitter->m_hWnd);
    if (!newPane) return;
    // The map entry has to follow the view, or PaneOfView would still name the source.
    if (HWND view = source->MoveSelectedTo(newPane)) m_ClientViews[view] = newPane;

    target->SetParent(splitter->m_hWnd);
    CRect rc;
    if (parent == m_hWnd) {
        m_hWndRoot = splitter->m_hWnd;
        // Target was the root and filled the client area, so only its size counts. A target of 800
        // by 600 at screen point (100, 50) gives (0, 0, 800, 600).
        rc.SetRect(0, 0, targetRect.Width(), targetRect.Height());
    } else {
        // SetParent did not touch the outer splitter's slots, so target's old slot is still found
        // by its handle.
        rc = ReplaceInParent(parent, target->m_hWnd, splitter->m_hWnd);
    }
    // The splitter needs its size before the bar is set, since the middle is worked out from its
    // extent: a width of 800 with pos -1 puts the bar at (800 - 4) / 2 = 398.
    splitter->MoveWindow(&rc);
    splitter->SetSplitterPos(pos, false);
    // Slot 0 is the left or top half, so the new pane takes it when docking left or top.
    const bool newFirst = type == DockLeft || type == DockTop;
    splitter->SetSplitterPane(0, newFirst ? newPane->m_hWnd : target->m_hWnd, false);
    splitter->SetSplitterPane(1, newFirst ? target->m_hWnd : newPane->m_hWnd, false);
    splitter->ShowWindow(SW_SHOWNA);
    splitter->UpdateSplitterLayout();
    newPane->ShowWindow(SW_SHOWNA);
    target->ShowWindow(SW_SHOWNA);

    newPane->SetFocus();
    m_pFocusedPane = newPane;
    // The request is posted because a drop gets here from a call made by a pane, which may be
    // source itself and must not be destroyed while its own code is still running.
    RequestCollapseIfEmpty(source, false);
}

void SplitPane::MoveViewToPane(Pane* target, Pane* source) {
    if (!target || !source || target == source) return;
    if (HWND view = source->MoveSelectedTo(target)) m_ClientViews[view] = target;
    target->SetFocus();
    m_pFocusedPane = target;
    RequestCollapseIfEmpty(source, false);
}

// An empty pane directly under the split pane is the root and stays, so there is a pane left to
// attach views to. The message carries the window handle rather than the pointer, so a request
// that arrives late can be checked against m_Panes.
void SplitPane::RequestCollapseIfEmpty(Pane* pane, bool now) {
    if (!pane || pane->GetTabCount() > 0 || pane->GetParent() == m_hWnd) return;
    if (now) SendMessage(WM_DOCK_REMOVEPANE, 0, static_cast<LPARAM>(pane->m_hWnd));
    else PostMessage(WM_DOCK_REMOVEPANE, 0, static_cast<LPARAM>(pane->m_hWnd));
}

// Removes an empty pane together with its splitter and lets the sibling take the splitter's place.
// The conditions are tested again here because a posted request may arrive after the tree has
// changed.
void SplitPane::CollapsePane(HWND paneWindow) {
    auto it = m_Panes.find(paneWindow);
    if (it == m_Panes.end() || paneWindow == m_hWndRoot) return;  // gone already, or the root
    Pane* pane = it->second.get();
    if (pane->GetTabCount() > 0) return;  // a view arrived after the request
    const HWND splitterWindow = pane->GetParent();
    CSplitterWindow* splitter = SplitterFromWindow(splitterWindow);
    const int slot = splitter ? splitter->FindSlot(paneWindow) : -1;
    if (slot < 0) return;
    // 1 - slot is the other slot: 0 gives 1, and 1 gives 0.
    const HWND sibling = splitter->GetSplitterPane(1 - slot);
    const HWND grandParent = splitter->GetParent();

    // The sibling must leave the splitter before that window is destroyed, since destroying a
    // window destroys its children as well.
    Platform::SetParent(sibling, grandParent);
    CRect rc;
    if (grandParent == m_hWnd) {
        m_hWndRoot = sibling;
        GetClientRect(&rc);
    } else {
        rc = ReplaceInParent(grandParent, splitterWindow, sibling);
    }
    const bool wasFocused = m_pFocusedPane == pane;
    // Both objects leave their maps before their windows are destroyed, so a lookup made during
    // the destruction no longer finds them. They are freed only after their windows are gone.
    std::unique_ptr<CSplitterWindow> deadSplitter = std::move(m_Splitters[splitterWindow]);
    m_Splitters.erase(splitterWindow);
    std::unique_ptr<Pane> deadPane = std::move(it->second);
    m_Panes.erase(it);
    deadPane->GetTabControl().DestroyWindow();
    deadPane->DestroyWindow();
    deadSplitter->DestroyWindow();
    deadSplitter.reset();
    deadPane.reset();

    Platform::MoveWindow(sibling, rc.left, rc.top, rc.Width(), rc.Height());
    Platform::ShowWindow(sibling, SW_SHOWNA);
    // The focused pane was just freed, so the pointer has to move on: to a pane within the
    // sibling, or else to the first one in the map.
    if (wasFocused) {
        m_pFocusedPane = FindFirstPane(sibling);
        if (!m_pFocusedPane && !m_Panes.empty()) m_pFocusedPane = m_Panes.begin()->second.get();
    }
}

// A window that is a pane is its own answer. Otherwise panes that are direct children win over
// deeper ones, even when a nested splitter comes earlier in the child list; only then is the first
// nested splitter searched.
Pane* SplitPane::FindFirstPane(HWND window) const {
    if (Pane* pane = PaneFromWindow(window)) return pane;
    const std::vector<HWND> children = GetChildWindows(window);
    for (HWND child : children) {
        if (Pane* pane = PaneFromWindow(child)) return pane;
    }
    for (HWND child : children) {
        if (SplitterFromWindow(child)) return FindFirstPane(child);
    }
    return nullptr;
}

// ---- window messages ------------------------------------------------------------------------

LRESULT SplitPane::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    Pane* pane = NewPane(m_hWnd);
    // Returning -1 from WM_CREATE makes the creation of the window fail, so a split pane window
    // does not come up without its first pane.
    if (!pane) return -1;
    m_pFocusedPane = pane;
    m_hWndRoot = pane->m_hWnd;
    return 0;
}

LRESULT SplitPane::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // Only the root is resized; a root splitter passes the change on to its own panes in its
    // WM_SIZE handler.
    if (m_hWndRoot) {
        Platform::MoveWindow(m_hWndRoot, 0, 0, LOWORD(static_cast<std::uintptr_t>(lParam)),
                             HIWORD(static_cast<std::uintptr_t>(lParam)));
    }
    return 0;
}

LRESULT SplitPane::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
    // The preferred window gets the focus only while it is an attached view, so a handle left over
    // from a detached one is ignored.
    if (m_ClientViews.count(m_hWndPreferredFocus) && Platform::IsWindow(m_hWndPreferredFocus)) {
        Platform::SetFocus(m_hWndPreferredFocus);
    }
    return 0;
}

LRESULT SplitPane::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    // The views are asked in handle order, and the first nonzero answer ends the round and becomes
    // the result, so the views after it are not asked. The split pane does not destroy itself
    // here.
    for (const auto& entry : m_ClientViews) {
        if (LRESULT r = Platform::SendMessage(entry.first, WM_CLOSE, 0, 0)) return r;
    }
    return 0;
}

LRESULT SplitPane::OnRemovePane(UINT, WPARAM, LPARAM lParam, BOOL&) {
    CollapsePane(static_cast<HWND>(lParam));
    return 1;
}

// ---- the panes' listener -------------------------------------------------------------------------

void SplitPane::OnClientViewActivated(HWND sender, HWND view) {
    if (Pane* pane = PaneFromWindow(sender)) m_pFocusedPane = pane;
    // The owner gets the split pane as the sender, not the inner pane; the other forwarded events
    // do the same.
    if (m_pOwner) m_pOwner->OnClientViewActivated(m_hWnd, view);
}

void SplitPane::OnTabDoubleClicked(HWND, HWND view) {
    if (m_pOwner) m_pOwner->OnTabDoubleClicked(m_hWnd, view);
}

void SplitPane::OnTabButtonClicked(HWND, HWND view) {
    if (m_pOwner) m_pOwner->OnTabButtonClicked(m_hWnd, view);
}

// The owner is not told yet: the drag belongs to the split pane until OnDragMoved finds the
// pointer outside.
void SplitPane::OnDragBegun(HWND, HWND, int, int, UINT) {
    m_ghost.Erase();
    m_drag = std::make_unique<DockDragState>();
}

// Switches the drag between docking, with the ghost shown here, and outside, where the owner
// follows it. The owner gets OnDragBegun when the drag goes outside and OnDragAborted when it
// comes back, with moves only in between.
void SplitPane::OnDragMoved(HWND, HWND view, int x, int y, UINT keys) {
    if (!m_drag) m_drag = std::make_unique<DockDragState>();
    Pane* target = PaneFromPoint(x, y);
    m_drag->type = target ? target->DockHitTest(x, y) : DockNone;
    // Holding Ctrl makes the drag count as outside, even over a pane.
    const bool ctrl = (keys & MK_CONTROL) != 0;
    // The only tab of a pane dropped on its own pane goes nowhere: that counts as outside.
    const bool ownOnlyTab = target && target->FindView(view) >= 0 && target->GetTabCount() < 2;
    if (target && m_drag->type != DockNone && !ownOnlyTab && !ctrl) {
        // The ghost covers the half that the view would take. A content area of (0, 0, 400, 300)
        // with DockRight becomes (200, 0, 400, 300); DockAsTab keeps the whole area.
        CRect area = target->GetContentRect();
        switch (m_drag->type) {
        case DockTop: area.bottom /= 2; break;
        case DockRight: area.left = area.right / 2; break;
        case DockLeft: area.right /= 2; break;
        case DockBottom: area.top = area.bottom / 2; break;
        default: break;
        }
        if (m_drag->outside) {
            m_drag->outside = false;
            if (m_pOwner) m_pOwner->OnDragAborted(m_hWnd, view);
        }
        m_ghost.Move(target->m_hWnd, area);
        return;
    }
    if (!m_drag->outside) {
        m_ghost.Erase();
        m_drag->outside = true;
        if (m_pOwner) m_pOwner->OnDragBegun(m_hWnd, view, x, y, keys);
    }
    if (m_pOwner) m_pOwner->OnDragMoved(m_hWnd, view, x, y, keys);
}

void SplitPane::OnDropped(HWND, HWND view, int x, int y, UINT keys) {
    // The state is copied because EndDockDrag frees it before the drop is carried out.
    const DockDragState state = m_drag ? *m_drag : DockDragState{};
    EndDockDrag();
    if (state.outside) {
        if (m_pOwner) m_pOwner->OnDropped(m_hWnd, view, x, y, keys);
        return;
    }
    // This is a drop without any move before it, since a move that finds DockNone marks the drag
    // as outside.
    if (state.type == DockNone) return;
    Pane* target = PaneFromPoint(x, y);
    Pane* source = PaneOfView(view);
    if (!target || !source) return;
    // What moves is the source's selected tab: make sure it is the dragged one.
    if (source->GetSelectedView() != view) source->SelectTab(source->FindView(view));
    if (state.type == DockAsTab) {
        // A drop as a tab on its own pane changes nothing.
        if (target != source) MoveViewToPane(target, source);
    } else {
        SplitOff(source, target, state.type, -1);
    }
}

void SplitPane::OnDragAborted(HWND, HWND view) {
    // Read before EndDockDrag clears it. The owner hears of the abort only if it was told that the
    // drag had begun.
    const bool outside = m_drag && m_drag->outside;
    EndDockDrag();
    if (outside && m_pOwner) m_pOwner->OnDragAborted(m_hWnd, view);
}

void SplitPane::EndDockDrag() {
    m_ghost.Erase();
    m_drag.reset();
}

}  // namespace DockSplitTab
