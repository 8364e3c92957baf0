// Named configuration snapshots: up to four groups of the settings (colour scheme,
// layout, custom instruments, order and others with the list columns) saved under a
// name as "<name>.vxcfg" in the user folder, listed in m_SavedConfigs, and loaded back
// from the menu or from any chosen file. Files are read and written through the user
// folder's door (atomically; a removal or copy that fails is made again). A snapshot that
// cannot be parsed is refused and nothing of the settings changes; a saved one is kept as
// "<file>.bad", a chosen one is left as it is and neither copied nor registered.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "skin/MsgMapNames.h"
#include "skin/SettingsChangeFlags.h"

class CConfig;
namespace Utility {
class TieList;
enum class UserFileRead;
}

namespace ConfigSnapshots {

// The groups in file order.
enum Group { GroupSkin = 0, GroupLayout = 1, GroupCustomInstruments = 2, GroupOrder = 3, kGroupCount = 4 };
using Groups = std::array<bool, kGroupCount>;

// Command ids of the saved-configuration submenu.
constexpr int kLoadFileCommand = 35401;
constexpr int kFirstSavedCommand = 35402;
constexpr int kLastSavedCommand = 35501;

// A name is refused when it holds a space, \ / : , * ? " ' < > or |.
bool IsValidName(const std::string& name);
// The snapshot file of a name in the user folder.
std::string FilePath(const CConfig& config, const std::string& name);
// The name a chosen file registers under: its file-name part without the last ".vxcfg".
std::string NameOfFile(const std::string& path);
// The ties of the chosen groups on the settings, in file order.
void DeclareGroups(CConfig& config, const Groups& groups, Utility::TieList& ties);
// Writes the chosen groups to the snapshot file of the name ("GB2312", root "root").
bool Save(CConfig& config, const std::string& name, const Groups& groups, std::string* error = nullptr);

enum class LoadResult {
    Loaded,      // the settings hold the file's groups
    Missing,     // no such file
    Broken,      // not a snapshot, nothing changed
    Unreadable,  // could not be read now, nothing changed
};
// Loads every group the file holds into the settings (the file is parsed whole first);
// layoutChanged tells whether the colour-scheme and layout groups differ from before.
// The file itself is never changed. When it is not loaded, `error` (when given) says why,
// naming the file and, for a fault in it, the line and column.
LoadResult Load(CConfig& config, const std::string& path, bool& layoutChanged, std::string* error = nullptr);

// Fills the submenu: one item per saved name (ids from kFirstSavedCommand, at most up to
// kLastSavedCommand), a separator when there is one, then "加载文件...".
void RebuildMenu(Platform::HMENU submenu, const std::set<std::string>& names);

// The commands of the menu "选项(&O)": saving the current settings and loading one.
class CSnapshotCommands {
public:
    explicit CSnapshotCommands(CConfig& config) : m_Config(config) {}

    // The application's settings broadcast (null flags: all groups) and the submenu's
    // refill.
    std::function<void(CSettingsChangeFlags*)> m_fnSaveSettings;
    std::function<void(CSettingsChangeFlags*)> m_fnApplySettings;
    std::function<void()> m_fnRebuildMenu;

    // "保存当前配置": stores the windows' state, runs the saving dialog; IDOK or IDCANCEL.
    int SaveConfiguration(Platform::HWND owner);
    // "加载文件...": a snapshot chosen in the open-file dialog, registered under its name.
    void LoadFromFile(Platform::HWND owner);
    // A saved name of the submenu: its file is read on the user folder's reader thread,
    // and loaded once what it held comes back.
    void LoadSaved(const std::string& name, Platform::HWND owner);

private:
    // Loads (or refuses, telling why) what reading the saved snapshot's file found.
    void LoadRead(const std::string& name, const std::string& path, Platform::HWND owner, Utility::UserFileRead read,
                  std::string bytes, const std::string& readError);
    // A saved snapshot not loaded: its name leaves the list unless its file could not be
    // read just now (`listed`), and the trader is told why.
    void NotLoaded(const std::string& name, Platform::HWND owner, const std::string& why, bool listed);
    // Tells the trader that a snapshot was not loaded, and why.
    static void TellNotLoaded(Platform::HWND owner, const std::string& why);
    // Tells the application that a snapshot's groups are in the settings.
    void Applied(bool layoutChanged);

    CConfig& m_Config;
    // Held while these commands live: a read that comes back later finds them gone.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

}  // namespace ConfigSnapshots

// The saving dialog (template 292): the groups to save, the name (typed or chosen), and
// "删除" for names to remove; removals take effect on OK.
class CDialogSaveConfig : public Platform::CDialogImpl<CDialogSaveConfig> {
public:
    enum { IDD = 292 };
    enum : int { IDC_NAME = 1283, IDC_LAYOUT = 1284, IDC_SKIN = 1285, IDC_CUSTOM = 1286, IDC_ORDER = 1287,
                 IDC_DELETE = 3502 };

    explicit CDialogSaveConfig(CConfig& config);

    BEGIN_MSG_MAP(CDialogSaveConfig)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        COMMAND_HANDLER(IDC_NAME, Platform::CBN_SELCHANGE, OnNameChanged)
        COMMAND_HANDLER(IDC_NAME, Platform::CBN_EDITCHANGE, OnNameChanged)
        COMMAND_ID_HANDLER(IDC_DELETE, OnDelete)
        COMMAND_ID_HANDLER(Platform::IDOK, OnOK)
        COMMAND_ID_HANDLER(Platform::IDCANCEL, OnCancel)
    END_MSG_MAP()

    const std::set<std::string>& GetWorkingCopy() const { return m_Names; }

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnNameChanged(Platform::WORD code, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnDelete(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnOK(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnCancel(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    void FillNames();
    std::string NameText() const;
    void Error(const std::string& text);

    CConfig& m_Config;
    std::set<std::string> m_Names;
};
