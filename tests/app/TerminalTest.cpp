// The whole terminal in one process: the application manager over a private program
// folder (the shipped files copied into it) and a simulated broker on free ports. The
// main frame starts hidden and appears on "Show"; a login through the login dialog
// shows it with its panes; settings reach every pane of the window list; node-editor
// plug-ins named on the command line are loaded; closing asks first, and Enter in the
// warning about unsent local orders keeps them; the shutdown saves the settings and the
// core's cache. A picture of the main window is written to
// the build folder (vxterminal-main.png).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <boost/function.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

#include "TerminalFixture.h"
#include "TestSupport.h"
#include "app/docking/SplitPane.h"
#include "app/layout/VxSplitLayout.h"
#include "app/shell/CommandBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TerminalProcess.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "views/ViewOrderParked.h"
#include "views/ViewPosition.h"
#include "views/ViewQuoteList.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dispatcher/Dispatcher.h"
#include "dispatcher/DispatcherAgent.h"
#include "listctrl/VxListCtrlAdv.h"
#include "log/Logger.h"
#include "login/DialogLogin.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/ProductName.h"
#include "skin/SkinDialog.h"
#include "vxnodes/VxNodeFactory.h"

namespace TerminalTest {
namespace {

using Dispatcher::CTopic;
using Dispatcher::Item;

// The alpha a window is shown with (255 when opaque).
int ShownAlpha(HWND hwnd) {
    BYTE alpha = 0;
    return GetLayeredWindowAttributes(hwnd, nullptr, &alpha, nullptr) ? alpha : -1;
}

// Counts the settings broadcast as a child of a window of the window list sees it.
class CBroadcastProbe : public CWindowImpl<CBroadcastProbe> {
public:
    DECLARE_WND_CLASS("VxTestBroadcastProbe")
    BEGIN_MSG_MAP(CBroadcastProbe)
        MESSAGE_HANDLER(WM_SETTINGS_APPLIED, OnApplied)
        MESSAGE_HANDLER(WM_SAVE_SETTINGS, OnSaved)
    END_MSG_MAP()
    LRESULT OnApplied(UINT, WPARAM wParam, LPARAM, BOOL&) {
        ++applied;
        lastFlags = reinterpret_cast<CSettingsChangeFlags*>(wParam);
        return 0;
    }
    LRESULT OnSaved(UINT, WPARAM, LPARAM, BOOL&) {
        ++saved;
        return 0;
    }
    int applied = 0, saved = 0;
    CSettingsChangeFlags* lastFlags = nullptr;
};

TEST_F(Terminal, FrameStartsHiddenShowsOnceOnShowAndTheBroadcastReachesEveryWindow) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    manager.CreateServices();
    CMainFrame& frame = *manager.m_pMainFrame;
    EXPECT_FALSE(frame.IsWindowVisible());
    EXPECT_TRUE(IsWindowVisible(manager.m_pDlgLogin->m_hWnd));
    // 14 panes, the event log and the dialogs, in the creators' order; 14 pane names.
    EXPECT_EQ(manager.m_pSplitLayout->GetPaneNames().size(), 14u);
    ASSERT_GE(manager.GetWindowList().size(), 26u);
    EXPECT_EQ(manager.GetWindowList()[0].name, "标准下单板");
    EXPECT_EQ(manager.GetWindowList()[14].name, "日志记录");
    EXPECT_EQ(manager.PaneWindow("日志记录") != 0, true);
    EXPECT_EQ(std::find(manager.m_pSplitLayout->GetPaneNames().begin(), manager.m_pSplitLayout->GetPaneNames().end(),
                        "日志记录"),
              manager.m_pSplitLayout->GetPaneNames().end());
    // The login and the settlement confirmation are top-level; the others belong to the frame.
    for (const auto& entry : manager.GetWindowList()) {
        const bool topLevel = entry.skin == static_cast<Skin::CSkinDialogBase*>(manager.m_pDlgLogin) ||
                              entry.skin == static_cast<Skin::CSkinDialogBase*>(manager.m_pDlgSettlementInfo);
        EXPECT_EQ(entry.parent == 0, topLevel) << entry.name;
    }

    const int runs = CConfig::GetInstance().m_RunTimes;
    Dispatcher::CDispatcherAgentWindow graph("TestGraph");
    graph.Post(CTopic(Item("GUI_MainFrame", "Hide")));
    Testing::Pump();
    EXPECT_FALSE(frame.IsFirstShown());
    graph.Post(CTopic(Item("GUI_MainFrame", "Show")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));
    graph.Post(CTopic(Item("GUI_MainFrame", "Hide")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return !frame.IsWindowVisible(); }, 5000));
    graph.Post(CTopic(Item("GUI_MainFrame", "Show")));
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));
    EXPECT_EQ(CConfig::GetInstance().m_RunTimes, runs + 1);  // one first show per run

    // Every dialog and every pane that keeps the default passes the broadcast to its
    // children with the flags given (the others refresh themselves in their own way);
    // every one passes a save on.
    const std::set<std::string> ownApply = {"标准下单板", "横条下单板", "竖条下单板", "报价块",
                                            "多档行情", "状态栏", "资金账户"};
    std::vector<std::unique_ptr<CBroadcastProbe>> probes;
    for (const auto& entry : manager.GetWindowList()) {
        probes.push_back(std::make_unique<CBroadcastProbe>());
        probes.back()->Create(*entry.window, CRect(0, 0, 1, 1), std::string(), WS_CHILD);
    }
    CSettingsChangeFlags flags;
    flags.bListColumns = true;
    manager.ApplySettings(&flags);
    manager.SaveSettings(nullptr);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const std::string& name = manager.GetWindowList()[i].name;
        if (!ownApply.count(name)) {
            EXPECT_EQ(probes[i]->applied, 1) << i << name;
            EXPECT_EQ(probes[i]->lastFlags, &flags) << i << name;
        }
        EXPECT_EQ(probes[i]->saved, 1) << i << name;
    }
    // Saving without the layout group leaves the frame's size alone; with it, it is stored.
    CConfig::GetInstance().m_MainFrameWidth = 333;
    CSettingsChangeFlags noLayout;
    noLayout.bListColumns = true;
    manager.SaveSettings(&noLayout);
    EXPECT_EQ(CConfig::GetInstance().m_MainFrameWidth, 333);
    manager.SaveSettings(nullptr);
    CRect rc;
    frame.GetWindowRect(&rc);
    EXPECT_EQ(CConfig::GetInstance().m_MainFrameWidth, rc.Width());

    // Closing asks first; cancelled, nothing happens.
    std::vector<std::string> questions;
    int answer = IDCANCEL;
    SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, UINT) {
        questions.push_back(caption + ":" + text);
        return answer;
    });
    frame.SendMessage(WM_CLOSE);
    EXPECT_TRUE(frame.IsWindow());
    EXPECT_EQ(questions, std::vector<std::string>{"注意:您确定要退出澜岳交易终端吗?\n"});
    probes.clear();
}

TEST_F(Terminal, FrameGeometryDepthPaneTrayAndTheUnsentOrdersWarning) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    manager.CreateServices();
    CMainFrame& frame = *manager.m_pMainFrame;
    CConfig& config = CConfig::GetInstance();
    std::vector<std::string> boxes;
    SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, UINT) {
        boxes.push_back(caption + ":" + text);
        return IDCANCEL;
    });
    config.m_MainFrameWidth = 900;
    config.m_bMaximized = 0;
    frame.ShowMainWindow(SW_SHOWNOACTIVATE);  // the first command runs the first show
    EXPECT_FALSE(frame.IsWindowVisible());
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 5000));

    // "显示多档行情" docks the depth pane beside the quote table, then takes it out again;
    // the pane's window stays for the next time.
    DockSplitTab::SplitPane* split = manager.m_pSplitLayout->GetSplitPane();
    const HWND depth = manager.PaneWindow("多档行情");
    HMENU options = GetSubMenu(frame.GetCommandBar().GetMenu(), 2);
    EXPECT_EQ(split->PaneOfView(depth), nullptr);
    frame.SendMessage(WM_COMMAND, 32907, 0);
    EXPECT_NE(split->PaneOfView(depth), nullptr);
    EXPECT_NE(split->PaneOfView(depth), split->PaneOfView(manager.PaneWindow("报价表")));  // a pane of its own
    EXPECT_TRUE(GetMenuState(options, 32907, MF_BYCOMMAND) & MF_CHECKED);
    frame.SendMessage(WM_COMMAND, 32907, 0);
    EXPECT_EQ(split->PaneOfView(depth), nullptr);
    EXPECT_TRUE(IsWindow(depth));
    EXPECT_FALSE(GetMenuState(options, 32907, MF_BYCOMMAND) & MF_CHECKED);
    Testing::Pump();
    EXPECT_TRUE(IsWindow(depth));

    // A transparency past the options' range is kept within it: the frame stays visible.
    config.m_LayeredWindowAlpha = 255;
    CSettingsChangeFlags layout;
    layout.bLayout = true;
    manager.ApplySettings(&layout);
    EXPECT_TRUE(GetWindowExStyle(frame) & WS_EX_LAYERED);
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_EQ(ShownAlpha(frame), 25);  // at most 230 of 255 taken away
    config.m_LayeredWindowAlpha = 100;
    manager.ApplySettings(&layout);
    EXPECT_EQ(ShownAlpha(frame), 155);
    config.m_LayeredWindowAlpha = 0;
    manager.ApplySettings(&layout);
    EXPECT_FALSE(GetWindowExStyle(frame) & WS_EX_LAYERED);
    EXPECT_EQ(ShownAlpha(frame), 255);

    // A maximised frame stores its normal size and the flag.
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    Testing::Pump();
    CRect normal;
    manager.SaveSettings(nullptr);
    EXPECT_EQ(config.m_bMaximized, 1);
    EXPECT_TRUE(IsZoomed(frame));
    frame.ShowWindow(SW_SHOWNORMAL);
    Testing::Pump();
    frame.GetWindowRect(&normal);
    EXPECT_EQ(config.m_MainFrameWidth, normal.Width());

    // Minimised to the tray on a desktop without one (as here): minimised as usual rather
    // than hidden with nothing to bring it back.
    config.m_MinimizeToTray = true;
    frame.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Testing::Pump();
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_TRUE(IsIconic(frame));
    config.m_MinimizeToTray = false;
    frame.ShowMainWindow(SW_RESTORE);

    // Waiting parked orders turn the exit question into a warning; cancelled, nothing changes.
    VxDataType::CVxStructOrder parked;
    parked.OrderKind = VxDataType::CVxEnumOrderKind::ParkedOther;
    parked.ParkedStatus = VxDataType::CVxEnumParkedStatus::NotSent;
    parked.InstrumentID = VxDataType::CVxTypeInstrumentID("rb2705");
    manager.m_pViewOrderParked->AddOrder(parked);
    frame.SendMessage(WM_CLOSE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "警告:您有未发送的本地条件单或预埋单，退出澜岳交易终端后将全部删除!\n");
    EXPECT_TRUE(frame.IsWindow());
    // Enter typed into the warning as shown, from habit, is its default answer 取消: the
    // terminal stays, and so do the orders it would delete.
    SetMessageBoxTestHook(nullptr);
    QString shown;
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        shown = box->windowTitle();
        QWidget* keys = box->focusWidget() ? box->focusWidget() : box;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(keys, &key);
        }
    });
    enter.start(50);
    frame.SendMessage(WM_CLOSE);
    enter.stop();
    EXPECT_EQ(shown.toStdString(), "警告");
    EXPECT_TRUE(frame.IsWindow()) << "Enter quit and deleted the unsent orders";
    EXPECT_TRUE(manager.HasUnsentLocalOrders());
}

TEST_F(Terminal, NodeEditorPluginsOnTheCommandLineAreLoadedAndTheirEntryPointCalled) {
    // The plug-ins in a folder whose path holds no dash (a dash ends a piece).
    VxTest::TempDir plugins;
    ASSERT_EQ(plugins.path.string().find('-'), std::string::npos) << plugins.path;
    fs::copy_file(VX_TEST_PLUGIN, plugins / "plugin.so");
    fs::copy_file(VX_TEST_NOT_A_PLUGIN, plugins / "noentry.so");
    ASSERT_TRUE(WriteFileAtomic(plugins / "broken.so", "not a library"));
    CVxManager manager;
    manager.CreateObjects();
    CLogRecorder log;
    manager.LoadNodeEditPlugins(" -NodeEdit=" + plugins / "broken.so" + " -nodeedit=" + plugins / "plugin.so" +
                                " -NodeEdit= -other -NodeEdit=" + plugins / "noentry.so" + " -NodeEdit=" +
                                plugins / "a-b.so");
    std::vector<std::string> lines;
    for (const std::string& line : log.lines)
        if (line.find("节点编辑插件") != std::string::npos) lines.push_back(line);
    // Pieces in command-line order; "a-b.so" names "a" (and "b.so" is no plug-in piece).
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("无法加载, 已跳过: " + plugins / "broken.so"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("已加载: " + plugins / "plugin.so"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("无法加载, 已跳过:  ("), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("没有入口 GetNodeEditPlugin, 已跳过: " + plugins / "noentry.so"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("无法加载, 已跳过: " + plugins / "a ("), std::string::npos) << lines[4];

    // The plug-in's entry point ran once with the node factory, the application module
    // and the dispatcher; the library stays loaded.
    void* plugin = ::dlopen((plugins / "plugin.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(plugin, nullptr);
    auto calls = reinterpret_cast<int (*)(const void**)>(::dlsym(plugin, "NodeEditTestPluginCalls"));
    ASSERT_NE(calls, nullptr);
    const void* given[3] = {};
    EXPECT_EQ(calls(given), 1);
    EXPECT_EQ(given[0], CVxNodeFactory::GetInstance());
    EXPECT_EQ(given[1], &AppModule());
    EXPECT_EQ(given[2], Dispatcher::CDispatcher::GetInstance());
    ::dlclose(plugin);
}

TEST_F(Terminal, LoopNotesActivityAndTheAltRelease) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    manager.CreateServices();
    int refreshes = 0;
    Dispatcher::CDispatcherAgentWindow panel("TestPanel");
    panel.Subscribe(CTopic(Item("GUI_InsertOrder", "RefreshOffsetFlag")), boost::function<void()>([&] { ++refreshes; }));
    auto message = [&](UINT id, WPARAM wParam) {
        MSG msg{};
        msg.hwnd = manager.m_pDlgLogin->m_hWnd;
        msg.message = id;
        msg.wParam = wParam;
        return manager.PreTranslateMessage(&msg);
    };
    // A click without movement is no activity; a move or a key is.
    manager.m_LastActivity = 0;
    message(WM_LBUTTONDOWN, 0);
    EXPECT_EQ(manager.m_LastActivity, 0u);
    message(WM_MOUSEMOVE, 0);
    EXPECT_NE(manager.m_LastActivity, 0u);
    manager.m_LastActivity = 0;
    message(WM_SYSKEYDOWN, VK_F10);
    EXPECT_NE(manager.m_LastActivity, 0u);

    // Releasing Alt refreshes the order panels' offset only with the setting on.
    CConfig::GetInstance().m_bAltSwitchAutoClose = false;
    message(WM_SYSKEYUP, VK_MENU);
    CConfig::GetInstance().m_bAltSwitchAutoClose = true;
    message(WM_SYSKEYUP, VK_MENU);
    message(WM_SYSKEYUP, VK_MENU);
    ASSERT_TRUE(Testing::PumpUntil([&] { return refreshes == 2; }, 2000));
    CConfig::GetInstance().m_bAltSwitchAutoClose = false;
}

TEST_F(Terminal, MenuItemsAddedAtRunTimePostTheirTopic) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    manager.CreateServices();
    CVxCommandBarCtrl& bar = manager.m_pMainFrame->GetCommandBar();
    std::vector<std::string> posted;
    Dispatcher::CDispatcherAgentWindow plugin("TestPlugin");
    plugin.Subscribe(CTopic(Item("Plugin", "A")), boost::function<void()>([&] { posted.push_back("A"); }));
    plugin.Subscribe(CTopic(Item("Plugin", "B")), boost::function<void()>([&] { posted.push_back("B"); }));
    plugin.Post(CTopic(Item("GUI_MAINFRAME", "AddMenuItem")),
                VxDataType::CVxParam(boost::tuple<std::string, CTopic>("工具/行情/刷新", CTopic(Item("Plugin", "A")))));
    plugin.Post(CTopic(Item("GUI_MAINFRAME", "AddMenuItem")),
                VxDataType::CVxParam(boost::tuple<std::string, CTopic>("工具/行情/刷新", CTopic(Item("Plugin", "B")))));
    Testing::Pump();
    HMENU menu = bar.GetMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuString(menu, 3, MF_BYPOSITION), "工具");  // before "帮助(&H)"
    HMENU quotes = GetSubMenu(GetSubMenu(menu, 3), 0);
    ASSERT_EQ(GetMenuItemCount(quotes), 2);
    const UINT first = GetMenuItemID(quotes, 0);
    EXPECT_EQ(GetMenuItemID(quotes, 1), first + 1);
    EXPECT_EQ(bar.GetCaptionRects().size(), 5u);
    manager.m_pMainFrame->SendMessage(WM_COMMAND, first + 1, 0);
    manager.m_pMainFrame->SendMessage(WM_COMMAND, first, 0);
    ASSERT_TRUE(Testing::PumpUntil([&] { return posted.size() == 2; }, 2000));
    EXPECT_EQ(posted, (std::vector<std::string>{"B", "A"}));

    // Run-time ids end below the one of "加载文件..." and the saved configurations:
    // items past them are refused.
    int added = 2;
    while (added < 1000 && bar.AddMenuItem("工具/多/项" + std::to_string(added), CTopic(Item("Plugin", "A")))) ++added;
    EXPECT_LT(added, 1000);
    HMENU many = GetSubMenu(GetSubMenu(menu, 3), 1);
    ASSERT_NE(many, nullptr);
    const int manyCount = GetMenuItemCount(many);
    ASSERT_GT(manyCount, 0);
    EXPECT_LE(GetMenuItemID(many, manyCount - 1), static_cast<UINT>(kLastRuntimeCommand));
    EXPECT_FALSE(bar.AddMenuItem("工具/多/再一项", CTopic(Item("Plugin", "A"))));
    EXPECT_EQ(GetMenuItemCount(many), manyCount);

    // Closed before the login showed it: no question, nothing stored.
    int asked = 0;
    SetMessageBoxTestHook([&](const std::string&, const std::string&, UINT) { return ++asked, IDOK; });
    CConfig::GetInstance().m_MainFrameWidth = 777;
    manager.m_pMainFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(manager.m_pMainFrame->IsWindow());
    EXPECT_EQ(CConfig::GetInstance().m_MainFrameWidth, 777);
    Testing::Pump();
}

// A web address with a login key reaches the browser only inside a private page.
TEST_F(Terminal, WebAddressesOpenThroughAPrivatePage) {
    const std::string url = "https://example.test/loginByKey.do?userid=000001&passwd=SECRETKEY\"<";
    std::vector<std::string> opened;
    SetShellExecuteTestHook([&](const std::string&, const std::string& file, const std::string& params) {
        opened.push_back(file + " " + params);
        return INT_PTR(42);
    });
    EXPECT_TRUE(OpenUrlThroughPrivatePage(url));
    SetShellExecuteTestHook(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].find("SECRETKEY"), std::string::npos) << opened[0];
    const std::string page = opened[0].substr(7, opened[0].size() - 8);  // "file://" ... " "
    std::string html;
    ASSERT_TRUE(ReadWholeFile(page, html)) << page;
    EXPECT_NE(html.find("passwd=SECRETKEY&quot;&lt;"), std::string::npos) << html;
    EXPECT_NE(html.find("userid=000001&amp;passwd"), std::string::npos) << html;
    EXPECT_EQ(fs::status(page).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A second address (of this terminal, or another's of the same user) gets a page of
    // its own: the browser still finds the first one's address in its page. Pages older
    // than ten minutes (one of the fixed name of earlier versions too) are removed as
    // another is written; a recent one stays.
    const fs::path folder = fs::path(page).parent_path();
    const fs::path stale = folder / "open-url.html", aged = folder / "open-url-old000.html";
    for (const fs::path& old : {stale, aged}) {
        ASSERT_TRUE(Platform::WriteFileAtomic(old.string(), "key", nullptr, 0600));
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::minutes(11));
    }
    SetShellExecuteTestHook([&](const std::string&, const std::string& file, const std::string& params) {
        opened.push_back(file + " " + params);
        return INT_PTR(42);
    });
    EXPECT_TRUE(OpenUrlThroughPrivatePage("https://example.test/other"));
    SetShellExecuteTestHook(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    const std::string second = opened[1].substr(7, opened[1].size() - 8);
    EXPECT_NE(second, page);
    std::string first;
    ASSERT_TRUE(ReadWholeFile(page, first)) << "the first page was removed";
    EXPECT_EQ(first, html);
    ASSERT_TRUE(ReadWholeFile(second, html)) << second;
    EXPECT_NE(html.find("https://example.test/other"), std::string::npos) << html;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(aged));
}

// The settings are written as they change, and an idle terminal changes none: its
// settings tick reads no list whose columns did not change (each tick reading them all
// was a sizeable part of an idle terminal's work), takes the frame and its panes without
// noting a change while quotes tick, and a column made wider reaches the settings at the
// next tick.
TEST_F(Terminal, AnIdleTerminalNotesNoChangeOfItsSettings) {
    CVxManager manager;
    std::string status;
    ASSERT_TRUE(OpenAndLogIn(manager, &status)) << status;
    Testing::PumpUntil([] { return false; }, 1000);
    CConfig& config = CConfig::GetInstance();
    manager.KeepChangedSettings();  // what the login changed
    ASSERT_FALSE(config.IsChangeNoted());
    // The quote table's columns changed in the settings behind the list: a tick that read
    // the list would write its own back.
    std::vector<VxDataType::CVxListColumnDisplay>& kept = config.m_ListCtrlColumns["ListCtrl报价表"];
    ASSERT_FALSE(kept.empty());
    kept.front().Width += 3;
    const std::vector<VxDataType::CVxListColumnDisplay> planted = kept;
    for (int tick = 0; tick < 3; ++tick) {
        Testing::PumpUntil([] { return false; }, 700);  // quote snapshots
        VxListAdv::SaveChangedColumns();
        manager.m_pMainFrame->KeepLayout();
        EXPECT_FALSE(config.IsChangeNoted()) << "an idle window reported a change, tick " << tick;
        manager.KeepChangedSettings();
        EXPECT_EQ(config.m_ListCtrlColumns["ListCtrl报价表"], planted) << "the tick read an unchanged list, tick " << tick;
    }
    // A column made wider is a change, saved at the next tick.
    ListCtrl::CListImpl& quotes = manager.m_pViewQuoteList->List();
    ASSERT_GT(quotes.GetColumnCount(), 0);
    const int wider = quotes.GetColumnWidth(0) + 10;
    quotes.SetColumnWidth(0, wider);
    VxListAdv::SaveChangedColumns();
    EXPECT_TRUE(config.IsChangeNoted());
    EXPECT_EQ(config.m_ListCtrlColumns["ListCtrl报价表"].front().Width, wider);

    SetMessageBoxTestHook([](const std::string&, const std::string&, UINT) { return IDOK; });
    manager.m_pMainFrame->SendMessage(WM_CLOSE);
    manager.Shutdown();
    Testing::Pump();
}

TEST_F(Terminal, LoginThroughTheDialogShowsTheTradingTerminal) {
    CVxManager manager;
    std::string status;
    ASSERT_TRUE(OpenAndLogIn(manager, &status)) << status;
    CDialogLogin& login = *manager.m_pDlgLogin;
    CMainFrame& frame = *manager.m_pMainFrame;
    EXPECT_FALSE(login.IsWindowVisible());

    // The current group with instruments the broker lists today (the shipped group names
    // contracts of a fixed year); the quote panes follow the group.
    std::vector<VxDataType::CVxTypeInstrumentID> ids;
    for (const auto& [id, instrument] : CVxCore::GetInstance().Instruments()) {
        const std::string text = id.ToString();
        if (instrument.ProductClass.code == VxDataType::CVxEnumProductClass::Futures &&
            (text.rfind("cu", 0) == 0 || text.rfind("rb", 0) == 0 || text.rfind("IF", 0) == 0 || text.rfind("au", 0) == 0 ||
             text.rfind("m2", 0) == 0 || text.rfind("SR", 0) == 0) && ids.size() < 14)
            ids.push_back(id);
    }
    ASSERT_FALSE(ids.empty());
    ShowInGroup(manager, ids);

    // One order through the order service: bought at the counter-party price, it trades.
    BuyAtTheCounterPrice(manager, ids.front(), 2);
    ASSERT_TRUE(Testing::PumpUntil([&] { return manager.m_pViewPosition->PositionList().GetItems().GetCount() > 0; },
                                   20000));
    Testing::PumpUntil([&] { return manager.m_pViewQuoteList->List().GetItems().GetCount() >= static_cast<int>(ids.size()); },
                       5000);
    EXPECT_EQ(manager.m_pViewQuoteList->List().GetItems().GetCount(), static_cast<int>(ids.size()));
    EXPECT_GE(manager.ShownPositionRows(), 1);
    Testing::PumpUntil([] { return false; }, 1500);  // a few quote snapshots

    EXPECT_NE(frame.GetWindowText().find(std::string(" - ") + Utility::kProductName + " - 模拟期货"), std::string::npos)
        << frame.GetWindowText();
    // The visible panes of the default layout are docked in the split pane.
    DockSplitTab::SplitPane* split = manager.m_pSplitLayout->GetSplitPane();
    ASSERT_NE(split, nullptr);
    int docked = 0;
    for (const std::string& name : manager.m_pSplitLayout->GetPaneNames())
        docked += split->PaneOfView(manager.PaneWindow(name)) != nullptr;
    EXPECT_GE(docked, 5);
    const std::string picture = (fs::current_path() / "vxterminal-main.png").string();
    EXPECT_TRUE(Testing::SaveWindowImage(frame, picture));

    // The exit question, answered; the shutdown writes the settings and the cache.
    SetMessageBoxTestHook([](const std::string&, const std::string&, UINT) { return IDOK; });
    frame.SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame.IsWindow());
    manager.Shutdown();
    EXPECT_FALSE(CVxCore::HasInstance());  // the core goes with the session, not at process exit
    EXPECT_TRUE(fs::exists(CConfig::GetInstance().GetUserFilePath("config.xml")));
    EXPECT_TRUE(fs::exists(CConfig::GetInstance().GetUserFilePath("datas.xml")));
    // The quit message the frame left behind.
    Testing::Pump();
}

}  // namespace
}  // namespace TerminalTest
