// The order entry's questions to the shell.
#include "app/shell/OrderEntryBridge.h"

#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "views/ViewOrderAlive.h"
#include "views/ViewOrderAll.h"
#include "views/ViewOrderParked.h"
#include "views/ViewQuoteList.h"

using namespace Platform;
using OrderEntry::OrderListArea;

namespace {

// Answers the order entry's questions by reading the manager's pointers at the moment of each
// call; the bridge caches nothing, and a missing pane or layout is tested for before it is used.
// Focus tests go through Within, which accepts the window itself or any descendant and is false
// when either handle is null. The manager is held by reference and must outlive the bridge.
bool Within(HWND window, HWND focus) { return window && focus && (window == focus || IsChild(window, focus)); }

}  // namespace

// The area tells which list holds the focus, not whether rows are selected: a focused list without
// a selection still gives Working or All. The vector is cleared first, so None comes with no
// orders left from an earlier call.
OrderListArea COrderEntryBridge::GetSelectedOrders(HWND focus, std::vector<VxDataType::CVxStructOrder>& orders) const {
    orders.clear();
    if (m_Manager.m_pViewOrderAlive && Within(m_Manager.m_pViewOrderAlive->m_hWnd, focus)) {
        m_Manager.m_pViewOrderAlive->List().GetSelectedRows(orders);
        return OrderListArea::Working;
    }
    if (m_Manager.m_pViewOrderAll && Within(m_Manager.m_pViewOrderAll->m_hWnd, focus)) {
        m_Manager.m_pViewOrderAll->List().GetSelectedRows(orders);
        return OrderListArea::All;
    }
    return OrderListArea::None;
}

void COrderEntryBridge::StartOrderListEdit(OrderListArea area, const std::string& caption) {
    auto edit = [&caption](auto& list) {
        std::vector<int> selected;
        const int column = list.FindColumnByTitle(caption);
        // With several rows selected only the first is edited. The selection test comes first
        // because front() needs a non-empty vector, and a caption that matches no column gives a
        // negative index and starts nothing.
        if (list.GetSelectedIndexes(selected) && column >= 0) list.EditItem(selected.front(), column);
    };
    if (area == OrderListArea::Working && m_Manager.m_pViewOrderAlive) edit(m_Manager.m_pViewOrderAlive->List());
    if (area == OrderListArea::All && m_Manager.m_pViewOrderAll) edit(m_Manager.m_pViewOrderAll->List());
}

bool COrderEntryBridge::SelectCustomGroupTab(const std::string& name) {
    return m_Manager.m_pMainFrame && m_Manager.m_pMainFrame->SelectCustomGroup(name);
}

void COrderEntryBridge::ActivatePane(const std::string& name) {
    const HWND view = m_Manager.PaneWindow(name);
    if (!view) return;
    // The layout gets the first try, as it knows the docked panes; plain SetFocus is the fallback
    // when there is no layout or FocusView declines the window.
    if (!m_Manager.m_pSplitLayout || !m_Manager.m_pSplitLayout->FocusView(view)) SetFocus(view);
}

void COrderEntryBridge::FocusPaneByFastKey(int delta) {
    if (m_Manager.m_pSplitLayout) m_Manager.m_pSplitLayout->CyclePaneFocus(delta);
}

bool COrderEntryBridge::ActivateQuoteTable() {
    const HWND view = QuoteTableWindow();
    DockSplitTab::SplitPane* split = m_Manager.m_pSplitLayout ? m_Manager.m_pSplitLayout->GetSplitPane() : nullptr;
    // Leaves before the focus is touched when the table cannot be brought up, so on false the
    // keyboard stays where it was.
    if (!view || !split || !split->ActivateClientView(view)) return false;
    // The focus goes to the list inside the pane, not to the pane's own window.
    if (m_Manager.m_pViewQuoteList) SetFocus(m_Manager.m_pViewQuoteList->List().m_hWnd);
    return true;
}

HWND COrderEntryBridge::MainFrameWindow() const { return m_Manager.m_pMainFrame ? m_Manager.m_pMainFrame->m_hWnd : 0; }

HWND COrderEntryBridge::FocusedPaneWindow() const {
    DockSplitTab::SplitPane* split = m_Manager.m_pSplitLayout ? m_Manager.m_pSplitLayout->GetSplitPane() : nullptr;
    DockSplitTab::Pane* pane = split ? split->GetFocusedPane() : nullptr;
    return pane ? pane->m_hWnd : 0;
}

std::vector<OrderEntry::OrderPanelWindow> COrderEntryBridge::OrderPanels() const {
    std::vector<OrderEntry::OrderPanelWindow> panels;
    // These must match the display names CPaneCreators::CreateAll registers, character for
    // character, or the panel is skipped.
    for (const char* name : {"标准下单板", "横条下单板", "竖条下单板"}) {
        const HWND window = m_Manager.PaneWindow(name);
        if (!window) continue;
        // A hidden panel is still reported, with its visible flag false; only one without a window
        // is left out.
        panels.push_back({window, GetParent(window), name, IsWindowVisible(window) != FALSE});
    }
    return panels;
}

void COrderEntryBridge::ShowPane(HWND view) {
    if (m_Manager.m_pSplitLayout) m_Manager.m_pSplitLayout->ShowPane(view, 0);
}

void COrderEntryBridge::SetCurrentOrderPanel(HWND panel) {
    // The layout holds this value, so without a layout nothing is kept and GetCurrentOrderPanel
    // returns 0.
    if (m_Manager.m_pSplitLayout) m_Manager.m_pSplitLayout->m_hWndOrderPanel = panel;
}

HWND COrderEntryBridge::GetCurrentOrderPanel() const {
    return m_Manager.m_pSplitLayout ? m_Manager.m_pSplitLayout->m_hWndOrderPanel : 0;
}

void COrderEntryBridge::NoteFocusedWindow(HWND window) {
    DockSplitTab::SplitPane* split = m_Manager.m_pSplitLayout ? m_Manager.m_pSplitLayout->GetSplitPane() : nullptr;
    // Only a window that belongs to a pane of the split becomes the preferred one; focus in a
    // dialog, for example, leaves the earlier choice alone.
    if (split && split->PaneOfView(window)) split->SetPreferredFocusWindow(window);
}

void COrderEntryBridge::AddParkedOrder(const VxDataType::CVxStructOrder& order) {
    if (m_Manager.m_pViewOrderParked) m_Manager.m_pViewOrderParked->AddOrder(order);
}

void COrderEntryBridge::OpenOptionsPage(const std::string& path) { m_Manager.ShowOptionsPage(path); }

HWND COrderEntryBridge::QuoteTableWindow() const { return m_Manager.PaneWindow("报价表"); }
