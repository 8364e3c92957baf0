// Keyboard state, focus tests and the order's questions of the order entry's shell, through
// the UI layer.
#include "orderentry/OrderEntryShellUi.h"

#include "core/DataCenter.h"
#include "orderentry/DialogConfirm.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"

using namespace Platform;

namespace {

bool Inside(HWND container, HWND window) {
    return container && window && (container == window || IsChild(container, window));
}

}  // namespace

bool COrderEntryShellUi::IsCtrlDown() const { return GetKeyState(VK_CONTROL) < 0; }

bool COrderEntryShellUi::IsAltDown() const { return GetKeyState(VK_MENU) < 0; }

OrderEntry::FocusedEdit COrderEntryShellUi::DescribeFocus(HWND focus) const {
    OrderEntry::FocusedEdit edit;
    if (!focus || GetClassName(focus) != "Edit") return edit;
    edit.isEdit = true;
    const HWND parent = GetParent(focus);
    const std::string parentClass = parent ? GetClassName(parent) : std::string();
    // A cell editor of a list: the list's own edit, or the edit of an input in a cell.
    edit.inListCell = parentClass == "ListCtrl" || (parent && GetParent(parent) && GetClassName(GetParent(parent)) == "ListCtrl");
    edit.inInstrumentInput = parentClass == "VxInstrumentIDCtrl";
    edit.text = GetWindowText(focus);
    int start = 0, end = 0;
    CEdit(focus).GetSel(start, end);
    // Selections count characters.
    int length = 0;
    for (unsigned char byte : edit.text) length += (byte & 0xC0) != 0x80;
    edit.wholeTextSelected = length > 0 && start == 0 && end == length;
    return edit;
}

bool COrderEntryShellUi::IsInTradingWindows(HWND focus) const {
    return Inside(MainFrameWindow(), focus) || Inside(FocusedPaneWindow(), focus);
}

bool COrderEntryShellUi::IsInQuoteTable(HWND focus) const { return Inside(QuoteTableWindow(), focus); }

bool COrderEntryShellUi::AskToGoOn(HWND owner, const std::string& text, const std::string& title) {
    return MessageBox(owner ? owner : GetActiveWindow(), text, title, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK;
}

void InstallOrderEntryUi() {
    InstallOrderConfirmation();
    CVxDataCenter::SetAltKeyTest([] { return GetKeyState(VK_MENU) < 0; });
}
