// The list of a trading pane: a record list (Base = CVxListCtrl<T, ...>) whose columns
// come from the user's column settings of its list name ("ListCtrl" + pane caption,
// also its agent name) in the settings' m_ListCtrlColumns, matched by caption to the
// program-wide column table of its row type. It registers the table as the list's
// default layout when made, loads the columns when attached and on settings-applied
// notices with the list-columns flag, saves them on save-settings notices, when the
// settings tick finds them changed (VxListAdv::SaveChangedColumns) and when destroyed,
// keeps editing properties the owner pins per caption across reloads, and reports the
// pane that gets the focus.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "datatype/ConfigRecords.h"
#include "listctrl/columns/ListColumnTables.h"
#include "skin/SettingsChangeFlags.h"
#include "skin/list/ListTypes.h"

class CConfigBase;

namespace VxListAdv {

// Told the pane window whose list got the keyboard focus; the application shell
// installs it (its pane layout keeps the last focused pane).
void SetPaneFocusHandler(std::function<void(Platform::HWND pane)> handler);
void NotifyPaneFocus(Platform::HWND pane);
// The lists whose columns changed (a width, their order) since they were last saved, each
// with its save; the settings tick saves them, so an idle terminal reads no list.
void NoteColumnsChanged(const void* list, std::function<void()> save);
void ForgetColumnsChanged(const void* list);
void SaveChangedColumns();
// The saved columns of a list in the process's settings (an empty entry when absent).
std::vector<VxDataType::CVxListColumnDisplay>& SavedColumns(const std::string& listName);
// Puts a list's shown columns into the process's settings; a change of them is noted
// there as a change of the settings.
void StoreColumns(const std::string& listName, const std::vector<VxDataType::CVxListColumnDisplay>& shown);
// The default-layout map of a settings record.
VxDataType::CVxListColumnLayouts& DefaultLayouts(CConfigBase& config);
// The settings record of the process.
CConfigBase& ProcessConfig();
// Links the core-backed columns to the trading core once (the first advanced list does,
// so every pane's columns read the core without the program having to remember).
void EnsureCoreColumnLink();

}  // namespace VxListAdv

template <class T, class Base>
class CVxListCtrlAdv : public Base {
public:
    using Table = std::vector<VxDataType::CVxListColumnInfo<T>>;

    CVxListCtrlAdv(const std::string& listName, const Table* table) : Base(listName), m_pColumnTable(table) {
        VxListAdv::EnsureCoreColumnLink();
        RegisterDefaultColumns(listName, VxListAdv::ProcessConfig(), table);
        m_ListName = listName;
    }
    ~CVxListCtrlAdv() override {
        VxListAdv::ForgetColumnsChanged(this);
        SaveColumns();
    }

    // Replaces the list name's default layout in the settings record by every column of
    // the table, 8 pixels per GBK byte of the caption plus 20 wide.
    static void RegisterDefaultColumns(const std::string& listName, CConfigBase& config, const Table* table) {
        VxDataType::RegisterDefaultColumns(listName, VxListAdv::DefaultLayouts(config), table ? *table : Table());
    }

    // Takes over a list control of the pane's dialog, initialises it and loads the columns.
    bool AttachToControl(Platform::HWND window) {
        if (!this->SubclassWindow(window)) return false;
        if (!this->Initialize()) return false;
        LoadColumns();
        return true;
    }

    // Pins the editing properties of the column with this caption, now and after reloads.
    void SetColumnFormat(const std::string& caption, int format, int flags,
                         const std::list<std::string>& comboItems = std::list<std::string>()) {
        ListCtrl::CListColumn properties;
        properties.format = format;
        properties.flags = flags;
        properties.comboItems.assign(comboItems.begin(), comboItems.end());
        const int position = this->FindColumnByTitle(caption);
        if (position >= 0) this->SetColumnProperties(position, properties);
        m_ColumnOverrides[caption] = properties;
    }

    // Makes the column of this caption the one typed letters and digits search, while it
    // is shown (whatever its place), now and after reloads.
    void SetTypeAheadColumn(const std::string& caption) {
        m_TypeAheadCaption = caption;
        ApplyTypeAheadColumn();
    }

    // Rebuilds the columns from the saved settings: each saved caption that the table has,
    // in saved order, with its saved width and the table entry's accessor and alignment.
    void LoadColumns() {
        this->DeleteAllColumns();
        const std::vector<VxDataType::CVxListColumnDisplay>& saved = VxListAdv::SavedColumns(m_ListName);
        for (const VxDataType::CVxListColumnDisplay& display : saved) {
            const VxDataType::CVxListColumnInfo<T>* entry = FindEntry(display.Name);
            if (!entry) continue;  // a column that no longer exists
            ListCtrl::CListColumn column;
            column.title = display.Name;
            column.width = display.Width;
            column.flags = entry->Alignment;
            auto pinned = m_ColumnOverrides.find(display.Name);
            if (pinned != m_ColumnOverrides.end()) {
                column.format = pinned->second.format;
                column.flags = pinned->second.flags;
                column.comboItems = pinned->second.comboItems;
            }
            this->AddColumn(column, entry->Accessor);
        }
        m_bColumnsLoaded = true;
        ApplyTypeAheadColumn();
    }

    // Writes the shown columns (caption and width, in display order) to the settings.
    void SaveColumns() {
        if (!m_bColumnsLoaded) return;
        std::vector<VxDataType::CVxListColumnDisplay> shown;
        shown.reserve(static_cast<std::size_t>(this->GetColumnCount()));
        for (int p = 0; p < this->GetColumnCount(); ++p) {
            ListCtrl::CListColumn column;
            this->GetColumn(p, column);
            VxDataType::CVxListColumnDisplay display;
            display.Name = column.title;
            display.Width = this->GetColumnWidth(p);
            shown.push_back(display);
        }
        VxListAdv::StoreColumns(m_ListName, shown);
    }

    const std::string& GetListName() const { return m_ListName; }
    bool AreColumnsLoaded() const { return m_bColumnsLoaded; }

    void OnColumnsChanged() override {
        if (m_bColumnsLoaded) VxListAdv::NoteColumnsChanged(this, [this] { SaveColumns(); });
    }

    void OnFocus(Platform::HWND previous) override {
        VxListAdv::NotifyPaneFocus(this->GetParent());
        Base::OnFocus(previous);
    }

    Platform::LRESULT OnApplySettings(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&) override {
        const CSettingsChangeFlags* flags = reinterpret_cast<const CSettingsChangeFlags*>(wParam);
        if (flags && !flags->bListColumns) return 0;
        LoadColumns();
        if (!flags || flags->bReset) {
            // The columns keep the widths just loaded, even when the list font changed.
            this->LoadSkin(true);
            this->ClearFontChanged();
        }
        this->UpdateSkin(nullptr);
        return 0;
    }

    Platform::LRESULT OnSaveSettings(Platform::UINT, Platform::WPARAM wParam, Platform::LPARAM, BOOL&) override {
        const CSettingsChangeFlags* flags = reinterpret_cast<const CSettingsChangeFlags*>(wParam);
        if (!flags || flags->bListColumns) SaveColumns();
        return 0;
    }

protected:
    const VxDataType::CVxListColumnInfo<T>* FindEntry(const std::string& caption) const {
        if (!m_pColumnTable) return nullptr;
        for (const VxDataType::CVxListColumnInfo<T>& entry : *m_pColumnTable) {
            if (entry.Caption == caption) return &entry;
        }
        return nullptr;
    }

    void ApplyTypeAheadColumn() {
        if (m_TypeAheadCaption.empty()) return;
        const int position = this->FindColumnByTitle(m_TypeAheadCaption);
        Base::SetTypeAheadColumn(position >= 0 ? this->GetColumnIndex(position) : -1);
    }

    bool m_bColumnsLoaded = false;
    std::string m_ListName;
    std::string m_TypeAheadCaption;
    std::map<std::string, ListCtrl::CListColumn> m_ColumnOverrides;
    const Table* m_pColumnTable;
};
