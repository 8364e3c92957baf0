// The login dialog: broker list and server choice, data exchange, the login request and
// its time-outs (the connection's, and the whole login's), and the login graph's reports.
#include "login/DialogLogin.h"

#include <boost/tuple/tuple.hpp>

#include "core/VxCore.h"
#include "log/Logger.h"
#include "login/BrokerFile.h"
#include "login/DialogServerConfig.h"
#include "login/LocalServerOwner.h"
#include "login/LoginRequest.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/ProductName.h"
#include "settings/UserFolder.h"
#include "skin/ProgramIcon.h"
#include "vxnodes/VxNodeFactory.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;
using VxDataType::CVxParam;

namespace {

constexpr int kProgressRange = 150;
constexpr int kProgressStep = 10;
const char kNotLoggedIn[] = "未登录";
const char kNoLoginGraph[] = "节点图文件 NodeGraphs.xml 中没有登录流程 \"LOGIN_Process\", 无法登录。\n请重新安装程序。";
const char kNoLoginGraphLog[] = "节点图文件 NodeGraphs.xml 中没有登录流程 \"LOGIN_Process\", 登录未开始";

bool HasSuccess(const std::string& text) { return text.find("成功") != std::string::npos; }

}  // namespace

CDialogLogin::CDialogLogin() : CSkinDialog("CDialogLogin"), m_LoginTimeoutSeconds(kLoginTimeout) {}

CDialogLogin::~CDialogLogin() {
    // The window goes while the password input that took over its control still exists.
    if (IsWindow()) DestroyWindow();
}

CVxNodeManager& CDialogLogin::Nodes() { return m_pNodeManager ? *m_pNodeManager : *CVxNodeFactory::GetInstance(); }

LRESULT CDialogLogin::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    SetDlgItemText(IDC_VERSION, "Vx 2.54K");
    CenterWindow(GetParent());
    CProgressBarCtrl progress(GetDlgItem(IDC_PROGRESS));
    m_hProgress = progress;
    progress.SetRange32(0, kProgressRange);
    progress.SetPos(0);
    progress.SetStep(kProgressStep);
    Progress(kNotLoggedIn);
    Skin::SetProgramIcon(m_hWnd);
    CEdit(GetDlgItem(IDC_USER)).LimitText(15);
    CEdit(GetDlgItem(IDC_ONE_TIME_PASSWORD)).LimitText(16);
    if (m_PasswordInput.SubclassWindow(GetDlgItem(IDC_PASSWORD))) m_PasswordInput.Initialize();

    CConfig& config = CConfig::GetInstance();
    if (config.m_bLoginSaveUser) m_UserID = config.m_LoginUserID;
    LoadBrokers();
    DoDataExchange(false);

    Subscribe<void(const CTopic&)>(CTopic(Item("GUI_Message", "LoginSuccess")),
                                   [this](const CTopic& topic) { LoginSuccess(topic); });
    Subscribe<void(const CTopic&, const VxDataType::CVxTypeMsg&)>(
        CTopic(Item("GUI_Message", "LoginFailed")),
        [this](const CTopic& topic, const VxDataType::CVxTypeMsg& message) { LoginFailed(topic, message); });
    Subscribe<void(const CTopic&, const std::string&)>(
        CTopic(Item("GUI_DialogLogin", "Progress")),
        [this](const CTopic& topic, const std::string& text) { OnProgress(topic, text); });
    Subscribe<void(const CTopic&)>(CTopic(Item("GUI_Message", "FrontDisconnected")), [this](const CTopic&) {
        if (!m_bAttemptOpen || m_bConnected || m_LocalServerDownHint.empty()) return;
        Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)),
             CVxParam(boost::make_tuple(m_LocalServerDownHint, std::string("提示"))));
        m_ShownServerDownHint = m_LocalServerDownHint;
        m_LocalServerDownHint.clear();
    });
    return TRUE;
}

void CDialogLogin::LoadBrokers() { ShowBrokers(ReadLoginServerList()); }

void CDialogLogin::ShowBrokers(LoginServerList list) {
    m_Brokers = std::move(list.brokers);
    const ServerListSource& source = list.source;
    // A failure already told (at start, before the server dialog) is not told again.
    if (!source.unusable.empty() && source.error != m_ToldListError) {
        m_ToldListError = source.error;
        if (TellUnusableList(source)) {
            PostQuit();
            return;
        }
    }
    StripFrontSchemes(m_Brokers);
    CComboBox servers(GetDlgItem(IDC_SERVER));
    servers.ResetContent();
    for (const std::string& text : ServerChoiceTexts(m_Brokers)) servers.AddString(text);
}

bool CDialogLogin::TellUnusableList(const ServerListSource& source) {
    VxLog::CLogger::LogWarning(VxLog::CLogger::GetInstance(), "SYSTEM",
                               (source.noServer ? "服务器配置中没有服务器: " : "读取服务器配置失败: ") + source.error +
                                   (source.setAside.empty() ? "" : ", 已改名保留为 " + source.setAside) +
                                   (source.path.empty() ? "" : ", 使用 " + source.path));
    if (source.noServer) {
        // A list that reads but offers nothing: no fault to repair, the shipped servers in
        // its place, and the way to keep them.
        const std::string what = source.path.empty()
                                     ? "请在“" + std::string(kServerConfigEntry) + "”中添加服务器。"
                                     : "现在列出随程序提供的服务器 (" + source.path + ")。要保留它们，请在“" +
                                           kServerConfigEntry + "”中点“确定”保存。";
        MessageBox(m_hWnd, "服务器配置中没有服务器:\n" + source.unusable + "\n\n" + what, "提示",
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    // The error names the file and, for a file that does not parse, the line and why. The
    // trader's list that does not parse was set aside; one that cannot be read stays as it
    // is. The shipped servers are offered meanwhile when they can be.
    const std::string kept = !source.setAside.empty()         ? "该文件已改名保留为 " + source.setAside
                             : !source.setAsideError.empty() ? "该文件也不能改名保留 (" + source.setAsideError + ")，保持原样"
                                                             : "该文件保持原样";
    const std::string shipped = source.path.empty() ? "。" : "；现在列出随程序提供的服务器 (" + source.path + ")。";
    const bool own = !source.setAside.empty() || !source.setAsideError.empty() || source.unusable == GetUserBrokerFilePath();
    return MessageBox(m_hWnd, "读取服务器配置失败:\n" + source.error + (own || !source.path.empty() ? "\n\n" + kept + shipped : "") +
                                  "\n\n是否退出程序？",
                      "错误", MB_OKCANCEL | MB_ICONERROR) == IDOK;
}

void CDialogLogin::DoDataExchange(bool save) {
    CConfig& config = CConfig::GetInstance();
    CComboBox servers(GetDlgItem(IDC_SERVER));
    if (save) {
        config.m_ServerGroupID = servers.GetCount() > 0 ? servers.GetCurSel() : 0;
        m_UserID = GetDlgItemText(IDC_USER);
        m_OneTimePassword = GetDlgItemText(IDC_ONE_TIME_PASSWORD);
        config.m_bLoginSaveUser = IsDlgButtonChecked(IDC_SAVE_USER) == BST_CHECKED;
        config.NoteChange();
    } else {
        if (config.m_ServerGroupID >= servers.GetCount()) config.m_ServerGroupID = 0;
        servers.SetCurSel(config.m_ServerGroupID);
        SetDlgItemText(IDC_USER, m_UserID.ToString());
        SetDlgItemText(IDC_ONE_TIME_PASSWORD, m_OneTimePassword.ToString());
        CheckDlgButton(IDC_SAVE_USER, config.m_bLoginSaveUser ? BST_CHECKED : BST_UNCHECKED);
    }
}

LRESULT CDialogLogin::OnServerSelChange(WORD, WORD, HWND, BOOL&) {
    if (!m_bServerRemembered) {
        m_nRememberedServer = CConfig::GetInstance().m_ServerGroupID;
        m_bServerRemembered = true;
    }
    CComboBox servers(GetDlgItem(IDC_SERVER));
    const int selected = servers.GetCurSel();
    const int count = servers.GetCount();
    if (count == 0 || selected != count - 1) {
        m_nRememberedServer = selected;
        return 0;
    }
    std::optional<LoginServerList> read;
    {
        CDialogServerConfig serverConfig;
        m_pServerDialog = &serverConfig;
        serverConfig.DoModal(m_hWnd);
        m_pServerDialog = nullptr;
        read = serverConfig.TakeListAfter();
    }
    ShowBrokersAfterServerDialog(std::move(read));
    return 0;
}

void CDialogLogin::ShowBrokersAfterServerDialog(std::optional<LoginServerList> read) {
    if (read) {
        ShowBrokers(std::move(*read));
        SelectRememberedServer();
        return;
    }
    // Meanwhile the choice shows the server chosen before, not the dialog's entry.
    SelectRememberedServer();
    Utility::CUserFolder::Holding(GetUserBrokerFilePath()).RunAside([this, alive = std::weak_ptr<bool>(m_Alive)] {
        auto list = std::make_shared<LoginServerList>(ReadLoginServerList());
        return std::function<void()>([this, alive, list] {
            if (!alive.lock()) return;
            ShowBrokers(std::move(*list));
            SelectRememberedServer();
        });
    });
}

void CDialogLogin::SelectRememberedServer() {
    CComboBox servers(GetDlgItem(IDC_SERVER));
    servers.SetCurSel(m_nRememberedServer >= 0 && m_nRememberedServer < servers.GetCount() - 1 ? m_nRememberedServer : 0);
}

void CDialogLogin::EnableInputs(bool enable) {
    for (int id : {IDC_LOGIN, IDC_USER, IDC_PASSWORD, IDC_ONE_TIME_PASSWORD, IDC_SERVER})
        Platform::EnableWindow(GetDlgItem(id), enable);
}

void CDialogLogin::Progress(const std::string& text) {
    if (HasSuccess(text) && !m_bConnected) {
        m_bConnected = 1;
        EnableInputs(false);
        // Connected: the rest of the attempt has its own time, so that one that hangs ends.
        if (m_bAttemptOpen && !m_DeadlineTimer)
            m_DeadlineTimer =
                Dispatcher::CDispatcherAgent::SetTimer([this] { OnLoginDeadline(); }, m_LoginTimeoutSeconds);
    }
    ShowStatus(text);
    CProgressBarCtrl(m_hProgress).StepIt();
}

void CDialogLogin::ShowStatus(const std::string& text) {
    HWND status = GetDlgItem(IDC_STATUS);
    Platform::SetWindowText(status, text);
    RECT rc;
    Platform::GetWindowRect(status, &rc);
    ScreenToClient(&rc);
    InvalidateRect(&rc, TRUE);
    UpdateWindow();
}

void CDialogLogin::SetProgressPosition(int position) { CProgressBarCtrl(m_hProgress).SetPos(position); }

LRESULT CDialogLogin::OnLoginClicked(WORD, WORD, HWND, BOOL&) {
    OnLogin();
    return 0;
}

void CDialogLogin::OnLogin() {
    // An empty password box (as a refused login leaves it) is asked for, never sent.
    if (AskForMissing()) return;
    DoDataExchange(true);
    CConfig& config = CConfig::GetInstance();
    LoginRequest request;
    if (!BuildLoginRequest(m_Brokers, config.m_ServerGroupID, ProxySettings::FromConfig(config), request)) return;
    // Another user's server on this machine keeps the account in that user's folder: never
    // without a word.
    const std::string foreign = ForeignLocalServerQuestion(request);
    if (!foreign.empty() && MessageBox(m_hWnd, foreign, "警告", MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;

    // A new attempt answers the errors of the last one: their box goes.
    Post(CTopic(Item("GUI_MESSAGEBOX", "Close", 2)));
    m_ShownServerDownHint.clear();
    m_BrokerID = request.broker->BrokerID;
    m_LocalServerDownHint = LocalServerDownHint(request);
    ApplyBrokerRules(*request.broker, CVxCore::GetInstance());
    if (m_fnSetTitleBarText) m_fnSetTitleBarText(request.broker->TitleBarText);

    const CVxParam payload =
        MakeLoginPayload(request, m_UserID.ToString(), m_PasswordInput.GetPassword(), m_OneTimePassword);
    // The password is on its way: the dialog keeps no copy of it (a failed attempt asks
    // for it again), and the field's own is overwritten.
    m_PasswordInput.Clear();
    m_OneTimePassword = VxDataType::CVxTypePassword();
    SetDlgItemText(IDC_ONE_TIME_PASSWORD, "");
    // A new attempt: its own connection report, its own time-out.
    m_bConnected = 0;
    m_LoginInstance = StartLoginGraph(Nodes(), m_LoginInstance, payload);
    if (!m_LoginInstance) {
        // Nothing would ever answer this attempt: say why now rather than at its time-out.
        VxLog::CLogger::GetInstance()->Log(VxLog::LevelError, kNoLoginGraphLog, "SYSTEM", std::string());
        AbandonLogin(kNoLoginGraph);
        return;
    }
    m_bAttemptEnded = false;
    KillLoginTimer();
    m_bAttemptOpen = true;
    m_TimeoutTimer = Dispatcher::CDispatcherAgent::SetTimer([this] { OnLoginTimeout(); }, request.timeoutSeconds);

    if (config.m_bLoginSaveUser) {
        config.m_LoginUserID = m_UserID;
        config.NoteChange();
    }
    EnableInputs(false);
    Progress("正在连接服务器...");
}

void CDialogLogin::OnLoginTimeout() {
    m_TimeoutTimer = 0;
    if (m_bConnected) return;
    AbandonLogin("连接服务器超时！\n请检查网络或选择其他服务器重新登录。");
}

void CDialogLogin::OnLoginDeadline() {
    m_DeadlineTimer = 0;
    AbandonLogin("登录超时！\n服务器长时间没有完成登录, 请重新登录。");
}

void CDialogLogin::AbandonLogin(const std::string& text) {
    KillLoginTimer();
    // The attempt is over: its graph goes, and anything it still reports is ignored.
    if (m_LoginInstance) Nodes().DestroyInstance(m_LoginInstance);
    m_LoginInstance = 0;
    // Nothing reconnects for this attempt any more: the note that says so goes, before
    // the box that tells why appears, so that the box is never shown beside it.
    Post(CTopic(Item("GUI_Message", "LoginAbandoned")));
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowText", 2)), CVxParam(boost::make_tuple(text, std::string("错误"))));
    EnableInputs(true);
    Progress(kNotLoggedIn);
    SetProgressPosition(0);
}

void CDialogLogin::KillLoginTimer() {
    m_bAttemptOpen = false;
    if (m_TimeoutTimer) Dispatcher::CDispatcherAgent::KillTimer(m_TimeoutTimer);
    if (m_DeadlineTimer) Dispatcher::CDispatcherAgent::KillTimer(m_DeadlineTimer);
    m_TimeoutTimer = 0;
    m_DeadlineTimer = 0;
}

bool CDialogLogin::IsCurrentLogin(const CTopic& topic) const {
    return m_LoginInstance != 0 && !m_bAttemptEnded && topic.GetTID() == m_LoginInstance;
}

void CDialogLogin::OnProgress(const CTopic& topic, const std::string& text) {
    if (IsCurrentLogin(topic)) Progress(text);
}

void CDialogLogin::LoginSuccess(const CTopic& topic) {
    if (!IsCurrentLogin(topic)) return;
    KillLoginTimer();
    if (!m_bLoggedIn) m_LoggedInAt = std::chrono::steady_clock::now();
    m_bLoggedIn = true;
    // The server came up while the hint said it was not running (the trader started it):
    // the hint is no longer true and must not stay over the trading screen.
    if (!m_ShownServerDownHint.empty())
        Post(CTopic(Item("GUI_MESSAGEBOX", "Withdraw", 2)), CVxParam(m_ShownServerDownHint));
    m_ShownServerDownHint.clear();
    ShowWindow(SW_HIDE);
    SetProgressPosition(kProgressRange);
    Progress("登录成功");
    const VxDataType::CVxStructInvestor investor = CVxCore::GetInstance().GetInvestor();
    if (m_fnLoginSuccess) m_fnLoginSuccess(investor);
}

void CDialogLogin::LoginFailed(const CTopic& topic, const VxDataType::CVxTypeMsg& message) {
    if (!IsCurrentLogin(topic)) return;
    Post(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)), CVxParam(LoginFailureMessage(message)));
    // The attempt is over: what its graph still reports (the other front's login answered
    // late) must neither show nor take the inputs away again.
    m_bAttemptEnded = true;
    KillLoginTimer();
    EnableInputs(true);
    Platform::SetFocus(GetDlgItem(IDC_USER));
    m_PasswordInput.Clear();
    Progress(kNotLoggedIn);
    SetProgressPosition(0);
}

LRESULT CDialogLogin::OnShowWindow(UINT, WPARAM shown, LPARAM, BOOL&) {
    if (shown) SetInitialFocus();
    return 0;
}

void CDialogLogin::SetInitialFocus() {
    const bool hasUser = Platform::GetWindowTextLength(GetDlgItem(IDC_USER)) > 0;
    Platform::SetFocus(GetDlgItem(hasUser ? IDC_PASSWORD : IDC_USER));
}

bool CDialogLogin::OnKeyDown(UINT virtualKey) {
    if (virtualKey == VK_ESCAPE) {
        // A stray Esc must not end the program as "退出" does: it asks first.
        if (MessageBox(m_hWnd, std::string("您确定要退出") + Utility::kProductName + "吗?", "注意",
                       MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
            PostQuit();
        return true;
    }
    if (virtualKey != VK_RETURN) return false;
    OnLogin();
    return true;
}

bool CDialogLogin::AskForMissing() {
    int missing;
    const char* ask;
    if (Platform::GetWindowTextLength(GetDlgItem(IDC_USER)) == 0) {
        missing = IDC_USER;
        ask = "请输入用户代码";
    } else if (Platform::GetWindowTextLength(m_PasswordInput.GetEditWindow()) == 0) {
        missing = IDC_PASSWORD;
        ask = "请输入交易密码";
    } else {
        return false;
    }
    Platform::SetFocus(GetDlgItem(missing));
    ShowStatus(ask);
    return true;
}

LRESULT CDialogLogin::OnNcHitTest(UINT, WPARAM, LPARAM point, BOOL& handled) {
    POINT pt{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    ScreenToClient(&pt);
    RECT client;
    GetClientRect(&client);
    const bool inside = pt.x >= client.left && pt.x < client.right && pt.y >= client.top && pt.y < client.bottom;
    if (inside && !Platform::IsWindowVisible(m_PasswordInput.GetSoftKeyboard().m_hWnd)) return HTCAPTION;
    handled = FALSE;
    return 0;
}

LRESULT CDialogLogin::OnExit(WORD, WORD, HWND, BOOL&) {
    PostQuit();
    return 0;
}

void CDialogLogin::PostQuit() { Post(CTopic(Item("GUI_MainFrame", "Quit")), CVxParam(0)); }
