// The main frame: creation, showing, settings, title, closing, tray, wheel, commands.
#include "app/shell/MainFrame.h"

#include <boost/function.hpp>

#include <algorithm>

#include "api/ApiGateway.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "app/shell/CommandBar.h"
#include "app/shell/DialogConnecting.h"
#include "app/shell/MainMenu.h"
#include "app/shell/MarginMonitoring.h"
#include "app/shell/ProgramVersion.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dialogs/DialogChangePassword.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogHTML.h"
#include "dialogs/DialogQuerySettlementInfo.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogTransferMoney.h"
#include "login/DialogLogin.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "settings/ProductName.h"
#include "skin/ProgramIcon.h"
#include "vxnodes/VxNodeFactory.h"

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;

namespace {

using Utility::kProductName;

// The notice of a lost connection during a login goes below the login box (above it when
// the screen has no room there): the trader keeps seeing the server being tried, and the
// rest of the box. With room on neither side it stays where it is.
void PlaceClearOf(HWND notice, HWND login) {
    RECT box{}, own{}, area{};
    ::Platform::GetWindowRect(login, &box);
    ::Platform::GetWindowRect(notice, &own);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    const int width = own.right - own.left, height = own.bottom - own.top, gap = 8;
    int y = box.bottom + gap;
    if (y + height > area.bottom) y = box.top - gap - height;
    if (y < area.top) return;
    const int x = std::clamp((box.left + box.right - width) / 2, area.left, std::max(area.left, area.right - width));
    ::Platform::SetWindowPos(notice, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
constexpr int kLayeredAlphaLimit = 230;  // the options' range: the window never vanishes
// How often settings changed meanwhile are written: a change is on disk within this time,
// however many changes it gathers.
constexpr int kKeepSettingsTimerId = 17228;
constexpr int kKeepSettingsPeriodMs = 2000;
bool g_bWheelForwarding = false;

// The About box (template 9000).
class CDialogAbout : public CDialogImpl<CDialogAbout> {
public:
    enum { IDD = 9000 };
    explicit CDialogAbout(const std::string& versionFull) : m_VersionFull(versionFull) {}
    BEGIN_MSG_MAP(CDialogAbout)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnEnd)
        COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        Skin::SetProgramIcon(m_hWnd);
        CStatic(GetDlgItem(kIconId)).SetBitmap(Skin::ProgramIcon(32));
        SetDlgItemText(1240, AppShell::VersionLine(m_VersionFull));
        CenterWindow(GetParent());
        return TRUE;
    }
    LRESULT OnEnd(WORD, WORD id, HWND, BOOL&) {
        EndDialog(id);
        return 0;
    }
    static constexpr int kIconId = 1241;  // the picture of the program's icon
    std::string m_VersionFull;
};

}  // namespace

CMainFrame::CMainFrame(CVxManager& manager, CConfig& config)
    : Dispatcher::CDispatcherAgent(&m_hWnd, "CMainFrame"), m_Manager(manager), m_Config(config),
      m_pCommandBar(std::make_unique<CVxCommandBarCtrl>(*this)), m_TrayMessage(RegisterWindowMessage("WM_TRAYICON")) {
    m_ScreenLock.m_fnShowFrame = [this](int cmd) { ShowMainWindow(cmd); };
    m_ScreenLock.m_fnSetLocked = [this](bool locked) {
        if (m_Manager.m_pSplitLayout && m_Manager.m_pSplitLayout->GetPopupFrame())
            m_Manager.m_pSplitLayout->GetPopupFrame()->SetLocked(locked);
        UpdateTitle();
    };
    m_ScreenLock.m_fnIsPassword = [](const std::string& typed) {
        if (!CVxCore::HasInstance() || !CVxCore::GetInstance().GetGateway()) return typed.empty();
        return CVxCore::GetInstance().GetGateway()->m_Password.Equals(typed);
    };
}

CMainFrame::~CMainFrame() {
    RemoveTrayIcon();
    m_pCommandBar.reset();
    if (IsWindow()) DestroyWindow();
}

HWND CMainFrame::CreateFrame() {
    const int width = m_Config.m_MainFrameWidth > 0 ? m_Config.m_MainFrameWidth : 1024;
    const int height = m_Config.m_MainFrameHeight > 0 ? m_Config.m_MainFrameHeight : 700;
    return Create(0, CRect(0, 0, width, height), kProductName);
}

BOOL CMainFrame::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0) return FALSE;
    if (ProcessAgentMessage(uMsg, wParam, lParam, lResult)) return TRUE;
    lResult = 0;
    switch (uMsg) {
    case WM_CREATE:
        lResult = OnCreate();
        return TRUE;
    case WM_CLOSE:
        lResult = OnClose();
        return TRUE;
    case WM_SHOWWINDOW:
        OnShowWindow(wParam != 0);
        return FALSE;
    case WM_ACTIVATE:
        // The trader came back to a terminal locked while he was away: the lock box now.
        if (LOWORD(wParam) != WA_INACTIVE && m_ScreenLock.WaitsOnScreen())
            ::Platform::PostMessage(m_hWnd, WM_COMMAND, MainMenu::ID_LOCK, 0);
        return FALSE;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
        return TRUE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
        // Brought back from minimised (a task bar) while locked: the lock box now.
        if ((wParam & 0xFFF0) == SC_RESTORE && m_ScreenLock.IsWaiting()) {
            ::Platform::PostMessage(m_hWnd, WM_COMMAND, MainMenu::ID_LOCK, 0);
            return FALSE;
        }
        // Minimized to the tray only where the desktop has one to bring it back from;
        // elsewhere (a desktop without a tray) minimized as usual.
        return wParam == SC_MINIMIZE && m_Config.m_MinimizeToTray && HideInTray() ? TRUE : FALSE;
    case WM_TIMER:
        if (wParam == static_cast<WPARAM>(kKeepSettingsTimerId)) {
            m_Manager.KeepChangedSettings();
            return TRUE;
        }
        if (wParam != static_cast<WPARAM>(CScreenLock::kTimerId)) return FALSE;
        m_ScreenLock.OnTimer(m_Manager.m_LastActivity, GetTickCount(), m_Config.m_AutoLockTime, m_bFirstShown, m_hWnd);
        return TRUE;
    case WM_MAINFRAME_FIRST_SHOW:
        OnFirstShow();
        return TRUE;
    case WM_SIZE:
        UpdateLayout();
        return TRUE;
    case WM_MOUSEWHEEL:
        lResult = OnMouseWheel(wParam, lParam);
        return TRUE;
    case WM_DESTROY:
        CWindow::KillTimer(CScreenLock::kTimerId);
        CWindow::KillTimer(kKeepSettingsTimerId);
        PostQuitMessage(1);  // the top-level frame ends the loop
        return TRUE;
    default:
        if (uMsg == m_TrayMessage && wParam == kTrayIconId) {
            OnTrayMessage(lParam);
            return TRUE;
        }
        return FALSE;
    }
}

LRESULT CMainFrame::OnCreate() {
    m_pCommandBar->CreateBar(m_hWnd, MainMenu::CreateMainMenu());
    Skin::SetProgramIcon(m_hWnd);
    m_Tray.hWnd = m_hWnd;
    m_Tray.uID = kTrayIconId;
    m_Tray.hIcon = Skin::ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    m_Tray.uCallbackMessage = m_TrayMessage;
    m_Tray.szTip = kProductName;
    CWindow::SetTimer(CScreenLock::kTimerId, CScreenLock::kCheckPeriodMs);
    CWindow::SetTimer(kKeepSettingsTimerId, kKeepSettingsPeriodMs);
    auto show = [this](int cmd) { return boost::function<void()>([this, cmd] { ShowMainWindow(cmd); }); };
    Subscribe(CTopic(Item("GUI_MainFrame", "Show")), show(SW_SHOWNORMAL));
    Subscribe(CTopic(Item("GUI_MainFrame", "ShowNoActive")), show(SW_SHOWNOACTIVATE));
    Subscribe(CTopic(Item("GUI_MainFrame", "Hide")), show(SW_HIDE));
    Subscribe(CTopic(Item("GUI_MainFrame", "Quit")),
              boost::function<void()>([this] { ::Platform::PostMessage(m_hWnd, WM_CLOSE, 0, 0); }));
    Subscribe(CTopic(Item("GUI_Message", "FrontDisconnected")), boost::function<void()>([this] {
                  // Only while the trader waits for a connection: a login under way or the
                  // trading screen. After a login given up the library's retries go on, and
                  // the note would stand over the login box for nothing.
                  const bool awaited = m_bFirstShown || (m_Manager.m_pDlgLogin && m_Manager.m_pDlgLogin->IsAttemptOpen());
                  if (!m_Manager.m_pDlgConnecting || !awaited) return;
                  CDialogConnecting& notice = *m_Manager.m_pDlgConnecting;
                  if (m_bFirstShown)
                      notice.CenterWindow(m_hWnd);
                  else
                      PlaceClearOf(notice.m_hWnd, m_Manager.m_pDlgLogin->m_hWnd);
                  notice.SayConnectionLost();
                  ::Platform::ShowWindow(notice.m_hWnd, SW_SHOW);
              }));
    AppShell::TellMarginMonitoringFailures(*this);
    // Reconnected on a new trading day: the login goes on once the statement is confirmed.
    Subscribe(CTopic(Item("GUI_DialogSettlementInfo", "Show")),
              boost::function<void(const VxDataType::CVxTypeSettlementInfo&)>([this](const auto&) {
                  if (m_Manager.m_pDlgConnecting && m_Manager.m_pDlgConnecting->IsWindowVisible())
                      m_Manager.m_pDlgConnecting->SayStatementWaits();
              }));
    for (const char* ended : {"TradeLoginSuccess", "LoginAbandoned"}) {
        Subscribe(CTopic(Item("GUI_Message", ended)), boost::function<void()>([this] {
                      if (m_Manager.m_pDlgConnecting) ::Platform::ShowWindow(m_Manager.m_pDlgConnecting->m_hWnd, SW_HIDE);
                  }));
    }
    return 0;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'L' && (GetKeyState(VK_CONTROL) & 0x8000) &&
        !(GetKeyState(VK_MENU) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000) && IsProgramWindow(pMsg->hwnd)) {
        SendMessage(WM_COMMAND, MainMenu::ID_LOCK, 0);
        return TRUE;
    }
    if (pMsg->message == WM_SYSKEYDOWN) return OpenMenuByKey(*pMsg) ? TRUE : FALSE;
    return FALSE;
}

bool CMainFrame::OpenMenuByKey(const MSG& msg) {
    // In the main window or the popped-out pane (a dialog's Alt keys are its own), while
    // no modal dialog holds the program; with Ctrl or Shift the keys are something else.
    if (!IsWindowEnabled() || (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_SHIFT) & 0x8000)) return false;
    const HWND root = ::Platform::GetAncestor(msg.hwnd, GA_ROOT);
    const CVxSplitLayout* layout = m_Manager.m_pSplitLayout;
    const CVxSplitLayoutPopupFrame* popped = layout ? layout->GetPopupFrame() : nullptr;
    if (root != m_hWnd && !(popped && popped->IsWindow() && root == popped->m_hWnd)) return false;
    const UINT vk = static_cast<UINT>(msg.wParam);
    const int popup = vk == VK_F10 ? 0 : m_pCommandBar->FindAccessKey(vk);
    if (popup < 0) return false;
    m_pCommandBar->OpenPopup(popup, true);
    return true;
}

bool CMainFrame::IsProgramWindow(HWND hwnd) const {
    // The frame with everything in it or owned by it, and the popped-out pane frame, which
    // has no owner.
    if (!hwnd) return false;
    if (::Platform::GetAncestor(hwnd, GA_ROOTOWNER) == m_hWnd) return true;
    const CVxSplitLayout* layout = m_Manager.m_pSplitLayout;
    const CVxSplitLayoutPopupFrame* popped = layout ? layout->GetPopupFrame() : nullptr;
    return popped && popped->IsWindow() && ::Platform::GetAncestor(hwnd, GA_ROOT) == popped->m_hWnd;
}

void CMainFrame::UpdateLayout() {
    CRect rc;
    GetClientRect(&rc);
    const int bar = m_pCommandBar->IsWindow() ? m_pCommandBar->GetHeight() : 0;
    if (m_pCommandBar->IsWindow()) m_pCommandBar->SetWindowPos(0, 0, 0, rc.Width(), bar, SWP_NOZORDER | SWP_NOACTIVATE);
    CVxSplitLayout* layout = m_Manager.m_pSplitLayout;
    if (layout && layout->GetSplitPane() && layout->GetSplitPane()->IsWindow()) {
        layout->GetSplitPane()->SetWindowPos(0, 0, bar, rc.Width(), std::max(0, rc.Height() - bar),
                                             SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int CMainFrame::ShowMainWindow(int showCommand) {
    if (showCommand != SW_HIDE && m_ScreenLock.IsWaiting()) {
        // Brought back while locked: the lock box comes first, the frame after the unlock.
        ::Platform::PostMessage(m_hWnd, WM_COMMAND, MainMenu::ID_LOCK, 0);
        return IsWindowVisible();
    }
    if (showCommand == SW_HIDE || m_bFirstShown) {
        const int wasShown = ShowWindow(showCommand);
        // Back from the tray, with the windows that went there with it.
        if (showCommand != SW_HIDE) m_TrayPutAway.BringBack();
        return wasShown;
    }
    ::Platform::PostMessage(m_hWnd, WM_MAINFRAME_FIRST_SHOW, 0, 0);
    m_bFirstShown = true;
    ++m_Config.m_RunTimes;
    if (!m_Config.m_bGuideFinished) {
        // Over the trading screen about to show, which keeps the keyboard.
        if (m_Manager.m_pDlgGuide) m_Manager.m_pDlgGuide->Start(false);
        auto group = m_Config.m_CustomInstruments.find(m_Config.m_CurrentCustomGroup);
        if (group != m_Config.m_CustomInstruments.end() && group->second.Instruments.empty() && CVxCore::HasInstance()) {
            auto& ids = group->second.Instruments;
            for (const auto& entry : CVxCore::GetInstance().Positions()) {
                const auto& id = entry.second.InstrumentID;
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
        }
    }
    return 0;
}

void CMainFrame::OnFirstShow() {
    m_Manager.ApplySettings(nullptr);
    if (m_Manager.m_pDlgHTML && m_Manager.m_pDlgHTML->IsWindowVisible()) ::Platform::SetFocus(m_Manager.m_pDlgHTML->m_hWnd);
    CVxSplitLayout* layout = m_Manager.m_pSplitLayout;
    if (!layout) return;
    for (const char* panel : {"横条下单板", "竖条下单板", "标准下单板"}) layout->SetFocusedPane(m_Manager.PaneWindow(panel));
}

void CMainFrame::ApplySettings(const CSettingsChangeFlags* flags) {
    if (!flags || flags->bLayout) {
        if (::Platform::IsIconic(m_hWnd)) ShowMainWindow(SW_RESTORE);
        CVxSplitLayout* layout = m_Manager.m_pSplitLayout;
        if (layout) layout->Create(m_hWnd);
        const int width = std::max(kMinTrackWidth, m_Config.m_MainFrameWidth);
        const int height = std::max(kMinTrackHeight, m_Config.m_MainFrameHeight);
        // A frame maximised on the screen that stays maximised is laid out where it is:
        // hidden and shown again, given its normal size or centred meanwhile, it raced the
        // window manager, which then showed it at its normal size.
        const bool staysMaximized = IsWindowVisible() && ::Platform::IsZoomed(m_hWnd) && m_Config.m_bMaximized;
        SetWindowPos(m_Config.m_AlwayseTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, width, height,
                     staysMaximized ? SWP_NOMOVE | SWP_NOSIZE : SWP_NOMOVE | SWP_HIDEWINDOW);
        UpdateLayout();
        if (layout) layout->ApplyLayout();
        if (!staysMaximized) {
            if (!flags || flags->bReset) CenterWindow();
            // A size stored on another screen, or at another scale, fits this one.
            ::Platform::FitWindowToWorkArea(m_hWnd);
        }
        // An amount of transparency, kept within what the options offer.
        const int alpha = std::clamp(m_Config.m_LayeredWindowAlpha, 0, kLayeredAlphaLimit);
        const DWORD exStyle = GetWindowExStyle(m_hWnd);
        const DWORD wanted = alpha ? (exStyle | WS_EX_LAYERED) : (exStyle & ~WS_EX_LAYERED);
        if (wanted != exStyle) ::Platform::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(wanted));
        ::Platform::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(255 - alpha), LWA_ALPHA);
        ShowMainWindow(m_Config.m_bMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        if (layout) layout->FocusPreferredPane();
    }
    UpdateTitle();
    m_pCommandBar->ApplySettings(flags);
    ::Platform::SetForegroundWindow(m_hWnd);
}

void CMainFrame::SaveSettings(const CSettingsChangeFlags* flags) {
    if (flags && !flags->bLayout) return;
    StoreLayout(true);
}

void CMainFrame::KeepLayout() {
    // Minimized or in the tray, the window tells nothing of its layout: it stays as kept.
    if (m_bFirstShown && IsWindowVisible() && !::Platform::IsIconic(m_hWnd)) StoreLayout(false);
}

void CMainFrame::StoreLayout(bool restore) {
    CRect rc;
    GetWindowRect(&rc);
    if (rc.Width() < kMinTrackWidth || rc.Height() < kMinTrackHeight) return;
    // A locked screen keeps the frame out of sight (the session may end while locked): it
    // is maximised as it was when locked, and its normal size stays as last kept. The
    // normal size shows only in the normal state.
    const bool maximized = m_ScreenLock.IsLocked() ? m_ScreenLock.WasMaximized() : ::Platform::IsZoomed(m_hWnd) != FALSE;
    const bool readSize = !maximized || (restore && !m_ScreenLock.IsLocked());
    if (maximized && readSize) {
        ShowMainWindow(SW_SHOWNORMAL);
        GetWindowRect(&rc);
    }
    const int width = readSize ? rc.Width() : m_Config.m_MainFrameWidth;
    const int height = readSize ? rc.Height() : m_Config.m_MainFrameHeight;
    CSplitterLayoutInfo tree(m_Config.m_SplitterLayout);
    if (m_Manager.m_pSplitLayout) m_Manager.m_pSplitLayout->StoreLayout(tree);
    if (maximized && readSize) ShowMainWindow(SW_SHOWMAXIMIZED);
    // Only what differs is a change of the settings (the frame's timer stores it often).
    if (m_Config.m_bMaximized == (maximized ? 1 : 0) && m_Config.m_MainFrameWidth == width &&
        m_Config.m_MainFrameHeight == height && tree.IsStoredAs(m_Config.m_SplitterLayout))
        return;
    m_Config.m_bMaximized = maximized ? 1 : 0;
    m_Config.m_MainFrameWidth = width;
    m_Config.m_MainFrameHeight = height;
    m_Config.m_SplitterLayout = tree;
    m_Config.NoteChange();
}

void CMainFrame::OnLoginSuccess(const VxDataType::CVxStructInvestor& investor) {
    m_Investor = investor;
    UpdateTitle();
}

void CMainFrame::UpdateTitle() {
    const std::string base = m_TitleText.empty() ? std::string(kProductName) : m_TitleText;
    const std::string name = m_Investor.InvestorName.ToString();
    // Locked, the title bar and the task bar name the program, not the account.
    const bool named = !m_Config.m_MinimizeToTray && !name.empty() && !m_ScreenLock.IsLocked();
    SetWindowText(named ? name + " - " + base : base);
}

bool CMainFrame::SelectCustomGroup(const std::string& group) { return m_pCommandBar->SelectGroupTab(group); }

void CMainFrame::LockScreen() { m_ScreenLock.Lock(m_hWnd); }

LRESULT CMainFrame::OnClose() {
    std::string caption = "注意";
    std::string text = std::string("您确定要退出") + kProductName + "吗?\n";
    UINT style = MB_OKCANCEL | MB_ICONQUESTION;
    const bool unsent = m_Manager.HasUnsentLocalOrders();
    if (unsent) {
        caption = "警告";
        text = std::string("您有未发送的本地条件单或预埋单，退出") + kProductName + "后将全部删除!\n";
        // What 确定 deletes cannot be had back: Enter typed from habit answers 取消.
        style = MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2;
    }
    if (IsWindowVisible() || m_bTrayInstalled) {
        if (MessageBox(m_hWnd, text, caption, style) != IDOK) return 0;
        // What the trader agreed to delete is deleted: the next start tells none of it as
        // lost. Closed without the question, they stay for it to tell.
        if (unsent) m_Manager.DeleteUnsentLocalOrders();
    }
    CloseWithoutAsking();
    return 0;
}

void CMainFrame::CloseWithoutAsking() {
    if (m_bFirstShown) SaveSettings(nullptr);
    DestroyWindow();
}

void CMainFrame::OnShowWindow(bool shown) {
    if (shown) RemoveTrayIcon();
}

bool CMainFrame::HideInTray() {
    if (!m_bTrayInstalled) {
        m_Tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        m_bTrayInstalled = Shell_NotifyIcon(NIM_ADD, &m_Tray) != FALSE;
    }
    if (!m_bTrayInstalled) return false;
    m_TrayPutAway.PutAway({m_hWnd});
    ShowMainWindow(SW_HIDE);
    return true;
}

void CMainFrame::RemoveTrayIcon() {
    if (!m_bTrayInstalled) return;
    m_Tray.uFlags = 0;
    Shell_NotifyIcon(NIM_DELETE, &m_Tray);
    m_bTrayInstalled = false;
}

void CMainFrame::OnTrayMessage(LPARAM mouseMessage) {
    if (mouseMessage == WM_RBUTTONUP) {
        CMenu menu(MainMenu::CreateTrayMenu());
        SetMenuDefaultItem(menu, 0, TRUE);
        ::Platform::SetForegroundWindow(m_hWnd);
        POINT pt{};
        GetCursorPos(&pt);
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, m_hWnd);
        ::Platform::PostMessage(m_hWnd, WM_NULL, 0, 0);
    } else if ((mouseMessage == WM_LBUTTONUP || mouseMessage == WM_LBUTTONDBLCLK) && m_bTrayInstalled) {
        // One click brings the terminal back, as the desktop's tray icons do; the second
        // of a double click finds it back already, the icon gone, and leaves the keyboard
        // where the first gave it.
        ::Platform::SetForegroundWindow(m_hWnd);
        CMenu menu(MainMenu::CreateTrayMenu());
        SendMessage(WM_COMMAND, menu.GetMenuItemID(0), 0);
    }
}

LRESULT CMainFrame::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const HWND target = WindowFromPoint(pt);
    // The pane under the pointer scrolls, not the one with the focus.
    if (target && target != m_hWnd && !g_bWheelForwarding && GetAncestor(target, GA_ROOT) == m_hWnd) {
        g_bWheelForwarding = true;
        ::Platform::SendMessage(target, WM_MOUSEWHEEL, wParam, lParam);
        g_bWheelForwarding = false;
    }
    return 0;
}

void CMainFrame::ToggleDepthPane() {
    VxDataType::CVxStructPaneConfig depth;
    if (!m_Config.m_PaneConfig.Find("多档行情", depth)) return;
    const bool wasVisible = depth.IsVisible;
    depth.IsVisible = !wasVisible;
    CVxSplitLayout* layout = m_Manager.m_pSplitLayout;
    const HWND view = m_Manager.PaneWindow("多档行情");
    if (wasVisible) {
        // The split pane hands the view to its own parent, so no collapsing pane takes it along.
        if (layout && layout->GetSplitPane() && view) layout->GetSplitPane()->DetachClientView(view);
    } else {
        VxDataType::CVxStructPaneConfig other;
        std::string neighbour = "报价表";
        if (m_Config.m_PaneConfig.Find("竖条下单板", other) && other.IsVisible) {
            neighbour = "所有委托单";
        } else if (m_Config.m_PaneConfig.Find("报价表", other)) {
            depth.HideTitle = other.HideTitle;
        }
        m_Config.m_PaneConfig.Set(depth);
        if (layout && view) layout->ShowPane(view, m_Manager.PaneWindow(neighbour));
    }
    m_Config.m_PaneConfig.Set(depth);
    m_Config.NoteChange();
    m_Manager.ApplyPaneSettings("多档行情", nullptr);
    m_pCommandBar->UpdateDepthCheck();
}

void CMainFrame::ShowAbout() {
    CDialogAbout about(m_Config.DefVerFull);
    about.DoModal(GetActiveWindow());
}

void CMainFrame::ShowHelp() {
    const std::string help = Utility::GetModulePath("VxHelp.chm");
    if (ShellExecute(0, "open", help, std::string(), std::string(), SW_SHOWNORMAL) <= 32)
        MessageBox(m_hWnd, "无法打开帮助文件 VxHelp.chm", "错误", MB_ICONERROR);
}

bool CMainFrame::OnCommand(int id) {
    using namespace MainMenu;
    CVxManager& m = m_Manager;
    if (id >= kFirstRuntimeCommand && id <= ConfigSnapshots::kLastSavedCommand) {
        m_pCommandBar->OnMenuItemCommand(id);
        return true;
    }
    switch (id) {
    case ID_CHANGE_PASSWORD:
        if (m.m_pDlgChangePassword) m.m_pDlgChangePassword->Show();
        return true;
    case ID_TRANSFER:
        if (m.m_pDlgTransferMoney) {
            m.m_pDlgTransferMoney->ResetInputs();
            Dialogs::ShowCentred(m.m_pDlgTransferMoney->m_hWnd);
        }
        return true;
    case ID_QUERY_ACCOUNT:
        CVxNodeFactory::GetInstance()->CreateAndCall("USER_FUNCTION", "QryAccount", VxDataType::CVxParam(), CTopic(),
                                                     std::string(), nullptr);
        return true;
    case ID_SETTLEMENT_HISTORY:
        if (m.m_pDlgQuerySettlementInfo) ::Platform::ShowWindow(m.m_pDlgQuerySettlementInfo->m_hWnd, SW_SHOW);
        return true;
    case ID_HELP:
        ShowHelp();
        return true;
    case ID_OPTIONS:
        m.ShowOptionsPage("自选合约");
        return true;
    case ID_GUIDE:
        if (m.m_pDlgGuide) m.m_pDlgGuide->Start();
        return true;
    case ID_SHOW_MAIN:
        ShowMainWindow(SW_SHOW);
        return true;
    case ID_LOCK:
        if (m_bFirstShown) LockScreen();
        return true;
    case ID_REPORT:
    case ID_REPORT_TODAY:
    case ID_REPORT_WEEK:
    case ID_REPORT_MONTH:
        // Every report command opens the dialog; the quick ones then run their period.
        if (m.m_pDlgReport) {
            m.m_pDlgReport->ShowDialog();
            if (id != ID_REPORT) m.m_pDlgReport->QuickReport(id - ID_REPORT_TODAY);
        }
        return true;
    case ID_SAVE_CONFIG:
        m_pCommandBar->Snapshots().SaveConfiguration(GetActiveWindow());
        return true;
    case ID_CFMMC:
        AppShell::OpenMarginMonitoringCentre(*this);
        return true;
    case ID_DEFAULT_VOLUMES:
        m.ShowOptionsPage("下单/常规/默认手数");
        return true;
    case ID_DEPTH:
        ToggleDepthPane();
        return true;
    case ID_APP_ABOUT:
        ShowAbout();
        return true;
    case ID_APP_EXIT:
        ::Platform::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        return true;
    default:
        return false;
    }
}
