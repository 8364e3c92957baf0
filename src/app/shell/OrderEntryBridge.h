// What the order entry asks of the shell, answered from the manager's panes, the split
// layout and the main frame: the focus tests, the selected orders of the two order
// lists, the group tabs, pane activation, the order panels and the parked-orders pane.
#pragma once

#include "orderentry/OrderEntryShellUi.h"

class CVxManager;

class COrderEntryBridge : public COrderEntryShellUi {
public:
    explicit COrderEntryBridge(CVxManager& manager) : m_Manager(manager) {}

    OrderEntry::OrderListArea GetSelectedOrders(Platform::HWND focus,
                                                std::vector<VxDataType::CVxStructOrder>& orders) const override;
    void StartOrderListEdit(OrderEntry::OrderListArea area, const std::string& caption) override;
    bool SelectCustomGroupTab(const std::string& name) override;
    void ActivatePane(const std::string& name) override;
    void FocusPaneByFastKey(int delta) override;
    bool ActivateQuoteTable() override;
    Platform::HWND MainFrameWindow() const override;
    Platform::HWND FocusedPaneWindow() const override;
    std::vector<OrderEntry::OrderPanelWindow> OrderPanels() const override;
    void ShowPane(Platform::HWND view) override;
    void SetCurrentOrderPanel(Platform::HWND panel) override;
    Platform::HWND GetCurrentOrderPanel() const override;
    void NoteFocusedWindow(Platform::HWND window) override;
    void AddParkedOrder(const VxDataType::CVxStructOrder& order) override;
    void OpenOptionsPage(const std::string& path) override;
    Platform::HWND QuoteTableWindow() const override;

private:
    CVxManager& m_Manager;
};
