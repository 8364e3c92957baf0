// The server-configuration dialog: proxy settings, brokers, groups and address rows, the
// connection test's start and results, and OK with its question before brokers.xml is
// written.
#include "login/DialogServerConfig.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "log/Logger.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/UserFolder.h"
#include "skin/ProgramIcon.h"

using namespace Platform;

namespace {

const char kEmptyBrokerKey[] = "()";

// What OK asks before it saves the list: a list that could not be used is named, with
// what saving does to it, and so is a list that would offer no server.
std::string SaveQuestion(const ServerListSource& source, bool ownUnreadable, bool listsAServer) {
    std::string why, after;
    if (ownUnreadable) {
        why = "服务器配置文件无法读取:\n" + source.error + "\n\n";
        after = "保存时该文件改名保留为 brokers.xml.bad（已有同名文件时加编号），再写入这里的服务器配置。\n";
    } else if (source.noServer) {
        why = "服务器配置文件中没有服务器:\n" + source.unusable + "\n\n";
        if (listsAServer) after = "保存后登录时列出这里的服务器。\n";
    } else if (!source.unusable.empty()) {
        why = "随程序提供的服务器配置无法读取:\n" + source.error + "\n\n";
        if (listsAServer) after = "保存后登录时只列出这里的服务器，不再读取随程序提供的服务器配置。\n";
    } else {
        why = "服务器配置已发生改动，";
    }
    if (!listsAServer) after += "这里没有列出任何服务器：保存后，登录时改为列出随程序提供的服务器。\n";
    return why + after + "是否保存？";
}

// What saving the trader's list came to.
struct ListSave {
    bool landed = false;
    std::string aside;          // the unreadable list's name now, kept before the write
    std::string error;          // why keeping it, or the write, failed
    bool putBack = true;        // the list kept for a write that failed has its name again
    std::string restoreError;   // why not
};

// Saves the list (made on the user folder's reader thread): the trader's unreadable one
// is kept under a name of its own first (keepOwn), never written over, and gets its name
// back when nothing took its place.
ListSave SaveList(const std::string& path, const BrokerFile& file, bool keepOwn) {
    Utility::CUserFolder& files = Utility::CUserFolder::Holding(path);
    ListSave save;
    if (keepOwn) {
        save.aside = files.SetAside(path, &save.error);
        if (save.aside.empty()) return save;
    }
    save.landed = WriteBrokerFile(path, file, &save.error);
    if (!save.landed && !save.aside.empty()) save.putBack = files.PutBack(save.aside, path, &save.restoreError);
    return save;
}

// The exact entry (letter case counts, unlike the box's own search); -1 when none.
int FindEntry(const CComboBox& box, const std::string& text) {
    for (int i = 0; i < box.GetCount(); ++i)
        if (box.GetLBText(i) == text) return i;
    return -1;
}

bool SetAddressCell(FrontServer& row, const std::string& text) {
    SetAddressText(row, text);
    row.typed = true;
    return true;
}

// The last text the port cell refused, told once the edit is done (the list asks the
// cell rule while its editor closes, no time for a box).
std::optional<std::string>& RefusedPort() {
    static std::optional<std::string> text;
    return text;
}

bool SetPortCell(FrontServer& row, const std::string& text) {
    // A port that is none is refused and the row keeps its own, never made 0 and dropped.
    if (!IsPortText(text)) {
        RefusedPort() = text;
        return false;
    }
    SetPortText(row, text);
    row.typed = true;
    return true;
}

using FrontCell = std::pair<std::string (FrontServer::*)() const, bool (*)(FrontServer&, const std::string&)>;

void AddFrontColumns(CDialogServerConfig::FrontList& list, const std::string& addressCaption, int portFlags) {
    list.AddColumn(addressCaption, FrontCell(&FrontServer::GetAddress, &SetAddressCell), 244, ListCtrl::ITEM_FORMAT_EDIT,
                   ListCtrl::ITEM_FLAGS_DELAY_EDIT);
    list.AddColumn("端口", FrontCell(&FrontServer::GetPortText, &SetPortCell), 54, ListCtrl::ITEM_FORMAT_EDIT,
                   ListCtrl::ITEM_FLAGS_DELAY_EDIT | portFlags);
    list.AddColumn("网络状况", &FrontServer::status, 68);
}

// The stored address texts of the rows that have both an address and a port.
std::vector<std::string> AddressTexts(const CDialogServerConfig::FrontList& list) {
    std::vector<std::string> texts;
    for (int d = 0; d < list.GetCount(); ++d) {
        const FrontServer& row = *list.GetRowAt(d);
        if (row.port != 0 && !row.address.empty()) texts.push_back(GetAddressText(row));
    }
    return texts;
}

}  // namespace

CDialogServerConfig::CDialogServerConfig()
    : CSkinDialog("CDialogServerConfig"),
      m_GroupList("ServerGroupListCtrl"),
      m_TradingList("TradingServerListCtrl"),
      m_MarketDataList("MarketDataServerListCtrl") {}

CDialogServerConfig::~CDialogServerConfig() {
    // The dialog's window, and the list windows in it, go while the lists still exist.
    if (IsWindow()) DestroyWindow();
}

LRESULT CDialogServerConfig::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Skin::SetProgramIcon(m_hWnd);
    CenterWindow(GetParent());
    LoadProxySettings();
    SetUpLists();

    CComboBox box(GetDlgItem(IDC_BROKER));
    // The list the login box offers: the shipped one in place of the trader's own while
    // that cannot be read; empty when none can. The trader's own that does not parse is
    // set aside as brokers.xml.bad on the user folder's reader thread, in order with what
    // OK gives it there, since the rename may wait for the disk. Nothing is told of it here:
    // the login box's next reading finds what came of it.
    const auto setAsideThere = [](const std::string& path, ServerListSource&) {
        Utility::CUserFolder::Holding(path).RunAside([path] {
            Utility::CUserFolder::Holding(path).SetAside(path);
            return std::function<void()>();
        });
    };
    if (ReadServerList([this](const std::string& path, std::string* error) { return ReadServerListFile(path, m_File, error); },
                       setAsideThere)
            .path.empty())
        return TRUE;
    box.ResetContent();
    for (const auto& entry : m_File.brokers) box.AddString(entry.first);
    if (!m_File.brokers.empty()) {
        m_CurrentBrokerKey = m_File.brokers.begin()->first;
        box.SetCurSel(FindEntry(box, m_CurrentBrokerKey));
        ShowBroker(m_File.brokers.begin()->second);
    }
    return TRUE;
}

// ---- proxy ---------------------------------------------------------------------------------

void CDialogServerConfig::LoadProxySettings() {
    CConfig& config = CConfig::GetInstance();
    if (config.m_ProxyUseProxy < 0 || config.m_ProxyUseProxy > 2) config.m_ProxyUseProxy = 0;
    CheckDlgButton(IDC_USE_PROXY, static_cast<UINT>(config.m_ProxyUseProxy));
    SetDlgItemText(IDC_PROXY_HOST, config.m_ProxyIP);
    SetDlgItemText(IDC_PROXY_PORT, config.m_ProxyPort);
    SetDlgItemText(IDC_PROXY_USER, config.m_ProxyUsername);
    SetDlgItemText(IDC_PROXY_PASSWORD, config.m_ProxyPassword);
    CComboBox types(GetDlgItem(IDC_PROXY_TYPE));
    for (const char* type : {"socks4", "socks5", "http"}) types.AddString(type);
    types.SetCurSel(FindEntry(types, config.m_ProxyProtocol));
    EnableProxyControls();
}

void CDialogServerConfig::SaveProxySettings() {
    CConfig& config = CConfig::GetInstance();
    config.m_ProxyUseProxy = static_cast<int>(IsDlgButtonChecked(IDC_USE_PROXY));
    config.m_ProxyIP = GetDlgItemText(IDC_PROXY_HOST);
    config.m_ProxyPort = GetDlgItemText(IDC_PROXY_PORT);
    config.m_ProxyUsername = GetDlgItemText(IDC_PROXY_USER);
    config.m_ProxyPassword = GetDlgItemText(IDC_PROXY_PASSWORD);
    CComboBox types(GetDlgItem(IDC_PROXY_TYPE));
    const int selected = types.GetCurSel();
    config.m_ProxyProtocol = selected >= 0 ? types.GetLBText(selected) : std::string();
    config.NoteChange();
}

bool CDialogServerConfig::ProxySettingsComplete() {
    if (IsDlgButtonChecked(IDC_USE_PROXY) != BST_CHECKED) return true;
    CComboBox types(GetDlgItem(IDC_PROXY_TYPE));
    const std::string port = GetDlgItemText(IDC_PROXY_PORT);
    char* end = nullptr;
    const long number = std::strtol(port.c_str(), &end, 10);
    const bool portOk = !port.empty() && *end == 0 && number >= 1 && number <= 65535;
    if (types.GetCurSel() >= 0 && !GetDlgItemText(IDC_PROXY_HOST).empty() && portOk) return true;
    MessageBox(m_hWnd, "使用代理时请选择代理类型, 并填写代理地址和端口(1-65535)", "错误", MB_OK | MB_ICONERROR);
    return false;
}

void CDialogServerConfig::EnableProxyControls() {
    const bool on = IsDlgButtonChecked(IDC_USE_PROXY) == BST_CHECKED;
    for (int id : {IDC_PROXY_TYPE, IDC_PROXY_HOST, IDC_PROXY_PORT, IDC_PROXY_USER, IDC_PROXY_PASSWORD})
        Platform::EnableWindow(GetDlgItem(id), on);
}

LRESULT CDialogServerConfig::OnUseProxy(WORD, WORD, HWND, BOOL&) {
    EnableProxyControls();
    return 0;
}

// ---- lists ---------------------------------------------------------------------------------

void CDialogServerConfig::SetUpLists() {
    if (m_GroupList.SubclassWindow(GetDlgItem(IDC_GROUPS)) && m_GroupList.Initialize())
        m_GroupList.AddColumn("服务器组", &ServerConfig::Name, 88, ListCtrl::ITEM_FORMAT_EDIT, ListCtrl::ITEM_FLAGS_DELAY_EDIT);
    if (m_TradingList.SubclassWindow(GetDlgItem(IDC_TRADING)) && m_TradingList.Initialize())
        AddFrontColumns(m_TradingList, "交易服务器地址", ListCtrl::ITEM_FLAGS_EDIT_NUMBER);
    if (m_MarketDataList.SubclassWindow(GetDlgItem(IDC_MARKET_DATA)) && m_MarketDataList.Initialize())
        AddFrontColumns(m_MarketDataList, "行情服务器地址", 0);
}

CDialogServerConfig::FrontList* CDialogServerConfig::ListOf(int listId) {
    if (listId == IDC_TRADING) return &m_TradingList;
    if (listId == IDC_MARKET_DATA) return &m_MarketDataList;
    return nullptr;
}

void CDialogServerConfig::ShowBroker(const BrokerConfig& broker) {
    SetDlgItemText(IDC_BROKER_CODE, broker.BrokerID);
    SetDlgItemText(IDC_BROKER_NAME, broker.BrokerName);
    m_GroupList.DeleteAllItems();
    for (const ServerConfig& group : broker.Servers) m_GroupList.UpdateItem(group);
    if (m_GroupList.GetCount() > 0) {
        m_nSelectedGroup = 0;
        ShowGroup(ServerConfig(*m_GroupList.GetRowAt(0)));
    } else {
        m_nSelectedGroup = -1;
        ShowNoGroup();
    }
}

void CDialogServerConfig::ShowGroup(const ServerConfig& group) {
    ShowNoGroup();
    for (const std::string& address : group.Trading) m_TradingList.UpdateItem(MakeFrontServer(address));
    for (const std::string& address : group.MarketData) m_MarketDataList.UpdateItem(MakeFrontServer(address));
}

void CDialogServerConfig::ShowNoGroup() {
    ++m_nGroupGeneration;
    m_TradingList.DeleteAllItems();
    m_MarketDataList.DeleteAllItems();
}

void CDialogServerConfig::ApplySelectedGroup() {
    if (m_nSelectedGroup < 0 || m_nSelectedGroup >= m_GroupList.GetCount()) return;
    ServerConfig group = *m_GroupList.GetRowAt(m_nSelectedGroup);
    group.MarketData = AddressTexts(m_MarketDataList);
    group.Trading = AddressTexts(m_TradingList);
    if (!group.Name.empty()) {
        m_GroupList.UpdateItem(group);
    } else {
        m_GroupList.DeleteItem(std::string());  // a group left without a name goes
    }
}

LRESULT CDialogServerConfig::OnGroupSelected(int, NMHDR* header, BOOL&) {
    const int index = reinterpret_cast<const ListCtrl::CListNotify*>(header)->item;
    if (index < 0 || index >= m_GroupList.GetCount() || index == m_nSelectedGroup) return 0;
    // Applying may remove the group being left and move the rows below it: the chosen
    // group is found again by its name.
    const std::string chosen = m_GroupList.GetRowAt(index)->Name;
    ApplySelectedGroup();
    m_nSelectedGroup = m_GroupList.GetItems().Find(chosen);
    if (m_nSelectedGroup >= 0) {
        ShowGroup(ServerConfig(*m_GroupList.GetRowAt(m_nSelectedGroup)));
    } else {
        ShowNoGroup();
    }
    return 0;
}

LRESULT CDialogServerConfig::OnAddGroup(WORD, WORD, HWND, BOOL&) {
    m_GroupList.SetFocus();
    const int row = m_GroupList.UpdateItem(ServerConfig());
    m_GroupList.SelectItem(row, -1, 0);
    // The name typed next goes into the new group at once.
    m_GroupList.EditItem(row, 0);
    return 0;
}

LRESULT CDialogServerConfig::OnDeleteGroups(WORD, WORD, HWND, BOOL&) {
    // The group shown keeps its address edits unless it is among the deleted; then no
    // group is shown, so no group's addresses can land in another.
    ApplySelectedGroup();
    m_GroupList.DeleteSelectedItems();
    m_nSelectedGroup = -1;
    ShowNoGroup();
    return 0;
}

void CDialogServerConfig::AddAddress(FrontList& list) {
    if (m_nSelectedGroup < 0 || m_nSelectedGroup >= m_GroupList.GetCount()) {
        MessageBox(m_hWnd, "请先选择服务器组！", "错误", MB_OK | MB_ICONERROR);
        return;
    }
    list.SetFocus();
    const int row = list.UpdateItem(FrontServer());
    list.SelectItem(row, -1, 0);
}

LRESULT CDialogServerConfig::OnAddressCommand(WORD, WORD id, HWND, BOOL&) {
    FrontList& list = id == IDC_ADD_TRADING || id == IDC_DELETE_TRADING || id == IDC_TEST_TRADING ? m_TradingList
                                                                                                   : m_MarketDataList;
    if (id == IDC_ADD_TRADING || id == IDC_ADD_MARKET_DATA) {
        AddAddress(list);
    } else if (id == IDC_DELETE_TRADING || id == IDC_DELETE_MARKET_DATA) {
        list.DeleteSelectedItems();
    } else {
        OnTestServers(list);
    }
    return 0;
}

// ---- connection test -----------------------------------------------------------------------

void CDialogServerConfig::OnTestServers(FrontList& list) {
    const int listId = &list == &m_TradingList ? IDC_TRADING : IDC_MARKET_DATA;
    const int count = list.GetCount();
    for (int d = 0; d < count; ++d) {
        auto copy = std::make_shared<FrontServer>();
        copy->list = listId;
        copy->window = m_hWnd;
        copy->generation = m_nGroupGeneration;
        SetAddressText(*copy, GetAddressText(*list.GetRowAt(d)));
        copy->status = FrontServer::kTesting;
        const FrontServer shown = *copy;
        // A row whose test still runs keeps it (one test at a time per row).
        if (StartServerConnectTest(std::move(copy))) list.UpdateItem(shown);
    }
}

LRESULT CDialogServerConfig::OnTestResult(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const std::shared_ptr<FrontServer> copy = CurrentTestResult(lParam);
    if (!copy) {
        handled = FALSE;
        return 0;
    }
    // Rows of another showing of a group, or rows deleted or re-keyed meanwhile, get nothing.
    FrontList* list = ListOf(copy->list);
    if (copy->generation != m_nGroupGeneration || !list || list->GetItems().Find(copy->GetKey()) < 0) return 0;
    list->UpdateItem(*copy);
    return 0;
}

// ---- brokers -------------------------------------------------------------------------------

bool CDialogServerConfig::ApplyCurrentBroker() {
    auto stored = m_File.brokers.find(m_CurrentBrokerKey);
    if (stored == m_File.brokers.end()) return true;
    BrokerConfig broker = stored->second;
    const std::string oldKey = m_CurrentBrokerKey;
    broker.BrokerID = GetDlgItemText(IDC_BROKER_CODE);
    broker.BrokerName = GetDlgItemText(IDC_BROKER_NAME);
    const std::string newKey = broker.GetKey();
    if (newKey != oldKey && m_File.brokers.count(newKey)) {
        MessageBox(m_hWnd, "该经纪公司已经存在", "", MB_OK);
        return false;
    }
    ApplySelectedGroup();

    CComboBox box(GetDlgItem(IDC_BROKER));
    const int selected = box.GetCurSel();
    const int entry = FindEntry(box, oldKey);
    if (entry >= 0) {
        box.DeleteString(entry);
        box.InsertString(entry, newKey);
        box.SetCurSel(selected);
    }
    m_File.brokers.erase(oldKey);
    broker.Servers.clear();
    for (int d = 0; d < m_GroupList.GetCount(); ++d) broker.Servers.push_back(*m_GroupList.GetRowAt(d));
    m_File.brokers.Set(broker);
    m_CurrentBrokerKey = newKey;
    return true;
}

LRESULT CDialogServerConfig::OnBrokerSelChange(WORD, WORD, HWND, BOOL&) {
    CComboBox box(GetDlgItem(IDC_BROKER));
    const int chosen = box.GetCurSel();
    if (!ApplyCurrentBroker()) {
        // The typed code and name stay, on the broker they belong to.
        box.SetCurSel(FindEntry(box, m_CurrentBrokerKey));
        return 0;
    }
    if (chosen < 0) return 0;
    m_CurrentBrokerKey = box.GetLBText(chosen);
    auto broker = m_File.brokers.find(m_CurrentBrokerKey);
    if (broker != m_File.brokers.end()) ShowBroker(broker->second);
    return 0;
}

LRESULT CDialogServerConfig::OnAddBroker(WORD, WORD, HWND, BOOL&) {
    // The broker shown keeps its edits, as when switching to another.
    if (!ApplyCurrentBroker()) return 0;
    CComboBox box(GetDlgItem(IDC_BROKER));
    if (!m_File.brokers.count(kEmptyBrokerKey)) {
        m_File.brokers.Set(BrokerConfig());
        box.InsertString(-1, kEmptyBrokerKey);
    }
    m_CurrentBrokerKey = kEmptyBrokerKey;
    box.SetCurSel(FindEntry(box, kEmptyBrokerKey));
    ShowBroker(m_File.brokers.At(kEmptyBrokerKey));
    return 0;
}

LRESULT CDialogServerConfig::OnDeleteBroker(WORD, WORD, HWND, BOOL&) {
    CComboBox box(GetDlgItem(IDC_BROKER));
    const int selected = box.GetCurSel();
    if (selected < 0) return 0;
    if (MessageBox(m_hWnd, "删除经纪公司服务器配置，可能会导致无法登录，是否继续？", "警告",
                   MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
        return 0;
    }
    m_File.brokers.erase(box.GetLBText(selected));
    box.DeleteString(selected);
    const int count = box.GetCount();
    if (count == 0) {
        box.SetCurSel(-1);
        m_CurrentBrokerKey.clear();
        ShowBroker(BrokerConfig());
        return 0;
    }
    box.SetCurSel(selected % count);
    m_CurrentBrokerKey = box.GetLBText(selected % count);
    ShowBroker(m_File.brokers.At(m_CurrentBrokerKey));
    return 0;
}

// ---- OK and Cancel -------------------------------------------------------------------------

void CDialogServerConfig::Aside(std::function<std::function<void()>()> work) {
    Utility::CUserFolder::Holding(GetUserBrokerFilePath())
        .RunAside([work = std::move(work), alive = std::weak_ptr<bool>(m_Alive)]() -> std::function<void()> {
            std::function<void()> done = work();
            return [done = std::move(done), alive] {
                if (alive.lock()) done();
            };
        });
}

void CDialogServerConfig::WriteBrokers(const BrokerFile& file, bool keepOwn) {
    const std::string path = GetUserBrokerFilePath();
    Aside([this, path, file, keepOwn] {
        auto save = std::make_shared<ListSave>(SaveList(path, file, keepOwn));
        return std::function<void()>([this, path, keepOwn, save] {
            // What the trader typed stays in the dialog after a failure, to save again or cancel.
            const std::string kept = "\n\n对话框中的修改仍然保留：问题解决后可以再点“确定”保存，或点“取消”放弃。";
            if (keepOwn && save->aside.empty()) {
                VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM", "保存服务器配置失败: " + save->error);
                m_bSaving = false;
                MessageBox(m_hWnd,
                           "保存失败！\n无法改名保留原文件: " + save->error + "\n磁盘上的服务器配置文件没有改变: " + path + kept,
                           "错误", MB_OK | MB_ICONERROR);
                return;
            }
            if (keepOwn)
                VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM",
                                           "无法读取的服务器配置文件已改名保留为 " + save->aside);
            if (save->landed) {
                EndAfterReading();
                return;
            }
            // Nothing took the list's place: the trader's own file got its name back, so
            // that the next start finds it where it was (and says again that it cannot be
            // read).
            std::string own = "\n磁盘上的服务器配置文件没有改变: " + path;
            if (!save->aside.empty() && !save->putBack) {
                own = "\n原来的服务器配置文件现在是 " + save->aside + " (" + save->restoreError + ")";
                VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM",
                                           "服务器配置文件未能改回原名: " + save->restoreError);
            }
            m_bSaving = false;
            MessageBox(m_hWnd, "保存失败！\n" + save->error + own + kept, "错误", MB_OK | MB_ICONERROR);
        });
    });
}

void CDialogServerConfig::EndAfterReading() {
    Aside([this] {
        auto list = std::make_shared<LoginServerList>(ReadLoginServerList());
        return std::function<void()>([this, list] {
            m_ListAfter = std::move(*list);
            SaveProxySettings();
            m_bSaving = false;
            m_nModalResult = IDOK;
            if (m_bModal) EndModal();
        });
    });
}

LRESULT CDialogServerConfig::OnFrontEdited(int, NMHDR*, BOOL&) {
    if (!RefusedPort()) return 0;
    const std::string text = *RefusedPort();
    RefusedPort().reset();
    MessageBox(m_hWnd, "端口 \"" + text + "\" 无效: 端口须为1到65535之间的整数。该行保留原来的端口。", "错误",
               MB_OK | MB_ICONERROR);
    return 0;
}

bool CDialogServerConfig::FrontPortsComplete() {
    for (const FrontList* list : {&m_TradingList, &m_MarketDataList}) {
        for (int d = 0; d < list->GetCount(); ++d) {
            const FrontServer& row = *list->GetRowAt(d);
            // A stored address without a port is tidied away as before; a typed one is not.
            if (!row.typed || row.address.empty() || row.port != 0) continue;
            MessageBox(m_hWnd, "服务器地址 " + row.address + " 没有有效的端口(1-65535), 请填写端口或删除该行。", "错误",
                       MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

bool CDialogServerConfig::GroupNamesComplete() {
    for (int d = 0; d < m_GroupList.GetCount(); ++d) {
        if (!m_GroupList.GetRowAt(d)->Name.empty()) continue;
        MessageBox(m_hWnd, "有一个服务器组没有名称, 请填写名称或删除该组。", "错误", MB_OK | MB_ICONERROR);
        m_GroupList.SetFocus();
        m_GroupList.SelectItem(d, -1, 0);
        return false;
    }
    return true;
}

bool CDialogServerConfig::NamelessBrokerEmpty() {
    const auto nameless = m_File.brokers.find(kEmptyBrokerKey);
    if (nameless == m_File.brokers.end() || nameless->second.Servers.empty()) return true;
    MessageBox(m_hWnd, "有一个经纪公司没有代码和名称, 请填写代码和名称或删除它。", "错误", MB_OK | MB_ICONERROR);
    return false;
}

LRESULT CDialogServerConfig::OnOK(WORD, WORD, HWND) {
    // A save on its way: its outcome ends the dialog or keeps it open.
    if (m_bSaving) return 0;
    // What is being typed into a cell counts, as if the trader had pressed Enter: its
    // editor gives up the keyboard, which stores the text.
    const auto storeTyped = [](ListCtrl::CListImpl& list) {
        if (list.IsEditing()) list.SetFocus();
    };
    storeTyped(m_GroupList);
    storeTyped(m_TradingList);
    storeTyped(m_MarketDataList);
    // An incomplete proxy, a typed address without a port (it would be dropped), a code
    // and name that name another broker, or a group without a name: the dialog stays
    // open with the edits.
    if (!ProxySettingsComplete() || !FrontPortsComplete() || !GroupNamesComplete() || !ApplyCurrentBroker() ||
        !NamelessBrokerEmpty())
        return 0;
    // A broker added and left without code, name and groups holds nothing to keep.
    BrokerFile edited = m_File;
    edited.brokers.erase(kEmptyBrokerKey);
    // The list on disk is read off this thread; what it holds decides what comes next.
    m_bSaving = true;
    Aside([this, edited] {
        auto onDisk = std::make_shared<BrokerFile>();
        auto source = std::make_shared<ServerListSource>(ReadServerList(
            [&onDisk](const std::string& path, std::string* error) { return ReadServerListFile(path, *onDisk, error); }));
        return std::function<void()>([this, edited, onDisk, source] { SaveOver(edited, *onDisk, *source); });
    });
    return 0;
}

void CDialogServerConfig::SaveOver(BrokerFile edited, const BrokerFile& onDisk, const ServerListSource& source) {
    if (!source.path.empty()) edited.rootAttributes = onDisk.rootAttributes;
    const bool ownUnreadable =
        !source.unusable.empty() && !source.noServer && source.unusable == GetUserBrokerFilePath();
    if (source.path.empty() && edited.brokers.empty()) {
        // No list could be read and none was made here: nothing is written, least of all an
        // empty list over the file that could not be read.
        VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM",
                                   "服务器配置无法读取, 未保存空的服务器配置: " + source.error);
    } else if (source.path.empty() || source.noServer ||
               BrokerListImage(onDisk.brokers) != BrokerListImage(edited.brokers)) {
        // Unchanged, the list shown in place of an unreadable one is not written either:
        // that file stays as it is. One that lists no server holds nothing to keep: the
        // list shown in its place is offered for saving (the shipped servers come back).
        // A save that fails keeps the dialog open with the edits, the proxy settings too.
        if (MessageBox(m_hWnd, SaveQuestion(source, ownUnreadable, ListsAServer(edited.brokers)), "提示",
                       MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
            WriteBrokers(edited, ownUnreadable);
            return;
        }
    }
    EndAfterReading();
}

LRESULT CDialogServerConfig::OnCancel(WORD, WORD, HWND) {
    m_nModalResult = IDCANCEL;
    if (m_bModal) EndModal();
    return 0;
}
