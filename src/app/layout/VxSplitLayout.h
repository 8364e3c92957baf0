// The split layout: arranges the program's registered panes inside the main frame with
// the docking framework. It rebuilds the docked arrangement from the settings (the
// layout tree "m_SplitterLayout" and the per-pane settings "m_PaneConfig") whenever the
// main frame applies them, writes the live arrangement back when the main frame stores
// them, shows a hidden pane beside another, pops a pane out into the floating frame and
// cycles the keyboard focus through the docked panes. It is the docking framework's
// owner (its listener).
//
// Use by the application: AddPane for every pane before any window exists; after the
// main frame exists, Create(main frame) then ApplyLayout() on every settings apply that
// includes the layout; StoreLayout(config.m_SplitterLayout) when storing settings.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/docking/CallBackListener.h"
#include "datatype/MultiKey.h"
#include "datatype/VxList.h"
#include "platform/ui/Application.h"

class CConfig;
class CSplitterLayoutInfo;
class CVxSplitLayoutPopupFrame;
namespace DockSplitTab {
class SplitPane;
}

// Pane flag bits; the two low bits are also the tab strip's item flags.
enum : int {
    VIEW_POPOUT = 0x01,      // the strip shows the pop-out button while this pane is selected
    VIEW_HIDETITLE = 0x02,   // the strip is hidden while this pane is its pane's only tab
    VIEW_DOCKTOP = 0x04,     // a pane missing from the stored tree docks along the top edge
    VIEW_DOCKBOTTOM = 0x08,  // ... the bottom edge
    VIEW_DOCKLEFT = 0x10,    // ... the left edge
    VIEW_DOCKRIGHT = 0x20,   // ... the right edge
};

// Sent to the main frame to have all settings applied again (the layout rebuilt).
constexpr Platform::UINT WM_MAINFRAME_FIRST_SHOW = 0x9E8;

class CVxSplitLayout : public DockSplitTab::CallBackListener, public Platform::CIdleHandler {
public:
    // One registered pane.
    struct ViewInfo {
        Platform::HWND* pWnd = nullptr;  // the view object's window-handle member
        std::string Name;                // display name; key of m_Views, m_PaneConfig and the tree
        std::string Description;         // the tab's tooltip
        int Flags = 0;                   // VIEW_* bits
        VxDataType::CMultiKey FastKey;   // copied from the pane setting when docked
        std::string GetKey() const { return Name; }
    };
    using ViewList = VxDataType::CVxList<ViewInfo, std::string, &ViewInfo::GetKey>;

    // loop: the GUI thread's message loop (the idle handler is registered there), may be
    // null; config: the settings record the layout reads and writes.
    CVxSplitLayout(Platform::CMessageLoop* loop, CConfig& config);
    ~CVxSplitLayout() override;
    CVxSplitLayout(const CVxSplitLayout&) = delete;
    CVxSplitLayout& operator=(const CVxSplitLayout&) = delete;

    // Registers a pane (replacing one of the same name) before its window exists.
    void AddPane(const std::string& name, Platform::HWND* pWnd, const std::string& description, int flags);
    // Makes a new, empty split pane filling the parent (the main frame), and the popup
    // frame on the first call. Always followed by ApplyLayout.
    void Create(Platform::HWND hWndParent);
    // Docks the visible panes as the settings arrange them.
    void ApplyLayout();
    // The arrangement into out: the saved one while a pane is popped out, else the live
    // windows. False, with out untouched, before the first Create.
    bool StoreLayout(CSplitterLayoutInfo& out) const;
    // Brings a docked view's tab to the front, or docks an undocked registered view to
    // the right of neighbour's pane.
    void ShowPane(Platform::HWND view, Platform::HWND neighbour);
    // Pops a docked view out into the floating frame, at the screen point (x, y) or,
    // for (-1, -1), where it is; only while its strip offers the pop-out button.
    void PopOutView(Platform::HWND view, int x, int y);
    // Repaints every tab strip when the focus moved, so their colours follow it.
    void RefreshTabStrips();
    // Focuses the next (+1) or previous (-1) docked view in layout order (FocusView),
    // passing over views without a control that takes the keyboard.
    void CyclePaneFocus(int delta);
    // Brings a docked view's tab to the front and gives it the keyboard, which the view
    // hands to its first control that takes it (its list, an order panel's first field);
    // false when the view is not docked.
    bool FocusView(Platform::HWND view);
    // A pane got the keyboard focus: it keeps the focus by preference from now on, also
    // across rebuilds, and the split pane gives it the focus when activated.
    void SetFocusedPane(Platform::HWND pane);
    // After a rebuild: gives the focus back to the pane preferred before it, once the
    // split pane is shown and while the focus is within the main frame or nowhere (the
    // rebuild does it, or the main frame after showing itself again).
    void FocusPreferredPane();

    const ViewList& GetViews() const { return m_Views; }
    const std::vector<std::string>& GetPaneNames() const { return m_PaneNames; }
    DockSplitTab::SplitPane* GetSplitPane() const { return m_pSplitPane.get(); }
    CVxSplitLayoutPopupFrame* GetPopupFrame() const { return m_pPopupFrame.get(); }
    CConfig& GetConfig() const { return m_Config; }
    // The registered pane of a view window, null when none.
    const ViewInfo* FindView(Platform::HWND view) const;

    // The docking framework's listener.
    void OnClientViewActivated(Platform::HWND sender, Platform::HWND view) override;
    void OnTabDoubleClicked(Platform::HWND sender, Platform::HWND view) override;
    void OnTabButtonClicked(Platform::HWND sender, Platform::HWND view) override;
    void OnDropped(Platform::HWND sender, Platform::HWND view, int x, int y, Platform::UINT keys) override;
    bool IsActivationSuppressed() override { return m_bApplying; }
    bool IsDockingLocked() override;

    Platform::BOOL OnIdle() override;

    // The window that keeps the keyboard focus by preference (the order panel, or the
    // pane of the list that got the focus last); handed to every new split pane.
    Platform::HWND m_hWndOrderPanel = 0;

private:
    using ViewMap = std::map<std::string, Platform::HWND>;

    void PlaceNewPane(const std::string& name, CSplitterLayoutInfo& tree);
    bool InsertView(const std::string& name);
    void BuildNode(const CSplitterLayoutInfo& node, const ViewMap& views);
    bool StoreNode(CSplitterLayoutInfo& out, Platform::HWND hwnd) const;
    void CollectViews(Platform::HWND hwnd, std::vector<Platform::HWND>& out) const;
    // After a rebuild: the docked pane that kept the focus by preference keeps it.
    void RestorePreferredFocus(Platform::HWND preferred);

    bool m_bApplying = false;
    Platform::HWND m_hWndFocusAfterRebuild = 0;  // the pane to focus once the rebuilt layout shows
    Platform::RECT m_rcClient;
    std::unique_ptr<CVxSplitLayoutPopupFrame> m_pPopupFrame;
    Platform::CMessageLoop* m_pMessageLoop;
    bool m_bIdleRegistered = false;
    std::unique_ptr<DockSplitTab::SplitPane> m_pSplitPane;
    // The split pane replaced by the last Create: its windows are gone; the object
    // lives until the next rebuild, as one of its handlers may still be running (a key
    // pressed during a tab drag may rebuild the layout).
    std::unique_ptr<DockSplitTab::SplitPane> m_pRetiredSplitPane;
    ViewList m_Views;
    std::vector<std::string> m_PaneNames;
    CConfig& m_Config;
};
