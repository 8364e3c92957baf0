// A tab pane: one leaf of the docking tree, a window holding a tab strip and, below or
// above it, the view of the selected tab. It reacts to its strip's notifications,
// answers the dock hit test of the split pane, reorders tabs during a tab drag and
// hands the parts of a drag outside its strip to its listener (the split pane).
#pragma once

#include <memory>
#include <string>

#include "app/docking/CallBackListener.h"
#include "app/docking/TabControl.h"

namespace DockSplitTab {

// Dock types of a drop: where a dragged view goes in the pane under the pointer.
enum DockType : int { DockNone = 0, DockAsTab = 1, DockTop = 2, DockRight = 3, DockLeft = 4, DockBottom = 5 };

class Pane : public Platform::CWindowImpl<Pane>, public CallBackListener {
public:
    DECLARE_WND_CLASS_EX("DockSplitTab::Pane", ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW | ::Platform::CS_DBLCLKS,
                         ::Platform::COLOR_WINDOW)

    Pane(CallBackListener* listener, bool tabsOnTop);
    ~Pane() override;

    // The view becomes a child of the pane and its tab is inserted at index, selected.
    int InsertTab(Platform::HWND view, const std::string& name, int index, const std::string& caption,
                  const std::string& tooltip, int image, int flags);
    // Removes the view's tab, selecting a neighbour first; false when it has none here.
    bool RemoveTab(Platform::HWND view);
    void SelectTab(int index);
    bool SelectView(Platform::HWND view);
    // Moves the selected tab with its data into target as its last tab (selected
    // there); returns the view, 0 when there is none.
    Platform::HWND MoveSelectedTo(Pane* target);
    // Where a drop at a screen point goes: DockNone outside the pane.
    int DockHitTest(int x, int y) const;

    int GetTabCount() const { return m_tabs.GetItemCount(); }
    int GetSelectedIndex() const { return m_tabs.GetCurSel(); }
    Platform::HWND GetSelectedView() const;
    Platform::HWND GetView(int index) const;
    int FindView(Platform::HWND view) const { return m_tabs.FindView(view); }
    int GetStripHeight() const { return m_tabs.GetStripHeight(); }
    TabControl& GetTabControl() { return m_tabs; }
    const TabControl& GetTabControl() const { return m_tabs; }
    // The client rectangle less the strip while the pane has tabs.
    Platform::CRect GetContentRect() const;

    // The strip's drag loop reports here.
    void OnClientViewActivated(Platform::HWND sender, Platform::HWND view) override;
    void OnTabDoubleClicked(Platform::HWND sender, Platform::HWND view) override;
    void OnTabButtonClicked(Platform::HWND sender, Platform::HWND view) override;
    void OnDragBegun(Platform::HWND sender, Platform::HWND view, int x, int y, Platform::UINT keys) override;
    void OnDragMoved(Platform::HWND sender, Platform::HWND view, int x, int y, Platform::UINT keys) override;
    void OnDropped(Platform::HWND sender, Platform::HWND view, int x, int y, Platform::UINT keys) override;
    void OnDragAborted(Platform::HWND sender, Platform::HWND view) override;
    bool IsActivationSuppressed() override { return false; }
    bool IsDockingLocked() override;

    BEGIN_MSG_MAP(Pane)
        MESSAGE_HANDLER(::Platform::WM_CREATE, OnCreate)
        MESSAGE_HANDLER(::Platform::WM_SIZE, OnSize)
        MESSAGE_HANDLER(::Platform::WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(::Platform::WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(::Platform::WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(::Platform::WM_NOTIFY, OnNotify)
    END_MSG_MAP()

private:
    struct DragState {
        int dragged = -1;
        Platform::POINT last;
        bool outside = false;
        Platform::HCURSOR savedCursor = nullptr;
        Platform::HCURSOR reorderCursor = nullptr;
    };

    // Places the strip and the selected view after a size change or an insertion.
    void LayoutAll(int width, int height);
    // After a tab was removed or moved away.
    void LayoutAfterRemoval();
    void ShowSelectedView();
    void ReportActivation(Platform::HWND view);

    Platform::LRESULT OnCreate(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSize(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnSetFocus(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnEraseBackground(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnGetMinMaxInfo(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnNotify(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);

    TabControl m_tabs;
    CallBackListener* m_pListener;
    bool m_bTabsOnTop;
    std::unique_ptr<DragState> m_drag;
};

}  // namespace DockSplitTab
