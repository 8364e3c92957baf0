// The login dialog, the terminal's first window: the server choice over the broker list
// (its last entry opens the server-configuration dialog), the user code, the trading
// password with its on-screen digit pad, the one-time password, "保存账号", and the
// progress of the login graph it starts. It hides itself when the login succeeds and
// enables its inputs again when the login fails or times out; a new attempt closes the
// message box that told why the last one failed, and a login that succeeds takes back its
// hint that the server on this machine was not running. "退出" and Esc end the program (Esc
// while a message is shown closes the message instead, see CNoticeHold).
#pragma once

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datatype/VxMarket.h"
#include "datatype/VxTypes.h"
#include "login/BrokerConfig.h"
#include "login/BrokerFile.h"
#include "skin/PasswordInput.h"
#include "skin/SkinDialog.h"

class CDialogServerConfig;

class CVxNodeManager;

class CDialogLogin : public Skin::CSkinDialog<CDialogLogin> {
public:
    enum { IDD = 7400 };
    enum : int {
        IDC_SAVE_USER = 7401,
        IDC_LOGIN = 7402,
        IDC_SERVER = 7404,
        IDC_USER = 7405,
        IDC_ONE_TIME_PASSWORD = 7406,
        IDC_PROGRESS = 7407,
        IDC_STATUS = 7408,
        IDC_PASSWORD = 7409,
        IDC_VERSION = 1240,
    };

    CDialogLogin();
    ~CDialogLogin() override;

    // Seconds the rest of a login (log-in and start-up data) may take once its connection
    // was reported, before it is abandoned with a message (kLoginTimeout); tests shorten it.
    double m_LoginTimeoutSeconds;

    // Where the login's results go in the main frame: the broker's title-bar text (set by
    // each login request) and the investor of a successful login. Unset: nowhere.
    std::function<void(const std::string&)> m_fnSetTitleBarText;
    std::function<void(const VxDataType::CVxStructInvestor&)> m_fnLoginSuccess;
    // The node manager that runs the login graph; null (the default) means the node factory.
    CVxNodeManager* m_pNodeManager = nullptr;

    // Enables or disables the login button, the user code, both passwords and the server
    // choice ("保存账号" and "退出" stay enabled).
    void EnableInputs(bool enable);
    // The status setter: shows the text in the status line and advances the progress bar;
    // the first text with "成功" in an attempt marks the connection as made.
    void Progress(const std::string& text);
    // Moves the inputs into the members and settings (save) or the other way.
    void DoDataExchange(bool save);
    // Starts a login with the chosen server group and the typed credentials; without a
    // user code or a trading password it asks for the one missing instead (AskForMissing).
    void OnLogin();
    // The login did not report a connection in time.
    void OnLoginTimeout();
    // The login did not end in time after its connection: it is abandoned.
    void OnLoginDeadline();

    // A login asked for is under way (not yet succeeded, failed or given up).
    bool IsAttemptOpen() const { return m_bAttemptOpen; }
    // A login succeeded: the box has closed for good.
    bool HasLoggedIn() const { return m_bLoggedIn; }
    // When the first login of this run succeeded (on the system's steady clock, which
    // every process of the machine shares).
    std::chrono::steady_clock::time_point LoggedInAt() const { return m_LoggedInAt; }
    const std::vector<BrokerConfig>& GetBrokers() const { return m_Brokers; }
    long GetLoginInstance() const { return m_LoginInstance; }
    // The server-configuration dialog while its modal run from the server choice lasts;
    // null otherwise.
    CDialogServerConfig* GetRunningServerDialog() const { return m_pServerDialog; }

    BEGIN_MSG_MAP(CDialogLogin)
        CHAIN_MSG_MAP(SkinDialog)
        MESSAGE_HANDLER(Platform::WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(Platform::WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(Platform::WM_NCHITTEST, OnNcHitTest)
        COMMAND_ID_HANDLER(Platform::IDCANCEL, OnExit)
        COMMAND_HANDLER(IDC_LOGIN, Platform::BN_CLICKED, OnLoginClicked)
        COMMAND_HANDLER(IDC_SERVER, Platform::CBN_SELCHANGE, OnServerSelChange)
    END_MSG_MAP()

    bool OnKeyDown(Platform::UINT virtualKey) override;

private:
    Platform::LRESULT OnInitDialog(Platform::UINT, Platform::WPARAM, Platform::LPARAM, Platform::BOOL& handled);
    Platform::LRESULT OnShowWindow(Platform::UINT, Platform::WPARAM shown, Platform::LPARAM, Platform::BOOL&);
    Platform::LRESULT OnNcHitTest(Platform::UINT, Platform::WPARAM, Platform::LPARAM point, Platform::BOOL& handled);
    Platform::LRESULT OnExit(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnLoginClicked(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);
    Platform::LRESULT OnServerSelChange(Platform::WORD, Platform::WORD, Platform::HWND, Platform::BOOL&);

    // Reads brokers.xml into the list (the shipped one while the trader's own cannot be
    // used) and fills the server choice (ShowBrokers): at the start, on this thread.
    void LoadBrokers();
    // Takes a list read into the server choice; a list that cannot be used is told once for
    // each fault (TellUnusableList).
    void ShowBrokers(LoginServerList list);
    // After the server dialog: the list it read once it saved, at once; else (取消) the list
    // read again on the user folder's reader thread, shown when the read comes back, so that
    // a disk that holds the read never holds the windows. The server chosen before stays.
    void ShowBrokersAfterServerDialog(std::optional<LoginServerList> read);
    void SelectRememberedServer();
    // Tells why the list cannot be used: an unreadable one asks whether to end the
    // program (true: the trader asked to), one that lists no server says that the shipped
    // servers are offered in its place.
    bool TellUnusableList(const ServerListSource& source);
    void SetInitialFocus();
    // A login needs a user code and a trading password: the first of them that is empty
    // gets the focus and the status line asks for it. False when both are there.
    bool AskForMissing();
    void ShowStatus(const std::string& text);
    void LoginSuccess(const Dispatcher::CTopic& topic);
    // The current attempt failed: the broker's reason is shown (LoginFailureMessage).
    void LoginFailed(const Dispatcher::CTopic& topic, const VxDataType::CVxTypeMsg& message);
    void OnProgress(const Dispatcher::CTopic& topic, const std::string& text);
    // True for a report of the login graph started last.
    bool IsCurrentLogin(const Dispatcher::CTopic& topic) const;
    void KillLoginTimer();
    // Ends the current attempt: its graph goes, the message box says why, the inputs
    // come back and the status reads "未登录".
    void AbandonLogin(const std::string& text);
    void PostQuit();
    void SetProgressPosition(int position);
    CVxNodeManager& Nodes();

    long m_LoginInstance = 0;
    // The current attempt failed: its graph's later reports are ignored.
    bool m_bAttemptEnded = false;
    VxDataType::CVxTypeBrokerID m_BrokerID;
    VxDataType::CVxTypeUserID m_UserID;
    VxDataType::CVxTypePassword m_OneTimePassword;
    CControlPasswordInput m_PasswordInput;
    std::vector<BrokerConfig> m_Brokers;
    Platform::HWND m_hProgress = 0;
    int m_bConnected = 0;
    long m_TimeoutTimer = 0;
    long m_DeadlineTimer = 0;
    bool m_bAttemptOpen = false;  // from the request until its success, failure or time-out
    bool m_bLoggedIn = false;
    std::chrono::steady_clock::time_point m_LoggedInAt;
    // What to say, once per attempt, when the attempt's servers on this machine are not
    // there (empty: nothing to say).
    std::string m_LocalServerDownHint;
    // That text once shown, until the attempt ends: a login that completes takes it back.
    std::string m_ShownServerDownHint;
    CDialogServerConfig* m_pServerDialog = nullptr;
    // Why the server list could not be read, as last told (empty: nothing told).
    std::string m_ToldListError;
    // The server choice entry selected before the server-configuration entry was picked.
    int m_nRememberedServer = 0;
    bool m_bServerRemembered = false;
    // Gone with the dialog: a read that comes back later finds no dialog to fill.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
