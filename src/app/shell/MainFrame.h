// The main frame: the terminal's one top-level window. The command bar (menu and
// custom-group tabs) runs along its top; below it the split layout docks every pane.
// Created hidden while the login dialog shows, it appears on ("GUI_MainFrame", "Show")
// after the login: the first show applies all settings (size, layout, transparency).
// It owns the exit question (a warning while unsent local orders exist), minimising to
// the tray, the reconnect notice while the trading front is lost, the lock screen and its
// idle check, the mouse wheel forwarded to the pane under the pointer, and the About box.
#pragma once

#include <memory>
#include <string>

#include "app/shell/AutoLock.h"
#include "datatype/VxMarket.h"
#include "dispatcher/DispatcherAgent.h"
#include "platform/ui/Application.h"
#include "platform/ui/Shell.h"
#include "platform/ui/WindowImpl.h"
#include "skin/MsgMapNames.h"
#include "skin/SettingsChangeFlags.h"

class CConfig;
class CVxManager;
class CVxCommandBarCtrl;

class CMainFrame : public Platform::CWindowImpl<CMainFrame, Platform::CWindow, Platform::CFrameWinTraits>,
                   public Dispatcher::CDispatcherAgent,
                   public Platform::CMessageFilter {
public:
    DECLARE_WND_CLASS_EX("VxMainFrame", ::Platform::CS_HREDRAW | ::Platform::CS_VREDRAW | ::Platform::CS_DBLCLKS,
                         ::Platform::COLOR_BTNFACE)

    // Ids of the tray icon and of the idle-check timer.
    static constexpr Platform::UINT kTrayIconId = 10013;
    static constexpr int kMinTrackWidth = 200;
    static constexpr int kMinTrackHeight = 100;

    CMainFrame(CVxManager& manager, CConfig& config);
    ~CMainFrame() override;

    // Creates the hidden window with the settings' size; 0 when it cannot be made.
    Platform::HWND CreateFrame();

    // Shows or hides; the first command other than SW_HIDE runs the first show instead.
    int ShowMainWindow(int showCommand);
    void ApplySettings(const CSettingsChangeFlags* flags);
    void SaveSettings(const CSettingsChangeFlags* flags);
    // The layout into the settings as SaveSettings keeps it, without moving the window: a
    // maximized window keeps the normal size last taken.
    void KeepLayout();
    // Keeps the investor and sets the title.
    void OnLoginSuccess(const VxDataType::CVxStructInvestor& investor);
    bool SelectCustomGroup(const std::string& group);
    void LockScreen();
    bool IsLocked() const { return m_ScreenLock.IsLocked(); }
    // The end of the exit once it is agreed (also when the desktop ends the session):
    // keeps the layout in the settings and destroys the window, which ends the loop.
    void CloseWithoutAsking();

    // Ctrl+L in any window of the program (IsProgramWindow) locks it; Alt with a menu's
    // access key, or F10, opens that menu (the first) of the command bar.
    Platform::BOOL PreTranslateMessage(Platform::MSG* pMsg) override;
    bool IsProgramWindow(Platform::HWND hwnd) const;

    CVxManager& GetManager() { return m_Manager; }
    CConfig& GetConfig() { return m_Config; }
    CVxCommandBarCtrl& GetCommandBar() { return *m_pCommandBar; }
    CScreenLock& GetScreenLock() { return m_ScreenLock; }
    bool IsFirstShown() const { return m_bFirstShown; }
    bool IsTrayIconInstalled() const { return m_bTrayInstalled; }
    const std::string& GetTitleText() const { return m_TitleText; }
    // The broker's title-bar text; the login dialog sets it before the login completes.
    void SetTitleText(const std::string& text) { m_TitleText = text; }
    Platform::UINT GetTrayMessage() const { return m_TrayMessage; }

    Platform::BOOL ProcessWindowMessage(Platform::HWND hWnd, Platform::UINT uMsg, Platform::WPARAM wParam,
                                        Platform::LPARAM lParam, Platform::LRESULT& lResult,
                                        Platform::DWORD dwMsgMapID = 0) override;

private:
    Platform::LRESULT OnCreate();
    Platform::LRESULT OnClose();
    void OnShowWindow(bool shown);
    bool OnCommand(int id);
    void OnFirstShow();
    void OnTrayMessage(Platform::LPARAM mouseMessage);
    Platform::LRESULT OnMouseWheel(Platform::WPARAM wParam, Platform::LPARAM lParam);
    void UpdateLayout();
    void UpdateTitle();
    void ToggleDepthPane();
    void ShowAbout();
    void ShowHelp();
    void RemoveTrayIcon();
    // Hides the window behind a tray icon; false (nothing done) without a tray.
    bool HideInTray();
    // A menu opened by the keyboard from the main window or the popped-out pane.
    bool OpenMenuByKey(const Platform::MSG& msg);
    // The layout into the settings; restore: a maximized window is shown in its normal
    // size for a moment to read it.
    void StoreLayout(bool restore);

    CVxManager& m_Manager;
    CConfig& m_Config;
    std::unique_ptr<CVxCommandBarCtrl> m_pCommandBar;
    VxDataType::CVxStructInvestor m_Investor;
    bool m_bFirstShown = false;
    std::string m_TitleText;
    Platform::UINT m_TrayMessage;
    Platform::NOTIFYICONDATA m_Tray;
    bool m_bTrayInstalled = false;
    CWindowsPutAway m_TrayPutAway;  // the windows that went into the tray with the frame
    CScreenLock m_ScreenLock;
};
