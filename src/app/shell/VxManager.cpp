// The application manager: objects, windows, services, the loop, the settings broadcast
// and the shutdown.
#include "app/shell/VxManager.h"

#include <boost/function.hpp>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>

#include "app/layout/VxSplitLayout.h"
#include "app/services/ServiceUserPrompt.h"
#include "app/services/UiSoundPlayer.h"
#include "app/services/VxPopupMenuManager.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/ExitSaveFailures.h"
#include "app/shell/MainFrame.h"
#include "app/shell/NodeEditPlugin.h"
#include "app/shell/PaneCreators.h"
#include "core/VxCore.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dialogs/NoticeHold.h"
#include "dispatcher/Dispatcher.h"
#include "listctrl/VxListCtrlAdv.h"
#include "log/Logger.h"
#include "log/LoggerHandleFile.h"
#include "login/ConnectionTest.h"
#include "login/DialogLogin.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/UserFolder.h"
#include "skin/SkinDialog.h"
#include "vxnodes/VxNodeFactory.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;

CVxManager* g_pManager = nullptr;

namespace {

void LogLine(int level, const std::string& text) { VxLog::CLogger::GetInstance()->Log(level, text, "GLOBAL", std::string()); }

}  // namespace

CVxManager::CVxManager() : m_LastActivity(GetTickCount()), m_Config(CConfig::GetInstance()) { g_pManager = this; }

CVxManager::~CVxManager() { Shutdown(); }

void CVxManager::RegisterMessageLoop() {
    if (m_bLoopRegistered) return;
    AppModule().AddMessageLoop(this);
    m_bLoopRegistered = true;
}

int CVxManager::Run(const std::string& commandLine) {
    RegisterMessageLoop();
    CreateObjects();
    LoadNodeEditPlugins(commandLine);
    if (!CreateWindows()) return 0;
    CreateServices();
    const int code = CMessageLoop::Run();
    AppModule().RemoveMessageLoop();
    m_bLoopRegistered = false;
    return code;
}

void CVxManager::CreateObjects() {
    RegisterMessageLoop();
    m_pMainFrame = new CMainFrame(*this, m_Config);
    m_pSplitLayout = new CVxSplitLayout(AppModule().GetMessageLoop(), m_Config);
    m_pPopupMenus = new CVxPopupMenuManager(m_Config);
    m_pPopupMenus->m_fnShowOptionPage = [this](const std::string& page) { ShowOptionsPage(page); };
    CPaneCreators::CreateAll(*this);
    // The user folder is written off this thread from now on, the log too. Its news reach
    // the message box until the shutdown takes the windows down; from then on the exit
    // (EndWithUnsavedFiles) tells them itself.
    m_FilesWindow = AppShell::WriteUserFilesInBackground(m_Config.Files(), m_Config.GetUserFilePath("vxclient.log"), [this] {
        if (!m_bShutDown) AppShell::TellUserFiles(m_Config.Files(), m_pDlgMessageBox);
    });
    m_pCore = &CVxCore::GetInstance();
    CVxNodeFactory::GetInstance();
}

void CVxManager::AddWindow(const std::string& name, Skin::CSkinDialogBase* skin, HWND* window,
                           const std::string& description, int layoutFlags, bool pane) {
    if (pane) m_pSplitLayout->AddPane(name, window, description, layoutFlags);
    m_WindowList.push_back(WindowEntry{name, skin, window, 0});
}

void CVxManager::LoadNodeEditPlugins(const std::string& commandLine) {
    // Pieces are separated by "-" (so a plug-in's path holds none); "NodeEdit=<library>"
    // names a node-editor plug-in, loaded in command-line order.
    std::size_t start = 0;
    while (start <= commandLine.size()) {
        const std::size_t dash = commandLine.find('-', start);
        std::string piece = commandLine.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
        piece.erase(piece.begin(), std::find_if(piece.begin(), piece.end(), notSpace));
        piece.erase(std::find_if(piece.rbegin(), piece.rend(), notSpace).base(), piece.end());
        std::string prefix = piece.substr(0, 9);
        std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](unsigned char c) { return std::tolower(c); });
        if (prefix == "nodeedit=") LoadNodeEditPlugin(piece.substr(9));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
}

void CVxManager::LoadNodeEditPlugin(const std::string& library) {
    // A plug-in that cannot be loaded or lacks its entry point is skipped; a loaded
    // library is never unloaded.
    void* handle = library.empty() ? nullptr : ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = library.empty() ? "没有库文件名" : ::dlerror();
        LogLine(VxLog::LevelWarning, "节点编辑插件无法加载, 已跳过: " + library + " (" + (error ? error : "") + ")");
        return;
    }
    const auto entry = reinterpret_cast<NodeEditPluginEntry>(::dlsym(handle, kNodeEditPluginEntry));
    if (!entry) {
        LogLine(VxLog::LevelWarning, "节点编辑插件没有入口 " + std::string(kNodeEditPluginEntry) + ", 已跳过: " + library);
        return;
    }
    entry(CVxNodeFactory::GetInstance(), &AppModule(), Dispatcher::CDispatcher::GetInstance());
    LogLine(VxLog::LevelInfo, "节点编辑插件已加载: " + library);
}

bool CVxManager::CreateWindows() {
    if (!m_pMainFrame->CreateFrame()) return false;
    const HWND frame = m_pMainFrame->m_hWnd;
    for (WindowEntry& entry : m_WindowList) {
        const bool topLevel = entry.skin == static_cast<Skin::CSkinDialogBase*>(m_pDlgLogin) ||
                              entry.skin == static_cast<Skin::CSkinDialogBase*>(m_pDlgSettlementInfo);
        entry.parent = topLevel ? 0 : frame;
        entry.skin->Create(entry.parent);
    }
    AddMessageFilter(m_pMainFrame);
    // The notices of a login attempt come over the login box: its Esc closes them.
    if (m_pDlgLogin) CNoticeHold::CloseWithEscFrom(m_pDlgLogin->m_hWnd);
    if (m_pDlgLogin) ShowWindow(m_pDlgLogin->m_hWnd, SW_SHOWNORMAL);
    // A missing or broken node-graph file leaves the login without its graph: say so now.
    const std::string graphError = CVxNodeFactory::GetInstance()->GetGraphFileError();
    if (!graphError.empty()) {
        LogLine(VxLog::LevelError, "节点图文件读取失败: " + graphError);
        MessageBox(m_pDlgLogin ? m_pDlgLogin->m_hWnd : 0, "读取节点图文件 NodeGraphs.xml 失败, 无法登录:\n" + graphError,
                   "错误", MB_ICONERROR);
    }
    // What the settings' loading found wrong (a damaged user file, a user folder nothing
    // can be saved in), told over the login before the trader changes anything.
    for (const std::string& notice : m_Config.GetStartNotices())
        MessageBox(m_pDlgLogin ? m_pDlgLogin->m_hWnd : 0, notice, "警告", MB_ICONWARNING);
    return true;
}

void CVxManager::CreateServices() {
    m_pMainFrame->Subscribe(CTopic(Item("SYSTEM", "GetLoggerPtr", static_cast<int>(0x80000000u))),
                            boost::function<void(VxLog::CLogger**)>([this](VxLog::CLogger** out) { GetLoggerPtr(out); }));
    AppShell::InstallUiSoundPlayer();
    m_pPromptService = new ServiceUserPrompt(m_Config);
    m_pPromptService->m_fnShownPositionRows = [this] { return ShownPositionRows(); };
    m_pPromptService->m_fnExchangeOffset = [](int exchange) {
        if (!CVxCore::HasInstance()) return 0;
        VxDataType::CVxTypeDateTime now;
        now.SetNow();
        VxDataType::CVxTypeDateTime exchangeTime = now;
        CVxCore::GetInstance().GetExchangeTime(VxDataType::CVxEnumExchangeType(exchange), &exchangeTime);
        return static_cast<int>(exchangeTime.time - now.time);
    };
    m_pPromptService->m_fnTradingDay = []() -> std::optional<std::int64_t> {
        if (!CVxCore::HasInstance()) return std::nullopt;
        const VxDataType::CVxTypeDateTime day = CVxCore::GetInstance().GetTradingDay();
        if (day.time == VxDataType::CVxTypeDateTime::kDefaultTime) return std::nullopt;  // no log-in yet
        return day.Day();
    };
    m_pOrderService = new ServiceUserOrderAction();
    CPaneCreators::ConnectServices(*this);
}

void CVxManager::GetLoggerPtr(VxLog::CLogger** out) {
    if (out) *out = VxLog::CLogger::GetInstance();
}

BOOL CVxManager::PreTranslateMessage(MSG* pMsg) {
    const UINT message = pMsg->message;
    if (message == WM_MOUSEMOVE || message == WM_KEYDOWN || message == WM_SYSKEYDOWN) m_LastActivity = GetTickCount();
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && m_pOrderService && m_pMainFrame &&
        m_pMainFrame->IsWindow() && m_pMainFrame->IsWindowEnabled()) {
        bool handled = false;
        m_pOrderService->OnFastKey(pMsg->hwnd, static_cast<int>(pMsg->wParam), (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0,
                                   (GetAsyncKeyState(VK_MENU) & 0x8000) != 0, (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0,
                                   &handled);
        if (handled) return TRUE;
    }
    if (message == WM_SYSKEYUP && pMsg->wParam == VK_MENU && m_Config.m_bAltSwitchAutoClose && m_pMainFrame)
        m_pMainFrame->Post(CTopic(Item("GUI_InsertOrder", "RefreshOffsetFlag")));
    return CMessageLoop::PreTranslateMessage(pMsg);
}

void CVxManager::ApplySettings(CSettingsChangeFlags* flags) {
    // Every apply follows a change of the settings (the options, a snapshot, the guide).
    m_Config.NoteChange();
    if (m_pMainFrame && m_pMainFrame->IsWindow()) m_pMainFrame->ApplySettings(flags);
    for (const WindowEntry& entry : m_WindowList) entry.skin->BroadcastApplySettings(flags);
    if (m_pPromptService) m_pPromptService->PlanCloseReminders();
}

void CVxManager::SaveSettings(CSettingsChangeFlags* flags) {
    if (m_pMainFrame && m_pMainFrame->IsWindow()) m_pMainFrame->SaveSettings(flags);
    for (const WindowEntry& entry : m_WindowList) entry.skin->BroadcastSaveSettings(flags);
}

void CVxManager::KeepChangedSettings() {
    // Only lists whose columns changed are read: an idle terminal reads none.
    VxListAdv::SaveChangedColumns();
    if (m_pMainFrame && m_pMainFrame->IsWindow()) m_pMainFrame->KeepLayout();
    m_Config.SaveChanged();
    // What did not land in the user folder is written again; the trader hears of it once.
    m_Config.Files().WriteAgain();
    AppShell::TellUserFiles(m_Config.Files(), m_pDlgMessageBox);
}

Skin::CSkinDialogBase* CVxManager::FindPane(const std::string& name) const {
    for (const WindowEntry& entry : m_WindowList)
        if (!name.empty() && entry.name == name) return entry.skin;
    return nullptr;
}

HWND CVxManager::PaneWindow(const std::string& name) const {
    for (const WindowEntry& entry : m_WindowList)
        if (!name.empty() && entry.name == name) return *entry.window;
    return 0;
}

void CVxManager::ApplyPaneSettings(const std::string& name, CSettingsChangeFlags* flags) {
    if (Skin::CSkinDialogBase* pane = FindPane(name)) pane->BroadcastApplySettings(flags);
}

void CVxManager::ShowOptionsPage(const std::string& page) { CPaneCreators::ShowOptionsPage(*this, page); }

bool CVxManager::HasUnsentLocalOrders() const { return CPaneCreators::HasUnsentLocalOrders(*this); }

void CVxManager::DeleteUnsentLocalOrders() { CPaneCreators::DeleteUnsentLocalOrders(*this); }

int CVxManager::ShownPositionRows() const { return CPaneCreators::ShownPositionRows(*this); }

void CVxManager::Shutdown() {
    if (m_bShutDown) return;
    m_bShutDown = true;
    delete m_pPopupMenus;
    m_pPopupMenus = nullptr;
    CPaneCreators::DisconnectServices(*this);
    // The split layout goes before the panes: it hands their windows back to the main
    // frame and reads their handles while doing so.
    delete m_pSplitLayout;
    m_pSplitLayout = nullptr;
    for (const WindowEntry& entry : m_WindowList) delete entry.skin;
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    delete m_pPromptService;
    m_pPromptService = nullptr;
    delete m_pOrderService;
    m_pOrderService = nullptr;
    // What fails to land stays with the user folder's door, for the exit's 重试.
    m_Config.Save();
    if (m_pCore) {
        m_pCore->SaveCache(m_Config.GetUserFilePath("datas.xml"));
        // The core goes while windows can still be destroyed, not as a static at exit.
        CVxCore::Shutdown();
        m_pCore = nullptr;
    }
    m_WindowList.clear();
    // No connection test of the server dialog may outlive the message core.
    StopServerConnectTests();
    if (m_bLoopRegistered) {
        AppModule().RemoveMessageLoop();
        m_bLoopRegistered = false;
    }
    // The manager is there until the exit's box is answered: the end of the desktop
    // session cancels it (DesktopSessionEnd).
    AppShell::EndWithUnsavedFiles(m_Config.Files(), m_bSessionEnding);
    if (m_FilesWindow) Platform::DestroyWindow(m_FilesWindow);
    m_FilesWindow = 0;
    if (g_pManager == this) g_pManager = nullptr;
}
