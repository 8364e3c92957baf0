// The dialog "代理及服务器配置": the proxy settings of the login, and brokers.xml edited
// broker by broker (code and name), group by group (the group list) and address by
// address (the trading and market-data lists, edited in place by double clicks), with a
// connection test per address list. OK keeps the proxy settings in the settings record
// and writes brokers.xml when it changed (the trader's own, in the user folder, read in
// place of the shipped one from then on); Cancel keeps nothing. A list that could not be
// read is never written over without the trader's word, and never with an empty list; a
// list that lists no server is shown as the shipped one, which OK offers to save. A save
// that fails keeps the dialog open with everything typed (the proxy settings too), and
// says that the file on disk did not change. OK's reads and writes of the folder are made
// on the user folder's reader thread: the windows go on meanwhile, and the dialog closes
// once the list is saved and read again for the login box (a second OK meanwhile does
// nothing; Cancel closes it).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "listctrl/VxListCtrl.h"
#include "login/BrokerFile.h"
#include "login/ConnectionTest.h"
#include "skin/SkinDialog.h"

class CDialogServerConfig : public Skin::CSkinDialog<CDialogServerConfig> {
public:
    enum { IDD = 297 };
    enum : int {
        IDC_PROXY_HOST = 1227,
        IDC_PROXY_PORT = 1117,
        IDC_PROXY_USER = 1118,
        IDC_PROXY_PASSWORD = 1119,
        IDC_USE_PROXY = 1225,
        IDC_PROXY_TYPE = 1226,
        IDC_BROKER = 1331,
        IDC_BROKER_CODE = 1333,
        IDC_BROKER_NAME = 1334,
        IDC_ADD_BROKER = 1337,
        IDC_DELETE_BROKER = 1323,
        IDC_GROUPS = 1343,
        IDC_ADD_GROUP = 1321,
        IDC_DELETE_GROUPS = 1325,
        IDC_TRADING = 1335,
        IDC_ADD_TRADING = 1338,
        IDC_DELETE_TRADING = 1328,
        IDC_TEST_TRADING = 1324,
        IDC_MARKET_DATA = 1336,
        IDC_ADD_MARKET_DATA = 1326,
        IDC_DELETE_MARKET_DATA = 1327,
        IDC_TEST_MARKET_DATA = 1329,
    };

    using GroupList = CVxListCtrl<ServerConfig, 0, std::string, &ServerConfig::GetKey>;
    using FrontList = CVxListCtrl<FrontServer, 0, FrontServer::Key, &FrontServer::GetKey>;

    CDialogServerConfig();
    ~CDialogServerConfig() override;

    // Enter and "确定"; Esc, "取消" and closing the window.
    Platform::LRESULT OnOK(Platform::WORD code, Platform::WORD id, Platform::HWND control) override;
    Platform::LRESULT OnCancel(Platform::WORD code, Platform::WORD id, Platform::HWND control) override;

    GroupList& GetGroupList() { return m_GroupList; }
    FrontList& GetTradingList() { return m_TradingList; }
    FrontList& GetMarketDataList() { return m_MarketDataList; }
    const BrokerList& GetBrokers() const { return m_File.brokers; }
    const std::string& GetCurrentBrokerKey() const { return m_CurrentBrokerKey; }
    int GetSelectedGroup() const { return m_nSelectedGroup; }
    // The server list as the login box offers it, read once OK ended the dialog (with what
    // it saved); none after Cancel.
    std::optional<LoginServerList> TakeListAfter() { return std::move(m_ListAfter); }

    BEGIN_MSG_MAP(CDialogServerConfig)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_SERVER_TEST_RESULT, OnTestResult)
        COMMAND_HANDLER(IDC_USE_PROXY, Platform::BN_CLICKED, OnUseProxy)
        COMMAND_HANDLER(IDC_ADD_BROKER, Platform::BN_CLICKED, OnAddBroker)
        COMMAND_HANDLER(IDC_DELETE_BROKER, Platform::BN_CLICKED, OnDeleteBroker)
        COMMAND_HANDLER(IDC_BROKER, Platform::CBN_SELCHANGE, OnBrokerSelChange)
        COMMAND_HANDLER(IDC_ADD_GROUP, Platform::BN_CLICKED, OnAddGroup)
        COMMAND_HANDLER(IDC_DELETE_GROUPS, Platform::BN_CLICKED, OnDeleteGroups)
        COMMAND_HANDLER(IDC_ADD_TRADING, Platform::BN_CLICKED, OnAddressCommand)
        COMMAND_HANDLER(IDC_DELETE_TRADING, Platform::BN_CLICKED, OnAddressCommand)
        COMMAND_HANDLER(IDC_TEST_TRADING, Platform::BN_CLICKED, OnAddressCommand)
        COMMAND_HANDLER(IDC_ADD_MARKET_DATA, Platform::BN_CLICKED, OnAddressCommand)
        COMMAND_HANDLER(IDC_DELETE_MARKET_DATA, Platform::BN_CLICKED, OnAddressCommand)
        COMMAND_HANDLER(IDC_TEST_MARKET_DATA, Platform::BN_CLICKED, OnAddressCommand)
        NOTIFY_HANDLER(IDC_GROUPS, ListCtrl::LCN_SELECTED, OnGroupSelected)
        NOTIFY_HANDLER(IDC_TRADING, ListCtrl::LCN_MODIFIED, OnFrontEdited)
        NOTIFY_HANDLER(IDC_MARKET_DATA, ListCtrl::LCN_MODIFIED, OnFrontEdited)
    END_MSG_MAP()

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnTestResult(Platform::UINT, Platform::WPARAM, Platform::LPARAM lParam, Platform::BOOL&);
    Platform::LRESULT OnUseProxy(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnAddBroker(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnDeleteBroker(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnBrokerSelChange(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnAddGroup(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnDeleteGroups(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnAddressCommand(Platform::WORD, Platform::WORD id, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnGroupSelected(int, Platform::NMHDR* header, Platform::BOOL&);
    // An address row's cell was edited: a refused port is told.
    Platform::LRESULT OnFrontEdited(int, Platform::NMHDR*, Platform::BOOL&);
    // Every shown address row typed here has a port; otherwise the trader is told which
    // has none.
    bool FrontPortsComplete();
    // Every group shown has a name (one without would be dropped); otherwise the trader is
    // told and the group selected.
    bool GroupNamesComplete();
    // A broker left without code and name has no groups (it would be dropped with them);
    // otherwise the trader is told.
    bool NamelessBrokerEmpty();

    void LoadProxySettings();
    void SaveProxySettings();
    // With 使用代理 checked: a type chosen, a host and a port 1..65535; otherwise says so.
    bool ProxySettingsComplete();
    void EnableProxyControls();
    void SetUpLists();
    void ShowBroker(const BrokerConfig& broker);
    void ShowGroup(const ServerConfig& group);
    // Empties both address lists: no group is shown.
    void ShowNoGroup();
    void ApplySelectedGroup();
    // False when the edited code and name name another broker (the user is told).
    bool ApplyCurrentBroker();
    void AddAddress(FrontList& list);
    void OnTestServers(FrontList& list);
    // OK once the list on disk was read (`onDisk`, from `source`): asks before saving the
    // edited list where it differs, and saves it (WriteBrokers) or ends the dialog.
    void SaveOver(BrokerFile edited, const BrokerFile& onDisk, const ServerListSource& source);
    // Writes the trader's brokers.xml, first keeping the one there as a numbered .bad copy
    // when it could not be read (keepOwn), and ends the dialog once it landed; when that
    // fails, tells the user that the file on disk did not change (the kept copy back under
    // its own name) and that the edits stay in the dialog.
    void WriteBrokers(const BrokerFile& file, bool keepOwn);
    // Keeps the proxy settings and ends the dialog with OK once the login box's list is
    // read again.
    void EndAfterReading();
    // Runs `work` on the user folder's reader thread, and what it returns here while the
    // dialog exists.
    void Aside(std::function<std::function<void()>()> work);
    FrontList* ListOf(int listId);

    GroupList m_GroupList;
    FrontList m_TradingList;
    FrontList m_MarketDataList;
    BrokerFile m_File;
    std::string m_CurrentBrokerKey;
    int m_nSelectedGroup = -1;
    // Counts the showings of groups: a test result of an earlier showing is dropped.
    long m_nGroupGeneration = 0;
    // OK's reads and writes are on their way: another OK waits for them.
    bool m_bSaving = false;
    std::optional<LoginServerList> m_ListAfter;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
