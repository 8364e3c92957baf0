// The application manager: the one application object of the process and the GUI
// thread's message loop. It creates, in order, the main frame, the split layout, the
// popup-menu manager, the panes and dialogs (through their creators, into the window
// list), the log file, the trading core and the node factory; loads the node-editor
// plug-ins named on the command line; then creates the windows (the login dialog shown,
// the main frame hidden) and the services (prompt service, order service). Its loop notes the last user activity for the lock screen and routes
// keystrokes to the keyboard order service. ApplySettings and SaveSettings carry
// settings to every window and back. The shutdown deletes everything in order, saves the
// settings and the core's instrument and rate cache (what does not land is shown to the
// trader once the windows are gone, with 重试; nobody is asked when the desktop ends the
// session), and shuts the core down.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "skin/SettingsChangeFlags.h"

class CConfig;
class CMainFrame;
class CVxPopupMenuManager;
class CVxSplitLayout;
class ServiceUserPrompt;
class ServiceUserOrderAction;
class CDialogLogin;
class CDialogMessageBox;
class CDialogTextBox;
class CDialogChangePassword;
class CDialogConnecting;
class CDialogSettlementInfo;
class CDialogQuerySettlementInfo;
class CDialogTransferMoney;
class CDialogReport;
class CDialogHTML;
class CDialogGuide;
class CDialogOption;
class CVxCore;
class CViewInsertOrderStand;
class CViewInsertOrderHorizon;
class CViewInsertOrderVertical;
class CViewInstrument;
class CViewQuoteList;
class CViewQuoteBlock;
class CViewQuoteDeep;
class CViewPosition;
class CViewOrderAlive;
class CViewOrderAll;
class CViewOrderParked;
class CViewTrade;
class CViewStatusbar;
class CViewBanner;
class CViewLog;
class COrderEntryBridge;
namespace Skin {
class CSkinDialogBase;
}
namespace VxLog {
class CLogger;
}

class CVxManager : public Platform::CMessageLoop {
public:
    // One registered pane or window of the window list: its display name (empty for
    // dialogs), its skin part and its window-handle member.
    struct WindowEntry {
        std::string name;
        Skin::CSkinDialogBase* skin;
        Platform::HWND* window;
        Platform::HWND parent;  // set by CreateWindows
    };

    CVxManager();
    ~CVxManager() override;
    CVxManager(const CVxManager&) = delete;
    CVxManager& operator=(const CVxManager&) = delete;

    // The life of the user interface: the exit code of the quit message, or 0 when the
    // main frame cannot be created.
    int Run(const std::string& commandLine);

    // Registers the manager as the GUI thread's loop (Run and CreateObjects do it first).
    void RegisterMessageLoop();
    // The steps of Run, in order.
    void CreateObjects();
    void LoadNodeEditPlugins(const std::string& commandLine);
    bool CreateWindows();
    void CreateServices();
    // The shutdown; run by the destructor, once.
    void Shutdown();
    // Writes the settings that changed since they were last written (the main frame's
    // timer runs it every few seconds), so that a terminal killed or crashed keeps them:
    // what the windows keep in the settings is taken first, without moving a window (the
    // columns of the lists whose columns changed, the frame's layout), and only a change
    // is written. A save that failed is made again at every run until it
    // lands; the trader is told of the failure once, in the message box.
    void KeepChangedSettings();

    // Activity for the lock screen, fast keys for the order service, the frame's filters.
    Platform::BOOL PreTranslateMessage(Platform::MSG* pMsg) override;

    // The settings broadcast; null flags: every group.
    void ApplySettings(CSettingsChangeFlags* flags);
    void SaveSettings(CSettingsChangeFlags* flags);
    // The service ("SYSTEM", "GetLoggerPtr"): the logger registry.
    void GetLoggerPtr(VxLog::CLogger** out);

    // Panes by display name: the skin part (null when none), its window (0 when none).
    Skin::CSkinDialogBase* FindPane(const std::string& name) const;
    Platform::HWND PaneWindow(const std::string& name) const;
    // One pane's apply-settings operation.
    void ApplyPaneSettings(const std::string& name, CSettingsChangeFlags* flags);
    // The options dialog on a page path.
    void ShowOptionsPage(const std::string& page);
    // Whether the parked-order pane holds local orders that quitting would drop.
    bool HasUnsentLocalOrders() const;
    // The trader quits and chose to delete them.
    void DeleteUnsentLocalOrders();
    // Rows the positions pane's main list shows.
    int ShownPositionRows() const;

    const std::vector<WindowEntry>& GetWindowList() const { return m_WindowList; }
    CConfig& GetConfig() const { return m_Config; }

    // Tick of the last mouse move or key press (the lock screen's idle time).
    Platform::DWORD m_LastActivity;
    // The desktop is ending the session (DesktopSessionEnd): nobody is asked any more.
    bool m_bSessionEnding = false;

    CMainFrame* m_pMainFrame = nullptr;
    CVxSplitLayout* m_pSplitLayout = nullptr;
    CVxPopupMenuManager* m_pPopupMenus = nullptr;
    CViewInsertOrderStand* m_pViewOrderStand = nullptr;
    CViewInsertOrderHorizon* m_pViewOrderHorizon = nullptr;
    CViewInsertOrderVertical* m_pViewOrderVertical = nullptr;
    CViewInstrument* m_pViewInstrument = nullptr;
    CViewQuoteList* m_pViewQuoteList = nullptr;
    CViewQuoteBlock* m_pViewQuoteBlock = nullptr;
    CViewQuoteDeep* m_pViewQuoteDeep = nullptr;
    CViewPosition* m_pViewPosition = nullptr;
    CViewOrderAlive* m_pViewOrderAlive = nullptr;
    CViewOrderAll* m_pViewOrderAll = nullptr;
    CViewOrderParked* m_pViewOrderParked = nullptr;
    CViewTrade* m_pViewTrade = nullptr;
    CViewStatusbar* m_pViewStatusbar = nullptr;
    CViewBanner* m_pViewBanner = nullptr;
    CViewLog* m_pViewLog = nullptr;
    CDialogOption* m_pDlgOption = nullptr;
    CDialogLogin* m_pDlgLogin = nullptr;
    CDialogMessageBox* m_pDlgMessageBox = nullptr;
    CDialogTextBox* m_pDlgTextBox = nullptr;
    CDialogChangePassword* m_pDlgChangePassword = nullptr;
    CDialogConnecting* m_pDlgConnecting = nullptr;
    CDialogSettlementInfo* m_pDlgSettlementInfo = nullptr;
    CDialogQuerySettlementInfo* m_pDlgQuerySettlementInfo = nullptr;
    CDialogTransferMoney* m_pDlgTransferMoney = nullptr;
    CDialogReport* m_pDlgReport = nullptr;
    CDialogHTML* m_pDlgHTML = nullptr;
    CDialogGuide* m_pDlgGuide = nullptr;
    CVxCore* m_pCore = nullptr;  // not owned
    ServiceUserPrompt* m_pPromptService = nullptr;
    ServiceUserOrderAction* m_pOrderService = nullptr;
    // The order entry's view of the shell (installed with the services).
    COrderEntryBridge* m_pOrderEntryBridge = nullptr;

private:
    friend struct CPaneCreators;
    // Appends a pane or dialog to the window list (and a pane to the split layout).
    void AddWindow(const std::string& name, Skin::CSkinDialogBase* skin, Platform::HWND* window,
                   const std::string& description, int layoutFlags, bool pane);
    // Loads one node-editor plug-in and calls its entry point (NodeEditPlugin.h).
    void LoadNodeEditPlugin(const std::string& library);

    CConfig& m_Config;
    std::vector<WindowEntry> m_WindowList;
    bool m_bShutDown = false;
    bool m_bLoopRegistered = false;
    // Runs what the user folder's door hands back to this thread.
    Platform::HWND m_FilesWindow = 0;
};

// The application manager while it exists (set by its constructor).
extern CVxManager* g_pManager;
