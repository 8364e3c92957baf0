// Named configuration snapshots: files, the saving dialog and the load commands.
#include "app/shell/ConfigSnapshots.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "log/Logger.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/UserFolder.h"
#include "skin/ProgramIcon.h"
#include "xmltie/TiXmlTie.h"
#include "xmltie/XmlDocument.h"

#include <tinyxml.h>

using namespace Platform;

namespace ConfigSnapshots {

namespace {

constexpr const char* kExtension = CConfig::kSavedConfigExtension;

void LogWarning(const std::string& text) { VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "GLOBAL", text); }

std::string SkinAndLayoutImage(const CConfig& config) {
    return config.GetImage(&CConfig::DeclareSkinTies) + config.GetImage(&CConfig::DeclareLayoutTies);
}

// Parses what reading a snapshot file found; nothing of the settings or of any file
// changes. `error` says why it is not loaded, naming the file.
LoadResult ParseSnapshot(const std::string& path, Utility::UserFileRead read, std::string bytes,
                         const std::string& readError, TiXmlDocument& doc, std::string& error) {
    if (read == Utility::UserFileRead::Missing) {
        error = path + ": 文件不存在";
        return LoadResult::Missing;
    }
    if (read != Utility::UserFileRead::Read) {
        error = readError;
        return LoadResult::Unreadable;
    }
    if (!Utility::ParseXmlBytes(std::move(bytes), doc, &error)) {
        error = path + ": " + error;
        return LoadResult::Broken;
    }
    return LoadResult::Loaded;
}

// Reads and parses a snapshot file on this thread.
LoadResult ReadSnapshot(const std::string& path, std::string& bytes, TiXmlDocument& doc, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": 文件不存在";
        return LoadResult::Missing;
    }
    // A file of the user folder is read through its door (a file chosen elsewhere too:
    // it is only read).
    std::string readError;
    const Utility::UserFileRead read = Utility::CUserFolder::Holding(path).Read(path, bytes, &readError);
    return ParseSnapshot(path, read, bytes, readError, doc, error);
}

// Loads every group the parsed snapshot holds into the settings.
void ApplySnapshot(CConfig& config, const TiXmlDocument& doc, bool& layoutChanged) {
    const std::string before = SkinAndLayoutImage(config);
    Utility::TieList ties;
    DeclareGroups(config, Groups{true, true, true, true}, ties);
    Utility::LoadTies(ties, doc.RootElement());
    layoutChanged = SkinAndLayoutImage(config) != before;
}

}  // namespace

bool IsValidName(const std::string& name) { return CConfig::IsSavedConfigName(name); }

std::string FilePath(const CConfig& config, const std::string& name) { return config.GetUserFilePath(name + kExtension); }

std::string NameOfFile(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    const auto at = name.rfind(kExtension);
    if (at != std::string::npos) name.erase(at, std::strlen(kExtension));
    return name;
}

void DeclareGroups(CConfig& config, const Groups& groups, Utility::TieList& ties) {
    if (groups[GroupSkin]) config.DeclareSkinTies(ties);
    if (groups[GroupLayout]) config.DeclareLayoutTies(ties);
    if (groups[GroupCustomInstruments]) config.DeclareCustomInstrumentTies(ties);
    if (groups[GroupOrder]) {
        config.DeclareOrderTies(ties);
        config.DeclareListColumnTies(ties);
    }
}

bool Save(CConfig& config, const std::string& name, const Groups& groups, std::string* error) {
    Utility::TieList ties;
    DeclareGroups(config, groups, ties);
    // The saving dialog stays open on a failure: the trader decides what to do.
    return config.Files().Write(FilePath(config, name), "配置 " + name, Utility::TiesFileBytes("GB2312", ties), error,
                                Utility::CUserFolder::Retry::No);
}

LoadResult Load(CConfig& config, const std::string& path, bool& layoutChanged, std::string* error) {
    layoutChanged = false;
    std::string bytes, why;
    TiXmlDocument doc;
    const LoadResult result = ReadSnapshot(path, bytes, doc, why);
    if (result == LoadResult::Loaded) ApplySnapshot(config, doc, layoutChanged);
    else if (result != LoadResult::Missing) LogWarning("配置文件无法加载: " + why);
    if (error) *error = result == LoadResult::Loaded ? std::string() : why;
    return result;
}

void RebuildMenu(HMENU submenu, const std::set<std::string>& names) {
    if (!submenu) return;
    while (GetMenuItemCount(submenu) > 0) DeleteMenu(submenu, 0, MF_BYPOSITION);
    int id = kFirstSavedCommand;
    for (const std::string& name : names) {
        if (id > kLastSavedCommand) break;
        AppendMenu(submenu, MF_STRING, static_cast<UINT_PTR>(id++), name);
    }
    if (!names.empty()) AppendMenu(submenu, MF_SEPARATOR, 0);
    AppendMenu(submenu, MF_STRING, static_cast<UINT_PTR>(kLoadFileCommand), "加载文件...");
}

int CSnapshotCommands::SaveConfiguration(HWND owner) {
    if (m_fnSaveSettings) m_fnSaveSettings(nullptr);
    CDialogSaveConfig dialog(m_Config);
    const int result = static_cast<int>(dialog.DoModal(owner));
    if (result == IDOK && m_fnRebuildMenu) m_fnRebuildMenu();
    return result;
}

void CSnapshotCommands::Applied(bool layoutChanged) {
    CSettingsChangeFlags flags;
    flags.bSkin = true;
    flags.bLayout = layoutChanged;
    flags.bListColumns = true;
    flags.bCustomInstruments = true;
    if (m_fnApplySettings) m_fnApplySettings(&flags);
}

void CSnapshotCommands::TellNotLoaded(HWND owner, const std::string& why) {
    MessageBox(owner, "加载配置失败:\n" + why, "错误", MB_ICONERROR);
}

void CSnapshotCommands::LoadFromFile(HWND owner) {
    if (m_fnSaveSettings) m_fnSaveSettings(nullptr);
    CFileDialog dialog(TRUE, kExtension, std::string(), OFN_HIDEREADONLY, "澜岳配置文件(*.vxcfg)|*.vxcfg;", owner);
    if (dialog.DoModal(owner) != IDOK) return;
    const std::string source = dialog.GetPathName();
    // The chosen file is read and parsed first: one that is no snapshot is neither copied
    // nor registered, overwrites nothing and is left as it is (it is the user's own file).
    std::string bytes, error;
    TiXmlDocument doc;
    if (ReadSnapshot(source, bytes, doc, error) != LoadResult::Loaded) {
        LogWarning("配置文件无法加载: " + error);
        TellNotLoaded(owner, error);
        return;
    }
    const std::string name = NameOfFile(source);
    // A name that the saving dialog would refuse is loaded but not registered.
    if (IsValidName(name)) {
        const std::string destination = FilePath(m_Config, name);
        const bool known = m_Config.m_SavedConfigs.count(name) != 0;
        std::error_code ec;
        const bool same = std::filesystem::equivalent(source, destination, ec);
        bool copy = !known;
        if (known && !same) {
            copy = MessageBox(owner, "配置文件已存在，是否覆盖?", "注意", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
        }
        if (copy && !same) m_Config.Files().Write(destination, "配置 " + name, bytes);
        if (!known) {
            m_Config.m_SavedConfigs.insert(name);
            m_Config.NoteChange();
            if (m_fnRebuildMenu) m_fnRebuildMenu();
        }
    } else {
        LogWarning("配置文件名称非法, 未登记: " + source);
    }
    bool layoutChanged = false;
    ApplySnapshot(m_Config, doc, layoutChanged);
    Applied(layoutChanged);
}

void CSnapshotCommands::LoadSaved(const std::string& name, HWND owner) {
    if (m_fnSaveSettings) m_fnSaveSettings(nullptr);
    // Read on the door's reader thread, so that a disk that holds the file's open keeps
    // the trading screen going; loaded here once what it held comes back (these commands
    // may be gone by then: the program ended meanwhile).
    const std::string path = FilePath(m_Config, name);
    m_Config.Files().ReadAside(path, [this, alive = std::weak_ptr<bool>(m_Alive), name, path, owner](
                                         Utility::UserFileRead read, std::string bytes, std::string readError) {
        if (alive.lock()) LoadRead(name, path, owner, read, std::move(bytes), readError);
    });
}

void CSnapshotCommands::LoadRead(const std::string& name, const std::string& path, HWND owner,
                                 Utility::UserFileRead read, std::string bytes, const std::string& readError) {
    std::string why;
    TiXmlDocument doc;
    const LoadResult result = ParseSnapshot(path, read, std::move(bytes), readError, doc, why);
    if (result == LoadResult::Loaded) {
        bool layoutChanged = false;
        ApplySnapshot(m_Config, doc, layoutChanged);
        Applied(layoutChanged);
        return;
    }
    if (result != LoadResult::Missing) LogWarning("配置文件无法加载: " + why);
    // A saved snapshot that is no snapshot is kept aside as .bad, so nothing of it is
    // lost, and its name leaves the list, as does a name whose file is gone; a file that
    // could not be read just now stays listed. The file is set aside on the door's reader
    // thread (a rename that a frozen disk holds), and told once that is done.
    if (result != LoadResult::Broken) {
        NotLoaded(name, owner, why, result != LoadResult::Missing);
        return;
    }
    Utility::CUserFolder& files = m_Config.Files();
    files.RunAside([this, &files, alive = std::weak_ptr<bool>(m_Alive), name, path, owner, why] {
        std::string keepError;
        const std::string bad = files.SetAside(path, &keepError);
        return std::function<void()>([this, alive, name, path, owner, why, bad, keepError] {
            if (!alive.lock()) return;
            const std::string kept = bad.empty() ? "也不能改名保留 (" + keepError + ")" : "已改名保留为 " + bad;
            LogWarning("配置文件格式错误: " + path + ", " + kept);
            NotLoaded(name, owner, why + "\n该文件" + kept + "。", false);
        });
    });
}

void CSnapshotCommands::NotLoaded(const std::string& name, HWND owner, const std::string& why, bool listed) {
    if (!listed) {
        m_Config.m_SavedConfigs.erase(name);
        m_Config.NoteChange();
        if (m_fnRebuildMenu) m_fnRebuildMenu();
    }
    TellNotLoaded(owner, why);
}

}  // namespace ConfigSnapshots

CDialogSaveConfig::CDialogSaveConfig(CConfig& config) : m_Config(config), m_Names(config.m_SavedConfigs) {}

LRESULT CDialogSaveConfig::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Skin::SetProgramIcon(m_hWnd);
    CheckDlgButton(IDC_LAYOUT, BST_CHECKED);
    CheckDlgButton(IDC_SKIN, BST_CHECKED);
    CheckDlgButton(IDC_ORDER, BST_CHECKED);
    CheckDlgButton(IDC_CUSTOM, BST_UNCHECKED);
    FillNames();
    Platform::EnableWindow(GetDlgItem(IDC_DELETE), FALSE);
    CenterWindow(GetParent());
    return TRUE;
}

void CDialogSaveConfig::FillNames() {
    CComboBox combo(GetDlgItem(IDC_NAME));
    combo.ResetContent();
    for (const std::string& name : m_Names) combo.AddString(name);
    SetDlgItemText(IDC_NAME, std::string());
}

std::string CDialogSaveConfig::NameText() const { return ::Platform::GetDlgItemText(m_hWnd, IDC_NAME); }

void CDialogSaveConfig::Error(const std::string& text) { MessageBox(m_hWnd, text, "错误", MB_ICONERROR); }

LRESULT CDialogSaveConfig::OnNameChanged(WORD code, WORD, HWND, BOOL&) {
    CComboBox combo(GetDlgItem(IDC_NAME));
    std::string text;
    if (code == CBN_SELCHANGE) {
        const int sel = combo.GetCurSel();
        if (sel >= 0) text = combo.GetLBText(sel);
    } else {
        text = NameText();
    }
    Platform::EnableWindow(GetDlgItem(IDC_DELETE), m_Names.count(text) ? TRUE : FALSE);
    return 0;
}

LRESULT CDialogSaveConfig::OnDelete(WORD, WORD, HWND, BOOL&) {
    m_Names.erase(NameText());
    FillNames();
    Platform::EnableWindow(GetDlgItem(IDC_DELETE), FALSE);
    return 0;
}

LRESULT CDialogSaveConfig::OnOK(WORD, WORD, HWND, BOOL&) {
    bool deleted = false;
    for (const std::string& name : m_Config.m_SavedConfigs) {
        if (m_Names.count(name)) continue;
        m_Config.Files().Remove(ConfigSnapshots::FilePath(m_Config, name), "配置 " + name);
        deleted = true;
    }
    m_Config.m_SavedConfigs = m_Names;
    m_Config.NoteChange();
    const std::string name = NameText();
    if (!name.empty() && !ConfigSnapshots::IsValidName(name)) {
        Error("保存的配置名称非法");
        return 0;
    }
    if (name.empty()) {
        if (deleted) EndDialog(IDOK);
        else Error("请输入保存的名称");
        return 0;
    }
    using namespace ConfigSnapshots;
    Groups groups{};
    groups[GroupSkin] = IsDlgButtonChecked(IDC_SKIN) == BST_CHECKED;
    groups[GroupLayout] = IsDlgButtonChecked(IDC_LAYOUT) == BST_CHECKED;
    groups[GroupCustomInstruments] = IsDlgButtonChecked(IDC_CUSTOM) == BST_CHECKED;
    groups[GroupOrder] = IsDlgButtonChecked(IDC_ORDER) == BST_CHECKED;
    if (!groups[0] && !groups[1] && !groups[2] && !groups[3]) {
        Error("请输至少选择保存一项");
        return 0;
    }
    std::string error;
    if (!Save(m_Config, name, groups, &error)) {
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "GLOBAL", "保存配置失败: " + error);
        Error("保存配置失败:\n" + error);
        return 0;
    }
    m_Config.m_SavedConfigs.insert(name);
    m_Names.insert(name);
    EndDialog(IDOK);
    return 0;
}

LRESULT CDialogSaveConfig::OnCancel(WORD, WORD, HWND, BOOL&) {
    EndDialog(IDCANCEL);
    return 0;
}
