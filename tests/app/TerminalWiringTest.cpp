// The terminal's pieces joined up in the running program: a trading front at
// "tcp://localhost" logs in through the API library of the program folder; the order
// channels get their logger from the shell's service; the list that had the focus keeps
// it across a layout rebuild; the options pages list the layout's panes and the order
// panel's items; the first-run guide offers an either-or choice as one, and its reload
// of all settings keeps the lists' column widths.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TerminalFixture.h"
#include "api/ApiFactory.h"
#include "api/ApiGateway.h"
#include "app/layout/VxSplitLayout.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "dialogs/DialogGuide.h"
#include "options/DialogOption.h"
#include "options/OptionDisplay.h"
#include "options/OptionOrderPanel.h"
#include "orderentry/OrderChannel.h"
#include "orderentry/ViewInsertOrderVertical.h"
#include "platform/TextCodec.h"
#include "settings/Config.h"
#include "skin/SkinElement.h"
#include "views/ViewInstrument.h"
#include "views/ViewPosition.h"
#include "views/ViewQuoteList.h"

namespace TerminalTest {
namespace {

// How many lines of the log hold the text.
int LinesWith(const CLogRecorder& log, const std::string& text) {
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// The file of the shared object holding an object's code (its table of virtual operations).
std::string LibraryOf(const void* object) {
    Dl_info info{};
    if (!object || !::dladdr(*static_cast<const void* const*>(object), &info) || !info.dli_fname) return std::string();
    return fs::path(info.dli_fname).filename().string();
}

TEST_F(Terminal, ATradingFrontAtLocalhostLogsInThroughTheApiLibraryOfTheProgramFolder) {
    fs::copy_file(VX_API_LIBRARY, folder->File(Api::kApiLibraryName), fs::copy_options::overwrite_existing);
    std::string brokers;
    ASSERT_TRUE(ReadWholeFile(folder->File("brokers.xml"), brokers));
    const std::string front = broker->TradeFront();
    const std::string local = "tcp://localhost" + front.substr(front.rfind(':'));
    std::string atLocalhost = brokers;
    ASSERT_NE(atLocalhost.find(front), std::string::npos);
    atLocalhost.replace(atLocalhost.find(front), front.size(), local);
    ASSERT_TRUE(WriteFileAtomic(folder->File("brokers.xml"), atLocalhost));
    {
        CVxManager manager;
        std::string status;
        EXPECT_TRUE(OpenAndLogIn(manager, &status)) << status;
        const CThostApiGateway* gateway = CVxCore::GetInstance().GetGateway();
        ASSERT_NE(gateway, nullptr);
        EXPECT_EQ(gateway->m_TradingFronts.front(), local);
        EXPECT_EQ(LibraryOf(gateway->TraderApi()), Api::kApiLibraryName);
        EXPECT_EQ(LibraryOf(gateway->MdApi()), Api::kApiLibraryName);
        manager.Shutdown();
    }
    ASSERT_TRUE(WriteFileAtomic(folder->File("brokers.xml"), brokers));
}

TEST_F(Terminal, OrderChannelsGetTheLoggerFromTheShellsService) {
    CVxManager manager;
    manager.CreateObjects();
    ASSERT_TRUE(manager.CreateWindows());
    CLogRecorder log;
    {
        // Before the services exist nobody answers, and the channel says so.
        APP_STRATEGY_MakeOrderNormal early(true, 0);
    }
    EXPECT_EQ(LinesWith(log, "GetLoggerPtr"), 1);
    log.lines.clear();
    // The order service's channel factory, made with the services, and every channel
    // made later are answered by the shell.
    manager.CreateServices();
    { APP_STRATEGY_MakeOrderNormal later(false, 7); }
    EXPECT_EQ(LinesWith(log, "GetLoggerPtr"), 0);
}

// The manager with its windows and services, the main frame shown with its layout.
struct CShownTerminal {
    CShownTerminal() {
        manager.CreateObjects();
        created = manager.CreateWindows();
        if (!created) return;
        manager.CreateServices();
        manager.m_pMainFrame->ShowMainWindow(SW_SHOW);
        shown = Testing::PumpUntil([this] { return manager.m_pMainFrame->IsWindowVisible(); }, 5000);
        Testing::Pump();
    }
    CVxManager manager;
    bool created = false;
    bool shown = false;
};

TEST_F(Terminal, TheListThatHadTheFocusKeepsItAcrossALayoutRebuild) {
    CShownTerminal terminal;
    ASSERT_TRUE(terminal.shown);
    CVxManager& manager = terminal.manager;
    struct Case {
        const char* pane;
        HWND list;
    };
    const Case cases[] = {{"持仓", manager.m_pViewPosition->PositionList()},
                          {"报价表", manager.m_pViewQuoteList->List()},
                          {"合约列表", manager.m_pViewInstrument->List()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        const HWND pane = manager.PaneWindow(c.pane);
        // The trader is in the list (its tab in front), then the layout is rebuilt.
        manager.m_pSplitLayout->ShowPane(pane, 0);
        SetFocus(c.list);
        ASSERT_EQ(GetFocus(), c.list);
        EXPECT_EQ(manager.m_pSplitLayout->m_hWndOrderPanel, pane);
        CSettingsChangeFlags layout;
        layout.bLayout = true;
        manager.m_pMainFrame->SaveSettings(&layout);
        manager.ApplySettings(&layout);
        Testing::Pump();
        const HWND focus = GetFocus();
        EXPECT_EQ(focus, c.list) << GetClassName(focus) << " in " << GetClassName(GetParent(focus));
        EXPECT_EQ(manager.m_pSplitLayout->m_hWndOrderPanel, pane);
    }
}

// The rows of a list's key column, in the order shown.
template <class List, class Row, class Field>
std::vector<std::string> Rows(List& list, Field Row::*field) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetCount(); ++i) rows.push_back(list.GetRowAt(i)->*field);
    return rows;
}

TEST_F(Terminal, TheOptionsPagesListTheLayoutsPanesAndTheOrderPanelsItems) {
    CShownTerminal terminal;
    ASSERT_TRUE(terminal.shown);
    CVxManager& manager = terminal.manager;
    CConfig& config = CConfig::GetInstance();
    // A pane the settings file does not name yet is still offered.
    config.m_PaneConfig.erase("竖条下单板");
    // The saved item order names an item the panel does not have and leaves two out.
    config.m_VPanelItems.clear();
    for (const char* name : {"手数", "旧项", "合约", "开平"}) {
        VxDataType::CVxStructOptionNameItem item;
        item.ItemName = name;
        config.m_VPanelItems.push_back(item);
    }
    manager.ShowOptionsPage("显示/常规");
    auto* display = dynamic_cast<Option::COptionDisplay*>(manager.m_pDlgOption->GetCurrentPage());
    ASSERT_NE(display, nullptr);
    // The layout's order of registration, not the settings' order of names.
    EXPECT_EQ(Rows(display->GetList(), &VxDataType::CVxStructPaneConfig::PaneName), manager.m_pSplitLayout->GetPaneNames());

    // The order panel page: the vertical panel's items, the saved ones in their saved
    // order, the others after them in the GBK order of their names.
    std::vector<std::string> items;
    for (const auto& group : manager.m_pViewOrderVertical->GetGroups()) items.push_back(group.first);
    std::sort(items.begin(), items.end(),
              [](const std::string& a, const std::string& b) { return Utf8ToGbk(a) < Utf8ToGbk(b); });
    EXPECT_EQ(items, (std::vector<std::string>{"合约", "价格", "开平", "买卖", "手数"}));
    ASSERT_TRUE(manager.m_pDlgOption->SelectPath("下单/下单板"));
    auto* panel = dynamic_cast<Option::COptionOrderPanel*>(manager.m_pDlgOption->GetCurrentPage());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Rows(panel->GetList(), &VxDataType::CVxStructOptionNameItem::ItemName),
              (std::vector<std::string>{"手数", "合约", "开平", "价格", "买卖"}));
    Testing::ClickCenter(manager.m_pDlgOption->GetDlgItem(IDCANCEL));
}

// The guide of the shipped pages run as the trader does: on each page the choices of
// those numbers clicked in turn, then "下一步", and "完成" on the last page.
void RunGuide(CDialogGuide& guide, const std::vector<std::vector<std::size_t>>& clicksPerPage) {
    guide.Start();
    ASSERT_TRUE(guide.IsWindowVisible());
    const HWND view = guide.GetDlgItem(1224);
    for (std::size_t page = 0; page < clicksPerPage.size(); ++page) {
        for (std::size_t choice : clicksPerPage[page]) {
            POINT at{};
            ASSERT_TRUE(Testing::FindHtmlLink(view, "choice:" + std::to_string(choice), &at)) << guide.Current().page;
            Testing::Click(view, at.x, at.y);
        }
        if (page + 1 < clicksPerPage.size()) Testing::ClickCenter(guide.GetDlgItem(1246));
    }
    ASSERT_TRUE(guide.Current().finish);
    Testing::ClickCenter(guide.GetDlgItem(1247));
    EXPECT_FALSE(guide.IsWindowVisible());
}

TEST_F(Terminal, AnEitherOrChoiceOfTheGuideSetsOneSetting) {
    CShownTerminal terminal;
    ASSERT_TRUE(terminal.shown);
    CDialogGuide& guide = *terminal.manager.m_pDlgGuide;
    CConfig& config = CConfig::GetInstance();
    // The order page asks "confirm" (choice 0) or "no confirm" (choice 1): the later
    // click holds, and only its setting file is applied.
    struct Case {
        std::vector<std::size_t> clicks;
        int needConfirm;
    };
    const Case cases[] = {{{0}, 1}, {{0, 1}, 0}, {{1, 0}, 1}, {{1, 0, 1}, 0}};
    for (const Case& c : cases) {
        config.m_OrderPanelNeedConfirm = -1;
        RunGuide(guide, {{}, c.clicks, {}, {}});
        EXPECT_EQ(config.m_OrderPanelNeedConfirm, c.needConfirm) << c.clicks.size();
    }
    // The page shows the one choice ticked.
    guide.Start();
    Testing::ClickCenter(guide.GetDlgItem(1246));
    guide.ClickChoice(1);
    guide.ClickChoice(0);
    EXPECT_EQ(guide.PageTicks(), (std::set<std::string>{"confirm"}));
    const std::string shown = GetWindowText(guide.GetDlgItem(1224));
    EXPECT_NE(shown.find("● 下单前弹出确认"), std::string::npos) << shown;
    EXPECT_NE(shown.find("○ 直接下单"), std::string::npos) << shown;
    Testing::ClickCenter(guide.GetDlgItem(IDCANCEL));
    EXPECT_EQ(config.m_bGuideFinished, 1);
}

TEST_F(Terminal, TheGuidesReloadOfAllSettingsKeepsTheListsColumnWidths) {
    CShownTerminal terminal;
    ASSERT_TRUE(terminal.shown);
    CVxManager& manager = terminal.manager;
    CConfig& config = CConfig::GetInstance();
    // The lists' font before the guide differs from the one of the skin the guide picks.
    Skin::CSkinElement* section = nullptr;
    ASSERT_TRUE(config.m_SkinElement.FindChild("listctrl", section));
    auto font = std::make_shared<Skin::CSkinItemFont>();
    font->height = -20;
    font->face = "宋体";
    section->m_Fonts["ListFont"] = font;
    manager.ApplySettings(nullptr);
    // The trader's widths of the positions list.
    auto& saved = config.m_ListCtrlColumns["ListCtrl持仓"];
    ASSERT_FALSE(saved.empty());
    for (std::size_t i = 0; i < saved.size(); ++i) saved[i].Width = 50 + static_cast<int>(i);
    const std::vector<VxDataType::CVxListColumnDisplay> widths = saved;
    CSettingsChangeFlags columns;
    columns.bListColumns = true;
    manager.ApplySettings(&columns);
    Testing::Pump();

    RunGuide(*manager.m_pDlgGuide, {{0}, {}, {}, {}});  // the standard skin
    Testing::Pump();
    manager.SaveSettings(nullptr);
    const auto& after = config.m_ListCtrlColumns["ListCtrl持仓"];
    ASSERT_EQ(after.size(), widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        EXPECT_EQ(after[i].Name, widths[i].Name);
        EXPECT_EQ(after[i].Width, widths[i].Width) << after[i].Name;
    }
}

}  // namespace
}  // namespace TerminalTest
