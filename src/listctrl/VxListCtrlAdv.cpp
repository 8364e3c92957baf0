// The advanced lists' links to the process: the settings record with its column
// settings and default layouts, the lists whose columns changed since they were saved,
// and the pane-focus handler of the application shell.
#include "listctrl/VxListCtrlAdv.h"

#include <map>

#include "listctrl/CoreColumnLink.h"
#include "settings/Config.h"

namespace VxListAdv {

namespace {

std::function<void(Platform::HWND)>& FocusHandler() {
    static std::function<void(Platform::HWND)> handler;
    return handler;
}

std::map<const void*, std::function<void()>>& ChangedColumns() {
    static std::map<const void*, std::function<void()>> changed;
    return changed;
}

}  // namespace

void SetPaneFocusHandler(std::function<void(Platform::HWND pane)> handler) { FocusHandler() = std::move(handler); }

void NotifyPaneFocus(Platform::HWND pane) {
    if (FocusHandler()) FocusHandler()(pane);
}

void NoteColumnsChanged(const void* list, std::function<void()> save) { ChangedColumns()[list] = std::move(save); }

void ForgetColumnsChanged(const void* list) { ChangedColumns().erase(list); }

void SaveChangedColumns() {
    // Each taken out before its save runs.
    while (!ChangedColumns().empty()) {
        auto entry = ChangedColumns().extract(ChangedColumns().begin());
        entry.mapped()();
    }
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
