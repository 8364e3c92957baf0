// The whole terminal as the trader sees it: the program's icon and its one name on the
// frame and the About box, the command bar's group tabs, Ctrl+L from every window, a
// colour scheme chosen in the options reaching every pane's tab strip, and pictures for
// looking at: the main window in every shipped colour scheme and the settlement,
// transfer, conditional-order and options dialogs (written to the test's working folder).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TerminalFixture.h"
#include "TestSupport.h"
#include "app/docking/DotNetButtonTabCtrl.h"
#include "app/docking/DotNetTabCtrl.h"
#include "app/docking/Pane.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/layout/VxSplitLayoutPopupFrame.h"
#include "app/shell/CommandBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MainMenu.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dialogs/DialogTransferMoney.h"
#include "options/DialogOption.h"
#include "options/OptionPage.h"
#include "options/SchemeFile.h"
#include "orderentry/DialogOrderCondition.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "settings/ProductName.h"
#include "skin/SkinElement.h"
#include "skin/SkinGdi.h"

namespace TerminalTest {
namespace {

// The frame and the About box show the program's icon and its one name.
TEST_F(Terminal, TheProgramsIconAndNameOnTheFrameAndTheAboutBox) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CMainFrame& frame = *manager.m_pMainFrame;
    EXPECT_EQ(frame.GetWindowText(), Utility::kProductName);
    EXPECT_NE(frame.SendMessage(WM_GETICON, ICON_SMALL), 0);
    EXPECT_NE(frame.SendMessage(WM_GETICON, ICON_BIG), 0);

    std::string caption;
    bool icon = false, picture = false;
    SetModalDialogHook([&](HWND dlg) {
        caption = GetWindowText(dlg);
        icon = SendMessage(dlg, WM_GETICON, ICON_SMALL, 0) != 0 && SendMessage(dlg, WM_GETICON, ICON_BIG, 0) != 0;
        HBITMAP shown = reinterpret_cast<HBITMAP>(SendDlgItemMessage(dlg, 1241, STM_GETIMAGE, IMAGE_BITMAP, 0));
        SIZE size{};
        picture = shown && GetBitmapSize(shown, &size) && size.cx == 32;
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));
    });
    frame.SendMessage(WM_COMMAND, 57664, 0);
    SetModalDialogHook(nullptr);
    EXPECT_EQ(caption, std::string("关于 ") + Utility::kProductName);
    EXPECT_TRUE(icon);
    EXPECT_TRUE(picture) << "the About box shows the program's icon";
}

// The command bar's group tabs: one per group, the current one framed with its name in
// bold, every name shown whole; a click makes that group current, the tab's tip says so.
TEST_F(Terminal, CommandBarGroupTabsShowTheCurrentGroupInBold) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CMainFrame& frame = *manager.m_pMainFrame;
    CConfig& config = CConfig::GetInstance();
    config.m_CustomInstruments = VxDataType::CVxCustomInstrumentList();
    for (const char* name : {"自选一组", "自选二组"}) {
        VxDataType::CVxStructCustomInstrument group;
        group.GroupName = name;
        config.m_CustomInstruments.Set(group);
    }
    config.m_CurrentCustomGroup = "自选一组";
    frame.ShowMainWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));
    CVxCommandBarCtrl& bar = frame.GetCommandBar();
    CSettingsChangeFlags groups;
    groups.bCustomInstruments = true;
    bar.ApplySettings(&groups);
    DockSplitTab::CDotNetButtonTabCtrl& tabs = bar.GetGroupTabs();
    ASSERT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetCurSel(), 0);

    // The dark pixels of a tab's name: more in bold.
    auto ink = [&](int index) {
        RECT rc{};
        tabs.GetItemRect(index, rc);
        HBITMAP picture = Testing::CaptureWindow(tabs);
        int n = 0;
        for (int x = rc.left + 1; x < rc.right - 1; ++x) {
            for (int y = rc.top + 1; y < rc.bottom - 1; ++y) {
                const COLORREF c = GetBitmapPixel(picture, x, y);
                n += GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110;
            }
        }
        DeleteObject(picture);
        return n;
    };
    const int firstBold = ink(0), secondPlain = ink(1);
    RECT second{};
    tabs.GetItemRect(1, second);
    EXPECT_EQ(Testing::HoverForToolTip(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2),
              "单击切换到自选二组");
    Testing::Click(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
    EXPECT_EQ(config.m_CurrentCustomGroup, "自选二组");
    EXPECT_EQ(tabs.GetCurSel(), 1);
    const int firstPlain = ink(0), secondBold = ink(1);
    EXPECT_GT(firstBold, firstPlain * 5 / 4) << "the current group's name is bold";
    EXPECT_GT(secondBold, secondPlain * 5 / 4);

    // Both names fit whole: the strip is as wide as the tabs need with either one bold.
    RECT strip{}, last{};
    tabs.GetClientRect(&strip);
    tabs.GetItemRect(1, last);
    EXPECT_LE(last.right, strip.right);
    EXPECT_EQ(tabs.GetWholeWidth(), strip.right);
}


// Ctrl+L locks the terminal wherever the keyboard is: in the main window, in a window it
// owns, and in the popped-out pane frame, which is no window of the main frame's.
TEST_F(Terminal, CtrlLLocksFromEveryWindowOfTheProgram) {
    CVxManager manager;
    manager.RegisterMessageLoop();
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CMainFrame& frame = *manager.m_pMainFrame;
    frame.ShowMainWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));
    int locks = 0;
    SetModalDialogHook([&](HWND dlg) {
        ++locks;
        Testing::ClickCenter(GetDlgItem(dlg, IDOK));  // no login: the empty password unlocks
    });
    const HWND panel = manager.PaneWindow("标准下单板");
    Testing::PressKey(frame.GetCommandBar(), 'L', MOD_CONTROL);
    EXPECT_EQ(locks, 1) << "from the main window";
    manager.m_pSplitLayout->PopOutView(panel, -1, -1);
    CVxSplitLayoutPopupFrame* popped = manager.m_pSplitLayout->GetPopupFrame();
    ASSERT_TRUE(Testing::PumpUntil([&] { return popped->GetHostedView() == panel && popped->IsWindowVisible(); }));
    Testing::PressKey(panel, 'L', MOD_CONTROL);
    EXPECT_EQ(locks, 2) << "from the popped-out pane";
    SetModalDialogHook(nullptr);
    manager.m_pSplitLayout->ApplyLayout();
}

// A colour scheme chosen in the options (显示/常规, 全局配色方案) reaches the tab strip of
// every docked pane at once, as the screen shows it (no fresh rendering, so a strip left
// unpainted after the change would show its old colours): the skin's "SplitPane"
// background and selected-tab face (the focus keys in the pane holding the keyboard), dark
// in the dark scheme; in the light scheme, which sets only the focus keys, the colours
// derived from the system's elsewhere. In both the pane holding the keyboard shows it.
TEST_F(Terminal, TheSchemeChosenInTheOptionsReachesEveryTabStripAtOnceAndBack) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CMainFrame& frame = *manager.m_pMainFrame;
    frame.ShowMainWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));
    std::map<std::string, std::string> files;  // skin file to scheme name
    std::map<std::string, std::string> schemes;
    ASSERT_TRUE(Option::ReadSkinFileSchemes(Utility::GetModulePath("config/skinfiles.xml"), schemes));
    for (const auto& [name, file] : schemes) files[file] = name;
    ASSERT_TRUE(files.count("skin_dark.xml") && files.count("skin_normal.xml"));

    auto choose = [&](const std::string& scheme) {
        manager.ShowOptionsPage("显示/常规");
        HWND options = manager.m_pDlgOption->m_hWnd;
        ASSERT_TRUE(Testing::PumpUntil([&] { return IsWindowVisible(options) != FALSE; }));
        HWND combo = GetDlgItem(manager.m_pDlgOption->GetCurrentPage()->GetPageWindow(), 1156);
        ASSERT_TRUE(Testing::ChooseComboItem(combo, scheme)) << scheme;
        Testing::ClickCenter(GetDlgItem(options, IDOK));
        ASSERT_FALSE(IsWindowVisible(options));
    };
    // The colour a strip shows for a "SplitPane" key, or the look's own without the key.
    auto skinned = [](const std::string& key, bool focus, bool brush, COLORREF fallback) {
        const Skin::CSkinElement* look = Skin::FindSection("SplitPane");
        const std::string name = focus ? key + "Focus" : key;
        const Skin::CSkinItemBrush* item = nullptr;
        COLORREF c = fallback;
        if (look && brush && look->FindBrush(name, item)) c = item->color;
        if (look && !brush) look->FindColor(name, c);
        return c;
    };
    auto luma = [](COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; };
    auto dark = [&](COLORREF c) { return luma(c) < 96; };
    auto light = [&](COLORREF c) { return luma(c) > 192; };

    for (const char* file : {"skin_dark.xml", "skin_normal.xml"}) {
        const bool inDark = std::string(file) == "skin_dark.xml";
        choose(files[file]);
        ASSERT_NE(Skin::FindSection("SplitPane"), nullptr) << file;
        EXPECT_NE(skinned("clrSelectedTab", true, false, 0), skinned("clrSelectedTab", false, false, GetSysColor(COLOR_BTNFACE)))
            << file << ": the selected tab of the pane holding the keyboard looks as any other";
        int strips = 0;
        for (const auto& [window, pane] : manager.m_pSplitLayout->GetSplitPane()->GetPanes()) {
            DockSplitTab::TabControl& tabs = pane->GetTabControl();
            if (!tabs.IsWindowVisible() || tabs.GetItemCount() == 0) continue;
            ++strips;
            const std::string name = tabs.GetItem(tabs.GetCurSel())->GetText();
            // Background right of the last tab, half way down; the selected tab's face
            // inside its outline, left of its text.
            RECT client{}, last{}, selected{};
            tabs.GetClientRect(&client);
            ASSERT_TRUE(tabs.GetItemRect(tabs.GetItemCount() - 1, last) && tabs.GetItemRect(tabs.GetCurSel(), selected));
            ASSERT_LT(last.right + 4, client.right - 50) << name;
            const POINT back{last.right + 4, client.bottom / 2}, face{selected.left + 2, selected.top + 5};
            const bool focus = IsChild(GetParent(tabs), GetFocus()) != FALSE;
            const COLORREF wantBack = skinned("hBrushBackground", focus, true,
                                              DockSplitTab::CDotNetTabCtrlImpl::LightenedBackground(GetSysColor(COLOR_BTNFACE)));
            const COLORREF wantFace = skinned("clrSelectedTab", focus, false, GetSysColor(COLOR_BTNFACE));
            EXPECT_TRUE(inDark ? dark(wantBack) && dark(wantFace) : light(wantBack) && light(wantFace)) << file;
            Testing::PumpUntil([&] { return Testing::GetShownPixel(tabs, back.x, back.y) == wantBack; }, 1000);
            EXPECT_EQ(Testing::GetShownPixel(tabs, back.x, back.y), wantBack) << file << ", strip of " << name;
            EXPECT_EQ(Testing::GetShownPixel(tabs, face.x, face.y), wantFace) << file << ", tab " << name;
        }
        EXPECT_GE(strips, 3) << "the quote, position and status strips at least";
    }
}

// Pictures for looking at (written to the test's working folder): the main window in
// every shipped colour scheme, and the settlement statement, transfer, conditional-order
// and options dialogs.
TEST_F(Terminal, PicturesOfTheMainWindowInEachSchemeAndOfItsDialogs) {
    CVxManager manager;
    const fs::path out = fs::current_path();
    std::string status;
    ASSERT_TRUE(OpenAndLogIn(manager, &status, (out / "vxterminal-settlement.png").string())) << status;
    CMainFrame& frame = *manager.m_pMainFrame;

    // Quotes of a few instruments in the current group, and one trade.
    CConfig& config = CConfig::GetInstance();
    const std::vector<VxDataType::CVxTypeInstrumentID> ids = ShowQuotesAndOneTrade(manager, 12);
    ASSERT_FALSE(ids.empty());

    std::map<std::string, std::string> schemes;
    ASSERT_TRUE(Option::ReadSkinFileSchemes(Utility::GetModulePath("config/skinfiles.xml"), schemes));
    ASSERT_EQ(schemes.size(), 2u);
    const Skin::CSkinElement shipped = config.m_SkinElement;
    for (const auto& [name, file] : schemes) {
        ASSERT_TRUE(config.m_SkinElement.LoadFile(Utility::GetModulePath("config/" + file))) << name;
        manager.ApplySettings(nullptr);
        Testing::PumpUntil([] { return false; }, 300);
        const std::string scheme = fs::path(file).stem().string();
        EXPECT_TRUE(Testing::SaveWindowImage(frame, (out / ("vxterminal-main-" + scheme + ".png")).string())) << name;
        // The whole window takes the scheme at once: the order panel's face is the scheme's
        // dialog colour, in the window's picture as on the panel itself.
        Skin::CSkinElement* dialogSection = nullptr;
        const Skin::CSkinItemBrush* face = nullptr;
        ASSERT_TRUE(config.m_SkinElement.FindChild("dialog", dialogSection) && dialogSection->FindBrush("bgbrush", face));
        POINT inPanel{200, 320};  // below the panel's buttons
        MapWindowPoints(manager.PaneWindow("标准下单板"), frame, &inPanel, 1);
        EXPECT_EQ(Testing::GetWindowPixel(frame, inPanel.x, inPanel.y), face->color) << name;

        frame.SendMessage(WM_COMMAND, MainMenu::ID_TRANSFER, 0);
        HWND transfer = manager.m_pDlgTransferMoney->m_hWnd;
        ASSERT_TRUE(Testing::PumpUntil([&] { return IsWindowVisible(transfer) != FALSE; }));
        EXPECT_TRUE(Testing::SaveWindowImage(transfer, (out / ("vxterminal-transfer-" + scheme + ".png")).string()));
        ShowWindow(transfer, SW_HIDE);

        auto picture = [&](const std::string& what) {
            SetModalDialogHook([&, what](HWND dlg) {
                Testing::PumpUntil([] { return false; }, 200);
                EXPECT_TRUE(Testing::SaveWindowImage(dlg, (out / ("vxterminal-" + what + "-" + scheme + ".png")).string()));
                Testing::ClickCenter(GetDlgItem(dlg, IDCANCEL));
            });
        };
        manager.ShowOptionsPage("显示/常规");  // the page that offers the schemes
        HWND options = manager.m_pDlgOption->m_hWnd;
        ASSERT_TRUE(Testing::PumpUntil([&] { return IsWindowVisible(options) != FALSE; }));
        Testing::PumpUntil([] { return false; }, 200);
        EXPECT_TRUE(Testing::SaveWindowImage(options, (out / ("vxterminal-options-" + scheme + ".png")).string()));
        Testing::ClickCenter(GetDlgItem(options, IDCANCEL));
        picture("condition");
        VxDataType::CVxStructOrder order = OneLotBuyAt3500(ids.front());
        CDialogOrderCondition condition(&order);
        condition.DoModal(frame);
        SetModalDialogHook(nullptr);
    }
    config.m_SkinElement = shipped;
    manager.ApplySettings(nullptr);
    for (const auto& [name, file] : schemes) {
        const std::string scheme = fs::path(file).stem().string();
        for (const char* what : {"main", "transfer", "options", "condition"})
            EXPECT_TRUE(fs::exists(out / ("vxterminal-" + std::string(what) + "-" + scheme + ".png"))) << what << scheme;
    }

    frame.SendMessage(WM_CLOSE);
    manager.Shutdown();
}

}  // namespace
}  // namespace TerminalTest
