// What the order entry needs of the application shell: the windows the fast keys test
// the focus against, the selected rows of the two order lists, the custom-group tabs,
// pane activation, the three order panels, the split layout's current order panel, the
// parked-orders pane and the options dialog. The application manager implements it and
// installs it with SetShell; without one every question has a harmless answer (nothing
// focused, nothing found, nothing shown).
#pragma once

#include <string>
#include <vector>

#include "datatype/VxOrder.h"
#include "platform/MessageCore.h"

namespace OrderEntry {

// The focused window as the fast keys see it.
struct FocusedEdit {
    bool isEdit = false;             // an edit field
    bool inListCell = false;         // the in-place cell editor of a list ("Edit" under "ListCtrl")
    bool inInstrumentInput = false;  // the edit of an instrument input ("VxInstrumentIDCtrl")
    bool wholeTextSelected = false;  // its whole text is selected and not empty
    std::string text;                // its text
};

// One of the order panels, as the manager knows it.
struct OrderPanelWindow {
    Platform::HWND window = 0;
    Platform::HWND parent = 0;
    std::string agentName;
    bool visible = false;
};

// Which order list a selection came from.
enum class OrderListArea { None = 0, Working = 1, All = 2 };

class IOrderEntryShell {
public:
    virtual ~IOrderEntryShell() = default;

    // ---- Keys and focus.
    virtual bool IsCtrlDown() const { return false; }
    virtual bool IsAltDown() const { return false; }
    virtual FocusedEdit DescribeFocus(Platform::HWND) const { return FocusedEdit(); }
    // Inside the main frame window or inside the window of the split layout's focused pane.
    virtual bool IsInTradingWindows(Platform::HWND) const { return false; }
    virtual bool IsInQuoteTable(Platform::HWND) const { return false; }
    // The selected rows of the working-orders view when the focus is inside it, else of
    // the all-orders view when it is inside that one (ascending display order).
    virtual OrderListArea GetSelectedOrders(Platform::HWND, std::vector<VxDataType::CVxStructOrder>&) const {
        return OrderListArea::None;
    }
    // Starts the in-place editor of that list on the column of the given caption.
    virtual void StartOrderListEdit(OrderListArea, const std::string&) {}

    // ---- Tabs and panes.
    // Selects the custom-group tab of that name like a user's click; false when none.
    virtual bool SelectCustomGroupTab(const std::string&) { return false; }
    // Brings the named pane's tab to the front and gives the pane the keyboard (its window
    // when it is not docked).
    virtual void ActivatePane(const std::string&) {}
    // Focuses the next (+1) or previous (-1) pane of the split layout.
    virtual void FocusPaneByFastKey(int) {}
    // Brings the quote table's pane to the front and focuses it; false when not docked.
    virtual bool ActivateQuoteTable() { return false; }

    // ---- Order panels.
    virtual Platform::HWND MainFrameWindow() const { return 0; }
    virtual Platform::HWND FocusedPaneWindow() const { return 0; }
    virtual std::vector<OrderPanelWindow> OrderPanels() const { return {}; }
    // Docks the pane if needed and brings its tab to the front.
    virtual void ShowPane(Platform::HWND) {}
    virtual void SetCurrentOrderPanel(Platform::HWND) {}
    virtual Platform::HWND GetCurrentOrderPanel() const { return 0; }
    // The split layout's root pane records the window as its focused one when it holds it.
    virtual void NoteFocusedWindow(Platform::HWND) {}

    // ---- Others.
    // CViewOrderParked::AddOrder.
    virtual void AddParkedOrder(const VxDataType::CVxStructOrder&) {}
    // The agent name of the parked-orders pane ("预埋单").
    virtual std::string ParkedOrdersPaneName() const { return "预埋单"; }
    // Shows the options dialog on the page given by its "/" path.
    virtual void OpenOptionsPage(const std::string&) {}
    // Asks an order's question (OK and Cancel, a warning, Cancel as the default) over the
    // owner, or over the active window without one: true when the trader chose OK. Unasked,
    // the order does not go.
    virtual bool AskToGoOn(Platform::HWND, const std::string&, const std::string&) { return false; }
};

// Installs the shell (null: the harmless default). Not owned.
void SetShell(IOrderEntryShell* shell);
IOrderEntryShell& Shell();

}  // namespace OrderEntry
