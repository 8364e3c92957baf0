// The advanced lists' links to the process: the settings record with its column
// settings and default layouts, and the pane-focus handler of the application shell.
#include "listctrl/VxListCtrlAdv.h"

#include "listctrl/CoreColumnLink.h"
#include "settings/Config.h"

namespace VxListAdv {

namespace {

std::function<void(Platform::HWND)>& FocusHandler() {
    static std::function<void(Platform::HWND)> handler;
    return handler;
}

}  // namespace

void SetPaneFocusHandler(std::function<void(Platform::HWND pane)> handler) { FocusHandler() = std::move(handler); }

void NotifyPaneFocus(Platform::HWND pane) {
    if (FocusHandler()) FocusHandler()(pane);
}

std::vector<VxDataType::CVxListColumnDisplay>& SavedColumns(const std::string& listName) {
    return CConfig::GetInstance().m_ListCtrlColumns[listName];
}

void StoreColumns(const std::string& listName, const std::vector<VxDataType::CVxListColumnDisplay>& shown) {
    CConfig& config = CConfig::GetInstance();
    std::vector<VxDataType::CVxListColumnDisplay>& saved = config.m_ListCtrlColumns[listName];
    if (saved == shown) return;
    saved = shown;
    config.NoteChange();
}

VxDataType::CVxListColumnLayouts& DefaultLayouts(CConfigBase& config) { return config.m_DefaultListCtrlColumns; }

CConfigBase& ProcessConfig() { return CConfig::GetInstance(); }

void EnsureCoreColumnLink() {
    static const bool linked = (InstallCoreColumnLink(), true);
    (void)linked;
}

}  // namespace VxListAdv
