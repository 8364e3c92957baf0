// What every option page does with the options dialog around it: asking it for another
// page, writing its tip line, and taking its place under the separator line.
#include "options/OptionPage.h"

#include "platform/ui/Window.h"

namespace Option {

using namespace Platform;

void GotoPage(HWND page, const std::string& path) {
    SendMessage(GetParent(page), WM_OPTION_GOTO_PAGE, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

void ShowTip(HWND page, const std::string& tip) {
    HWND parent = GetParent(page);
    if (parent) SetDlgItemText(parent, IDC_OPTION_TIP, tip);
}

void PlacePage(HWND page, HWND parent) {
    HWND line = GetDlgItem(parent, IDC_OPTION_LINE);
    if (!line) return;
    const RECT rc = WindowRectIn(line, parent);
    SetWindowPos(page, 0, rc.left + 10, 0, rc.right - rc.left + 20, rc.top - 4, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string PaneKeyText(const CConfig& config, const std::string& pane) {
    VxDataType::CVxStructPaneConfig found;
    const std::string key = config.m_PaneConfig.Find(pane, found) ? found.FastKey.ToString() : std::string();
    return key.find_first_not_of(' ') == std::string::npos ? "(未设置)" : key;  // no key reads as a blank
}

}  // namespace Option
