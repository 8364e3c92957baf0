// The split layout: registration, rebuilding the docked arrangement from the settings,
// storing it back, showing and popping out panes, and focus cycling.
#include "app/layout/VxSplitLayout.h"

#include <algorithm>
#include <set>

#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "settings/Config.h"

using namespace Platform;
using DockSplitTab::Pane;
using DockSplitTab::SplitPane;

// Builds the docked windows from the layout tree in the settings and reads them back into such a
// tree. AddPane registers the views, Create makes an empty split pane, and ApplyLayout docks the
// visible views and splits them apart as the tree says; Create has to come before ApplyLayout and
// may be repeated for a rebuild. The views belong to their owners, so they are moved to the parent
// window before a split pane is destroyed. Listener calls from the tabs end in PopOutView, which
// hands a view to the popup frame, and m_hWndOrderPanel carries the preferred pane across
// rebuilds.
CVxSplitLayout::CVxSplitLayout(CMessageLoop* loop, CConfig& config) : m_pMessageLoop(loop), m_Config(config) {}

CVxSplitLayout::~CVxSplitLayout() {
    if (m_bIdleRegistered && m_pMessageLoop) m_pMessageLoop->RemoveIdleHandler(this);
    // The views belong to their owners: they leave the docking windows first.
    HWND keeper = m_pSplitPane ? m_pSplitPane->GetParent() : 0;
    if (m_pPopupFrame) m_pPopupFrame->TakeViewBack(keeper);
    if (Platform::IsWindow(keeper)) {
        for (const auto& [name, info] : m_Views) {
            if (!info.pWnd || !Platform::IsWindow(*info.pWnd)) continue;
            Platform::ShowWindow(*info.pWnd, SW_HIDE);
            Platform::SetParent(*info.pWnd, keeper);
        }
    }
    // Only now that the views sit in the parent window may the docking windows go: destroying a
    // window destroys its children too.
    m_pSplitPane.reset();
    m_pRetiredSplitPane.reset();
    m_pPopupFrame.reset();
}

void CVxSplitLayout::AddPane(const std::string& name, HWND* pWnd, const std::string& description, int flags) {
    ViewInfo info;
    // The pointer is kept and read at each use, so a pane may be registered before its window
    // exists. The variable it points to must live as long as this object.
    info.pWnd = pWnd;
    info.Name = name;
    info.Description = description;
    info.Flags = flags;
    m_Views.Set(info);
    m_PaneNames.push_back(name);
}

const CVxSplitLayout::ViewInfo* CVxSplitLayout::FindView(HWND view) const {
    // Views without a window yet hold a null handle, which a null argument would otherwise match.
    if (!view) return nullptr;
    for (const auto& [name, info] : m_Views) {
        if (info.pWnd && *info.pWnd == view) return &info;
    }
    return nullptr;
}

// ---- building --------------------------------------------------------------------------------

void CVxSplitLayout::Create(HWND hWndParent) {
    if (m_pMessageLoop && !m_bIdleRegistered) {
        m_pMessageLoop->AddIdleHandler(this);
        m_bIdleRegistered = true;
    }
    // The focus leaves a view before the views are hidden, so that it does not wander
    // into another pane on the way (a pane that gets it would claim the preference).
    const HWND focus = GetFocus();
    for (const auto& [name, info] : m_Views) {
        // The focus is usually on a control inside the view, so its children count as well.
        if (focus && info.pWnd && (*info.pWnd == focus || Platform::IsChild(*info.pWnd, focus))) {
            Platform::SetFocus(hWndParent);
            break;
        }
    }
    // The views outlive the split pane they sit in.
    for (const auto& [name, info] : m_Views) {
        if (!info.pWnd || !Platform::IsWindow(*info.pWnd)) continue;
        Platform::ShowWindow(*info.pWnd, SW_HIDE);
        Platform::SetParent(*info.pWnd, hWndParent);
    }
    // The split pane before last is freed here. The last one loses its window but stays allocated
    // until the next Create or the destructor, so that a call still running inside it, such as the
    // one that led to this rebuild, can return into a live object.
    m_pRetiredSplitPane.reset();
    if (m_pSplitPane) {
        m_pSplitPane->DestroyWindow();
        m_pRetiredSplitPane = std::move(m_pSplitPane);
    }
    m_pSplitPane = std::make_unique<SplitPane>(this);
    CRect rc;
    Platform::GetClientRect(hWndParent, &rc);
    m_pSplitPane->Create(hWndParent, rc);
    // The new split pane knows nothing of the old one's preference, so it is handed over again.
    m_pSplitPane->SetPreferredFocusWindow(m_hWndOrderPanel);
    // The popup frame is made once and survives rebuilds; a view it hosts is taken back in
    // ApplyLayout.
    if (!m_pPopupFrame) {
        m_pPopupFrame = std::make_unique<CVxSplitLayoutPopupFrame>(this);
        m_pPopupFrame->CreateFrame(m_Config.m_PopFrameTopMost, Platform::GetAncestor(hWndParent, GA_ROOT));
    }
}

void CVxSplitLayout::ApplyLayout() {
    if (!m_pSplitPane || !m_pSplitPane->IsWindow()) return;
    m_bApplying = true;
    // Docking moves the focus from pane to pane; the pane preferred before the rebuild
    // keeps the preference and gets the focus back afterwards.
    const HWND preferred = m_hWndOrderPanel;
    // Panes missing from the settings' tree are placed into this local one, which BuildNode then
    // follows.
    CSplitterLayoutInfo tree(m_Config.m_SplitterLayout);
    m_pSplitPane->GetClientRect(&m_rcClient);
    std::map<std::string, int> flags;
    for (const auto& [name, info] : m_Views) flags[name] = info.Flags;
    tree.ComputeSizes(flags, m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top);

    ViewMap views;
    for (const auto& [name, info] : m_Views) {
        // Only views with a live window get in. BuildNode looks handles up here, so a name left
        // out has no part in the arrangement.
        if (info.pWnd && Platform::IsWindow(*info.pWnd)) views[name] = *info.pWnd;
    }
    for (auto& [name, info] : m_Views) {
        auto setting = m_Config.m_PaneConfig.find(name);
        if (setting != m_Config.m_PaneConfig.end()) {
            // The user's title setting overrides the flag given to AddPane, in both directions.
            if (setting->second.HideTitle) info.Flags |= VIEW_HIDETITLE;
            else info.Flags &= ~VIEW_HIDETITLE;
        } else {
            // InsertView refuses a pane without a setting, so a newly registered one gets a
            // default entry before the loop over the settings below.
            VxDataType::CVxStructPaneConfig fresh;
            fresh.PaneName = name;
            m_Config.m_PaneConfig.Set(fresh);
        }
    }

    // A name the tree holds twice is docked once.
    std::vector<std::string> inTree;
    tree.CollectNames(views, inTree);
    std::vector<std::string> namesToDock;
    std::set<std::string> already;
    for (const std::string& name : inTree) {
        if (already.insert(name).second) namesToDock.push_back(name);
    }
    for (const auto& [name, setting] : m_Config.m_PaneConfig) {
        if (setting.IsVisible) {
            // The tree already has a place for this one; only a visible pane it does not know
            // needs placing.
            if (already.count(name)) continue;
            namesToDock.push_back(name);
            PlaceNewPane(name, tree);
        } else {
            auto view = views.find(name);
            if (view == views.end()) continue;
            Platform::ShowWindow(view->second, SW_HIDE);
            // Without its entry a hidden pane takes no part in BuildNode. Its name may still be in
            // namesToDock from the tree, where InsertView turns it away because it is not visible.
            views.erase(view);
        }
    }

    // Hidden while panes are docked and split, so that the steps in between do not show.
    m_pSplitPane->ShowWindow(SW_HIDE);
    // A popped-out view has to be back in the parent window before InsertView docks it again.
    if (m_pPopupFrame) m_pPopupFrame->TakeViewBack(m_pSplitPane->GetParent());
    // All views are docked first and BuildNode then splits them apart, since it looks up the panes
    // that hold them.
    for (const std::string& name : namesToDock) InsertView(name);
    BuildNode(tree, views);
    // Every bar again through the clamping setter, now that the panes are in place.
    for (bool vertical : {true, false}) {
        for (const auto& [hwnd, splitter] : m_pSplitPane->GetSplitters()) {
            if (splitter->IsVertical() == vertical) splitter->SetSplitterPos(splitter->GetSplitterPos(), true);
        }
    }
    m_pSplitPane->ShowWindow(SW_SHOWNOACTIVATE);
    m_bApplying = false;
    RestorePreferredFocus(preferred);
}

void CVxSplitLayout::RestorePreferredFocus(HWND preferred) {
    m_hWndFocusAfterRebuild = 0;
    // A view that is hidden or popped out now has no pane to focus, so nothing stays pending.
    if (!preferred || !m_pSplitPane->PaneOfView(preferred)) return;
    m_hWndFocusAfterRebuild = preferred;
    SetFocusedPane(preferred);
    FocusPreferredPane();
}

void CVxSplitLayout::FocusPreferredPane() {
    const HWND pane = m_hWndFocusAfterRebuild;
    // While the split pane is not visible the request stays pending, and a later call can still
    // carry it out.
    if (!pane || !m_pSplitPane || !m_pSplitPane->IsWindow() || !Platform::IsWindowVisible(*m_pSplitPane)) return;
    // Cleared before the focus check, so the request is used up even when another window keeps the
    // focus.
    m_hWndFocusAfterRebuild = 0;
    // Only a focus within the main frame (or none) moves: another window keeps it.
    const HWND frame = m_pSplitPane->GetParent();
    const HWND focus = GetFocus();
    if (focus && focus != frame && !Platform::IsChild(frame, focus)) return;
    // Showing the frame may have focused another pane meanwhile, which claimed the preference.
    SetFocusedPane(pane);
    Platform::SetFocus(*m_pSplitPane);  // the split pane hands it to its preferred view
}

void CVxSplitLayout::PlaceNewPane(const std::string& name, CSplitterLayoutInfo& tree) {
    auto it = m_Views.find(name);
    if (it == m_Views.end()) return;
    const ViewInfo& info = it->second;
    MINMAXINFO limits{};
    if (info.pWnd && Platform::IsWindow(*info.pWnd)) {
        // The view is asked for its smallest size. Without a window or an answer the zeros stay,
        // and the fallbacks below apply.
        Platform::SendMessage(*info.pWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    }
    const int minX = limits.ptMinTrackSize.x, minY = limits.ptMinTrackSize.y;
    const int edges = info.Flags & (VIEW_DOCKTOP | VIEW_DOCKBOTTOM | VIEW_DOCKLEFT | VIEW_DOCKRIGHT);
    if (edges == 0) {
        // A pane without an edge flag joins an existing leaf as a further tab. If no leaf is found
        // the tree stays as it is, but ApplyLayout has already listed the name, so the view is
        // docked all the same.
        if (CSplitterLayoutInfo* leaf = tree.FindBestLeaf(minX, minY).first) leaf->PaneNames.push_back(name);
        return;
    }
    auto* leaf = new CSplitterLayoutInfo;
    leaf->PaneNames.push_back(name);
    // The old tree becomes a child of the new root. It is cloned because tree itself is
    // overwritten at the end and cannot be its own child.
    CSplitterLayoutInfo* oldRoot = CSplitterLayoutInfo::Clone(&tree);
    const int width = m_rcClient.right - m_rcClient.left, height = m_rcClient.bottom - m_rcClient.top;
    CSplitterLayoutInfo root;
    // With several edge flags set the first match wins, in the order left, right, top, bottom.
    if (edges & VIEW_DOCKLEFT) {
        root.Type = CSplitterLayoutInfo::TypeLeftRight;
        root.pSplitter1 = leaf, root.pSplitter2 = oldRoot;
        // The new pane gets its minimum but no less than 30 pixels: minX 0 gives 30, minX 120
        // gives 120.
        root.SplitterPos = std::max(minX, 30);
    } else if (edges & VIEW_DOCKRIGHT) {
        root.Type = CSplitterLayoutInfo::TypeLeftRight;
        root.pSplitter1 = oldRoot, root.pSplitter2 = leaf;
        // The position counts from the left, so the new pane's width and the bar come off the
        // total. With width 1000 and minX 200 it is 800 less kBarWidth.
        root.SplitterPos = width - DockSplitTab::CSplitterWindow::kBarWidth - std::max(minX, 30);
    } else if (edges & VIEW_DOCKTOP) {
        root.Type = CSplitterLayoutInfo::TypeTopBottom;
        root.pSplitter1 = leaf, root.pSplitter2 = oldRoot;
        root.SplitterPos = std::max(minY, 30);
    } else {
        root.Type = CSplitterLayoutInfo::TypeTopBottom;
        root.pSplitter1 = oldRoot, root.pSplitter2 = leaf;
        root.SplitterPos = height - DockSplitTab::CSplitterWindow::kBarWidth - std::max(minY, 30);
    }
    tree = root;
}

bool CVxSplitLayout::InsertView(const std::string& name) {
    auto setting = m_Config.m_PaneConfig.find(name);
    auto it = m_Views.find(name);
    // ApplyLayout relies on this refusal: it passes names from the tree without checking that they
    // are visible or registered.
    if (setting == m_Config.m_PaneConfig.end() || it == m_Views.end() || !setting->second.IsVisible) return false;
    ViewInfo& info = it->second;
    if (!info.pWnd || !Platform::IsWindow(*info.pWnd) || !m_pSplitPane) return false;
    std::string caption = setting->second.Alias.empty() ? info.Name : setting->second.Alias;
    // Kept in the view's entry because PopOutView registers the hot key from there.
    info.FastKey = setting->second.FastKey;
    // A pane Orders whose key prints as F3 is labelled Orders(F3).
    if (info.FastKey.key != 0 && m_Config.m_ShowPaneFastKeyOnLabel) caption += "(" + info.FastKey.ToString() + ")";
    // The name goes along beside the caption, since StoreNode writes tab names into the tree and
    // the settings are looked up by them; an alias would not be found again.
    m_pSplitPane->AttachClientView(*info.pWnd, info.Name, caption, info.Description, info.Flags);
    return true;
}

void CVxSplitLayout::BuildNode(const CSplitterLayoutInfo& node, const ViewMap& views) {
    SplitPane& split = *m_pSplitPane;
    if (node.Type == CSplitterLayoutInfo::TypeLeaf) {
        // CurrentTab is stored data and may be negative or past the end. If it names a view that
        // is hidden now, the pane keeps the tab it has.
        if (node.CurrentTab >= 0 && node.CurrentTab < static_cast<int>(node.PaneNames.size())) {
            auto view = views.find(node.PaneNames[static_cast<size_t>(node.CurrentTab)]);
            if (view != views.end()) split.ActivateClientView(view->second);
        }
        return;
    }
    std::vector<std::string> first, second;
    if (node.pSplitter1) node.pSplitter1->CollectNames(views, first);
    if (node.pSplitter2) node.pSplitter2->CollectNames(views, second);
    // A bar is made only when both sides have a view to show. With one side empty, the other keeps
    // the whole pane and the recursion goes on inside it.
    if (!first.empty() && !second.empty()) {
        const HWND a = views.at(first.front()), b = views.at(second.front());
        if (node.Type == CSplitterLayoutInfo::TypeLeftRight || node.Type == CSplitterLayoutInfo::TypeTopBottom) {
            // At this point the views of both sides share one pane. With A and B first and C and D
            // second, C is split off from the pane of A at the stored position, and the loop below
            // moves D over to C.
            split.ActivateClientView(b);
            const int type = node.Type == CSplitterLayoutInfo::TypeLeftRight ? DockSplitTab::DockRight : DockSplitTab::DockBottom;
            split.SplitOff(split.PaneOfView(b), split.PaneOfView(a), type, node.SplitterPos);
        }
        for (size_t i = 1; i < second.size(); ++i) {
            const HWND n = views.at(second[i]);
            // MoveViewToPane is given two panes and no view, so n is made the active view of its
            // pane before the move.
            split.ActivateClientView(n);
            Pane* holderN = split.PaneOfView(n);
            Pane* holderB = split.PaneOfView(b);
            if (holderN && holderB && holderN != holderB) split.MoveViewToPane(holderB, holderN);
        }
    }
    // The children come last: each needs its own views together in one pane, which the moves above
    // have just arranged.
    if (node.pSplitter1) BuildNode(*node.pSplitter1, views);
    if (node.pSplitter2) BuildNode(*node.pSplitter2, views);
}

// ---- storing ---------------------------------------------------------------------------------

bool CVxSplitLayout::StoreLayout(CSplitterLayoutInfo& out) const {
    // While a view is popped out the docked windows lack it, so the layout kept by the popup frame
    // is stored instead.
    if (m_pPopupFrame && m_pPopupFrame->IsWindowVisible() && m_pPopupFrame->GetHostedView()) {
        out = m_pPopupFrame->GetSavedLayout();
        return true;
    }
    // Before the first build there is nothing to store: the settings keep their tree.
    const HWND root = m_pSplitPane ? m_pSplitPane->GetRootWindow() : 0;
    if (!m_pSplitPane || (!m_pSplitPane->PaneFromWindow(root) && !m_pSplitPane->SplitterFromWindow(root))) return false;
    return StoreNode(out, root);
}

bool CVxSplitLayout::StoreNode(CSplitterLayoutInfo& out, HWND hwnd) const {
    // Starts from an empty node, so nothing the caller had in it is mixed with the result.
    out = CSplitterLayoutInfo();
    if (!m_pSplitPane) return false;
    if (const Pane* pane = m_pSplitPane->PaneFromWindow(hwnd)) {
        for (int i = 0; i < pane->GetTabCount(); ++i) out.PaneNames.push_back(pane->GetTabControl().GetItem(i)->GetName());
        // The index fits the names just collected, which are in tab order; BuildNode uses the two
        // together.
        out.CurrentTab = pane->GetSelectedIndex();
        return true;
    }
    const DockSplitTab::CSplitterWindow* splitter = m_pSplitPane->SplitterFromWindow(hwnd);
    if (!splitter) return false;
    out.Type = splitter->IsVertical() ? CSplitterLayoutInfo::TypeLeftRight : CSplitterLayoutInfo::TypeTopBottom;
    out.SplitterPos = splitter->GetSplitterPos();
    out.pSplitter1 = new CSplitterLayoutInfo;
    // The results of the two calls are not checked: a side that is neither pane nor bar stays an
    // empty node.
    StoreNode(*out.pSplitter1, splitter->GetSplitterPane(0));
    out.pSplitter2 = new CSplitterLayoutInfo;
    StoreNode(*out.pSplitter2, splitter->GetSplitterPane(1));
    return true;
}

// ---- showing, popping out, focus ---------------------------------------------------------------

void CVxSplitLayout::ShowPane(HWND view, HWND neighbour) {
    if (!m_pSplitPane) return;
    SplitPane& split = *m_pSplitPane;
    if (Pane* holder = split.PaneOfView(view)) {
        // A docked view is only brought to the front; the neighbour matters for views that are not
        // docked yet.
        if (holder->GetSelectedView() != view) split.ActivateClientView(view);
        return;
    }
    if (!neighbour) return;
    const ViewInfo* info = FindView(view);
    if (!info) return;
    const std::string name = info->Name;
    split.ActivateClientView(neighbour);
    // The active view is read back after the call, and the rest of the method works with it
    // instead of the argument.
    const HWND n = split.GetActiveClientView();
    if (!InsertView(name)) return;
    MINMAXINFO limits{};
    Platform::SendMessage(view, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    int size = -1;
    if (limits.ptMinTrackSize.x != 0) {
        CRect rc;
        Platform::GetClientRect(n, &rc);
        // With a client width of 800 and a minimum of 200 the size is 600 less kBarWidth. A view
        // that names no minimum width leaves size at -1.
        size = rc.Width() - DockSplitTab::CSplitterWindow::kBarWidth - limits.ptMinTrackSize.x;  // the pane past the bar
    }
    split.DockClientViewBeside(view, n, 2, size);
    auto setting = m_Config.m_PaneConfig.find(name);
    if (Pane* holder = split.PaneOfView(view)) {
        DockSplitTab::TabControlItem* item = holder->GetTabControl().GetItem(holder->FindView(view));
        if (item && setting != m_Config.m_PaneConfig.end() && setting->second.HideTitle) {
            // InsertView passes the flags of the view's entry, which ApplyLayout brings in line
            // with the settings but this path does not, so the tab gets the title flag here.
            item->SetFlags(item->GetFlags() | VIEW_HIDETITLE);
        }
    }
    // Docking the new view may have changed the active one; the neighbour is put in front again.
    split.ActivateClientView(n);
}

void CVxSplitLayout::PopOutView(HWND view, int x, int y) {
    if (!m_pSplitPane || !m_pPopupFrame) return;
    Pane* holder = m_pSplitPane->PaneOfView(view);
    if (!holder) return;
    const DWORD popOut = DockSplitTab::CTCS_BUTTON | DockSplitTab::CTCS_POPOUTBUTTON;
    // Both style bits are needed: a strip without the pop-out button does not pop out by double
    // click or drag either.
    if ((holder->GetTabControl().GetStyle() & popOut) != popOut) return;
    // Posted, not sent, so the click or drag that led here returns before the popup frame acts.
    // Each coordinate is cut to 16 bits: -1 travels as 0xFFFF, and the receiver has to read it as
    // signed to get -1 back.
    m_pPopupFrame->PostMessage(WM_POPOUT_VIEW, static_cast<WPARAM>(view),
                               MAKELPARAM(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    if (const DockSplitTab::TabControlItem* item = holder->GetTabControl().GetItem(holder->FindView(view))) {
        m_pPopupFrame->SetWindowText("澜岳-" + item->GetText());
    }
    if (const ViewInfo* info = FindView(view)) m_pPopupFrame->RegisterPaneHotKey(info->FastKey);
}

void CVxSplitLayout::RefreshTabStrips() {
    static HWND lastFocus = 0;
    const HWND focus = GetFocus();
    // This runs at idle time too, so the strips are repainted only when the focus has moved since
    // the last call.
    if (focus == lastFocus) return;
    lastFocus = focus;
    if (!m_pSplitPane) return;
    for (const auto& [hwnd, pane] : m_pSplitPane->GetPanes()) pane->GetTabControl().Invalidate(TRUE);
}

void CVxSplitLayout::CollectViews(HWND hwnd, std::vector<HWND>& out) const {
    // Callers check m_pSplitPane first. Views come out in tab order, the first side of a bar
    // before the second, and CyclePaneFocus steps through them in that order.
    if (const Pane* pane = m_pSplitPane->PaneFromWindow(hwnd)) {
        for (int i = 0; i < pane->GetTabCount(); ++i) out.push_back(pane->GetView(i));
        return;
    }
    if (const DockSplitTab::CSplitterWindow* splitter = m_pSplitPane->SplitterFromWindow(hwnd)) {
        CollectViews(splitter->GetSplitterPane(0), out);
        CollectViews(splitter->GetSplitterPane(1), out);
    }
}

namespace {

// Whether a view has a control the trader can see that takes the keyboard (a list, a
// field, a button inside the view): a view without one (the status bar) is no stop for
// Ctrl+Tab, since no key would work there.
bool TakesKeys(HWND view) {
    RECT client{};
    GetClientRect(view, &client);
    for (HWND child : GetChildWindows(view)) {
        const DWORD style = GetWindowStyle(child);
        // The style bit tells whether the control itself is shown, whatever its parents are. A
        // view behind another tab therefore still counts, as CyclePaneFocus asks before it brings
        // the view to the front.
        if (!(style & WS_TABSTOP) || !(style & WS_VISIBLE) || !IsWindowEnabled(child)) continue;
        const RECT rc = WindowRectIn(child, view);
        // The control must overlap the view's client area; one that lies outside it or just
        // touches its edge does not count.
        if (rc.left < client.right && rc.right > client.left && rc.top < client.bottom && rc.bottom > client.top) return true;
    }
    return false;
}

}  // namespace

void CVxSplitLayout::CyclePaneFocus(int delta) {
    if (!m_pSplitPane) return;
    std::vector<HWND> views;
    CollectViews(m_pSplitPane->GetRootWindow(), views);
    const Pane* focused = m_pSplitPane->GetFocusedPane();
    const HWND current = focused ? focused->GetSelectedView() : 0;
    if (!current) return;
    auto it = std::find(views.begin(), views.end(), current);
    if (it == views.end()) return;
    const int count = static_cast<int>(views.size());
    const int index = static_cast<int>(it - views.begin());
    // Stops before coming round to the current view, so with no other suitable view the focus
    // stays where it is.
    for (int step = 1; step < count; ++step) {
        // The added count keeps the index from going negative: from index 0 of 4 with delta -1 the
        // remainder is -1, which becomes 3.
        const HWND next = views[static_cast<size_t>(((index + step * delta) % count + count) % count)];
        if (TakesKeys(next)) {
            FocusView(next);
            return;
        }
    }
}

bool CVxSplitLayout::FocusView(HWND view) {
    // Shown first: a hidden view has no control that could take the keyboard, and it
    // would stay on the view's own window, where no key works.
    if (!m_pSplitPane || !m_pSplitPane->ActivateClientView(view)) return false;
    Platform::SetFocus(view);
    return true;
}

void CVxSplitLayout::SetFocusedPane(HWND pane) {
    // Remembered even if the view is not docked now, so that the next Create passes it to the new
    // split pane.
    m_hWndOrderPanel = pane;
    if (m_pSplitPane && pane && m_pSplitPane->PaneOfView(pane)) m_pSplitPane->SetPreferredFocusWindow(pane);
}

// ---- listener ---------------------------------------------------------------------------------

void CVxSplitLayout::OnClientViewActivated(HWND, HWND) { RefreshTabStrips(); }

void CVxSplitLayout::OnTabDoubleClicked(HWND, HWND view) { PopOutView(view, -1, -1); }

void CVxSplitLayout::OnTabButtonClicked(HWND, HWND view) { PopOutView(view, -1, -1); }

// Arrives from inside the drag's mouse loop, with the release point in screen coordinates.
void CVxSplitLayout::OnDropped(HWND, HWND view, int x, int y, UINT) { PopOutView(view, x, y); }

// RunTabDrag asks this before it starts a drag. Double clicks and the tab button do not pass
// through it.
bool CVxSplitLayout::IsDockingLocked() { return m_Config.m_FixPane; }

BOOL CVxSplitLayout::OnIdle() {
    // Catches focus changes that come without a view being activated.
    RefreshTabStrips();
    return FALSE;
}
