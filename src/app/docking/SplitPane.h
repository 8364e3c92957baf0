// The docking area: one window that arranges tab panes in a binary tree of splitters.
// The program's views live as tabs of the panes; the split pane attaches, activates,
// detaches and moves them, splits a pane to dock a view beside another, removes panes
// that lost their last view, and runs the docking part of a tab drag (joining a pane as
// a tab or splitting it, with a ghost frame over the drop area). What it cannot decide
// (a view dropped outside every pane, a double click, the pop-out button) goes to its
// owner through the listener interface. It stores nothing: the tree is the window
// hierarchy itself.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/docking/CallBackListener.h"
#include "app/docking/GhostFrame.h"
#include "app/docking/Pane.h"
#include "app/docking/Splitter.h"

namespace DockSplitTab {

// Asks the split pane to remove an emptied pane (lParam: the pane window).
constexpr Platform::UINT WM_DOCK_REMOVEPANE = Platform::WM_USER + 1;

class SplitPane : public Platform::CWindowImpl<SplitPane>, public CallBackListener {
public:
    DECLARE_WND_CLASS_EX("DockSplitTab::SplitPane",
                         ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW | ::Platform::CS_DBLCLKS,
                         ::Platform::COLOR_WINDOW)

    explicit SplitPane(CallBackListener* owner, bool tabsOnTop = true);
    ~SplitPane() override;

    // Creates the window as a child of parent; it starts with one empty pane.
    Platform::HWND Create(Platform::HWND parent, const Platform::RECT& rc);

    // The view becomes the last tab of the focused pane.
    void AttachClientView(Platform::HWND view, const std::string& name, const std::string& caption,
                          const std::string& tooltip, int flags);
    // Selects the view's tab and makes its pane the focused one; false for an unknown view.
    bool ActivateClientView(Platform::HWND view);
    // Removes the view's tab and hides it; the view is given to the split pane's parent,
    // so that removing an emptied pane never destroys it. An emptied pane other than the
    // root is removed before this returns.
    void DetachClientView(Platform::HWND view);
    // Splits the view off into a new pane beside target's pane (side 0 left, 1 top,
    // 2 right, 3 bottom), the bar at pos (-1: the middle).
    void DockClientViewBeside(Platform::HWND view, Platform::HWND target, int side, int pos);
    // The selected view of the focused pane, 0 when it has none.
    Platform::HWND GetActiveClientView() const;
    // Moves source's selected view into a new pane taking one half of target.
    void SplitOff(Pane* source, Pane* target, int type, int pos);
    // Moves source's selected view into target as its last tab.
    void MoveViewToPane(Pane* target, Pane* source);

    Pane* PaneOfView(Platform::HWND view) const;
    Pane* PaneFromWindow(Platform::HWND window) const;
    CSplitterWindow* SplitterFromWindow(Platform::HWND window) const;
    // The first pane (in handle order) whose client area holds the screen point.
    Pane* PaneFromPoint(int x, int y) const;
    Pane* GetFocusedPane() const { return m_pFocusedPane; }
    Platform::HWND GetRootWindow() const { return m_hWndRoot; }
    const std::map<Platform::HWND, std::unique_ptr<Pane>>& GetPanes() const { return m_Panes; }
    const std::map<Platform::HWND, std::unique_ptr<CSplitterWindow>>& GetSplitters() const { return m_Splitters; }
    void SetPreferredFocusWindow(Platform::HWND window) { m_hWndPreferredFocus = window; }
    Platform::HWND GetPreferredFocusWindow() const { return m_hWndPreferredFocus; }
    // The ghost frame of a docking drag in progress (for inspection).
    const CGhostFrame& GetGhostFrame() const { return m_ghost; }

    // The panes' listener.
    void OnClientViewActivated(Platform::HWND sender, Platform::HWND view) override;
    void OnTabDoubleClicked(Platform::HWND sender, Platform::HWND view) override;
    void OnTabButtonClicked(Platform::HWND sender, Platform::HWND view) override;
    void OnDragBegun(Platform::HWND sender, Platform::HWND view, int x, int y, Platform::UINT keys) override;
    void OnDragMoved(Platform::HWND sender, Platform::HWND view, int x, int y, Platform::UINT keys) override;
    void OnDropped(Platform::HWND sender, Platform::HWND view, int x, int y, Platform::UINT keys) override;
    void OnDragAborted(Platform::HWND sender, Platform::HWND view) override;
    bool IsActivationSuppressed() override { return m_pOwner && m_pOwner->IsActivationSuppressed(); }
    bool IsDockingLocked() override { return m_pOwner && m_pOwner->IsDockingLocked(); }

    BEGIN_MSG_MAP(SplitPane)
        MESSAGE_HANDLER(::Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(::Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(::Platform::WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(::Platform::WM_CLOSE, OnClose)
        MESSAGE_HANDLER(::Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_DOCK_REMOVEPANE, OnRemovePane)
    END_MSG_MAP()

private:
    struct DockDragState {
        bool outside = false;
        int type = DockNone;
    };

    Pane* NewPane(Platform::HWND parent);
    void CollapsePane(Platform::HWND paneWindow);
    Pane* FindFirstPane(Platform::HWND window) const;
    // Puts child into the place old held in parent (the split pane or a splitter).
    Platform::CRect ReplaceInParent(Platform::HWND parent, Platform::HWND old, Platform::HWND child);
    void RequestCollapseIfEmpty(Pane* pane, bool now);
    void EndDockDrag();

    Platform::LRESULT OnCreate(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSetFocus(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnClose(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnEraseBackground(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&) { return 1; }
    Platform::LRESULT OnRemovePane(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    std::map<Platform::HWND, std::unique_ptr<CSplitterWindow>> m_Splitters;
    std::map<Platform::HWND, std::unique_ptr<Pane>> m_Panes;
    std::map<Platform::HWND, Pane*> m_ClientViews;
    Pane* m_pFocusedPane = nullptr;
    Platform::HWND m_hWndRoot = 0;
    std::unique_ptr<DockDragState> m_drag;
    CGhostFrame m_ghost;
    CallBackListener* m_pOwner;
    bool m_bTabsOnTop;
    Platform::HWND m_hWndPreferredFocus = 0;
};

}  // namespace DockSplitTab
