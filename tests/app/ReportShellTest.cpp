// Reports in the whole terminal, as a trader makes them: logged in to a simulated broker
// that keeps the statements of the last days, the trader opens "系统(&F)" on the command
// bar and chooses a report from "交易报告", or opens the report dialog there and runs a
// range picked in it. The page the shipped style sheet makes is shown with the equity
// curve; a holiday and a weekend miss no statement. With the broker gone, a week's
// report is written at once, every trading day named as failed, and no message box is
// shown. Pictures
// of the dialog are written to the test's folder (vxterminal-report-*.png). On the day lots
// were delivered, the report of that day alone lists them, as a period's report does.
#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <cstring>
#include <filesystem>
#include <functional>

#include "HeldLot.h"
#include "TerminalFixture.h"
#include "TestSupport.h"
#include "api/ApiGateway.h"
#include "app/shell/CommandBar.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dialogs/DialogMessageBox.h"
#include "dialogs/DialogReport.h"
#include "dialogs/DialogSettlementInfo.h"
#include "dispatcher/DispatcherAgent.h"
#include "login/DialogLogin.h"
#include "platform/TextCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "settings/Folders.h"
#include "sim/Account.h"
#include "sim/AccountStore.h"
#include "sim/Broker.h"
#include "sim/Settlement.h"
#include "skin/CustomControlClasses.h"

namespace {

using namespace Platform;
using Dispatcher::CTopic;
using Dispatcher::Item;
namespace fs = std::filesystem;

constexpr const char* kTradingDay = "20240108";  // a Monday

TradeApi::CThostFtdcTradeField Trade(const char* day, char direction, char offset, double price, int volume,
                                     const char* tradeId) {
    TradeApi::CThostFtdcTradeField t{};
    std::strcpy(t.InstrumentID, "rb2405");
    std::strcpy(t.ExchangeID, "SHFE");
    std::strcpy(t.TradingDay, day);
    std::strcpy(t.TradeID, tradeId);
    t.Direction = direction;
    t.OffsetFlag = offset;
    t.HedgeFlag = '1';
    t.Price = price;
    t.Volume = volume;
    return t;
}

// One day of the investor's account as the broker settles it that evening: its statement
// (GBK) and the balance it ends with; `instrument` is settled at `settle`.
std::string SettledDay(const char* day, double& balance, const std::vector<Sim::Detail>& carried,
                       const std::vector<TradeApi::CThostFtdcTradeField>& trades, double settle,
                       const std::string& instrument = "rb2405") {
    const Sim::SimConfig config = Sim::DefaultConfig();
    const Sim::Universe universe = Sim::Universe::Build(day);
    const Sim::Market market(universe, 7, day, {{instrument, 3800.0}}, 0);
    Sim::Account account(config.investors[0], config.brokerId);
    account.BeginDay(day, balance, carried);
    for (const auto& trade : trades) account.ApplyTrade(trade, universe, market);
    const Sim::PriceMap prices{{instrument, settle}};
    balance = Sim::SettledBalance(account, universe, prices);
    return Platform::Utf8ToGbk(Sim::DailyStatement(config, account, universe, prices, day));
}

// The broker's data folder as the broker keeps it for an account that has traded the
// week before the trading day: the statements of Tuesday to Friday (a lot bought, part
// of it sold, the rest sold the next day; Monday is a holiday) and the start of the
// trading day with the balance they end with.
void KeepAccount(const std::string& dataDir) {
    Sim::AccountStore store(dataDir);
    std::string error;
    ASSERT_TRUE(store.Open(error)) << error;  // as the broker holds it
    double balance = 1000000;
    ASSERT_TRUE(store.SaveStatement("9999", "000001", "20240102",
                                    SettledDay("20240102", balance, {},
                                               {Trade("20240102", '0', '0', 3801, 3, "11"),
                                                Trade("20240102", '1', '3', 3811, 1, "12")},
                                               3810)));
    const Sim::Detail held = VxTest::HeldLot("rb2405", "SHFE", '0', "20240102", "11", 2, 3801, 3810);
    ASSERT_TRUE(store.SaveStatement("9999", "000001", "20240103",
                                    SettledDay("20240103", balance, {held},
                                               {Trade("20240103", '1', '1', 3790, 2, "21")}, 3795)));
    ASSERT_TRUE(store.SaveStatement("9999", "000001", "20240104", SettledDay("20240104", balance, {}, {}, 3780)));
    ASSERT_TRUE(store.SaveStatement("9999", "000001", "20240105", SettledDay("20240105", balance, {}, {}, 3785)));
    const Sim::SimConfig config = Sim::DefaultConfig();
    const Sim::Account account(config.investors[0], config.brokerId);
    ASSERT_TRUE(store.SaveStart("9999", "000001", kTradingDay, "20240105", balance, {}, {}, account.bankBalances));
}

// The broker's data folder of an account that held two lots of rb2401 into its last
// trading day, Monday 15 January 2024: that day's statement holds them, and the next
// trading day begins with them delivered at that day's settlement price.
constexpr const char* kDeliveryDay = "20240116";

void KeepDeliveredAccount(const std::string& dataDir) {
    Sim::AccountStore store(dataDir);
    std::string error;
    ASSERT_TRUE(store.Open(error)) << error;
    double balance = 1000000;
    const Sim::Detail held = VxTest::HeldLot("rb2401", "SHFE", '0', "20240112", "9", 2, 3790, 3795);
    ASSERT_TRUE(store.SaveStatement("9999", "000001", "20240115",
                                    SettledDay("20240115", balance, {held}, {}, 3812, "rb2401")));
    const Sim::SimConfig config = Sim::DefaultConfig();
    const Sim::Account account(config.investors[0], config.brokerId);
    ASSERT_TRUE(store.SaveStart("9999", "000001", kDeliveryDay, "20240115", balance, {}, {Sim::DeliveryOf(held, "20240115", 3812, 10)},
                                account.bankBalances));
}

// The terminal with the broker of a data folder `keep` filled, on the trading day `day`.
class ReportShellBase : public TerminalTest::Terminal {
protected:
    static void StartOn(const char* day, void (*keep)(const std::string&)) {
        StartTerminal([day, keep](const VxTest::TempDir& folder) {
            keep(folder.File("simdata"));
            Sim::BrokerOptions options;
            options.core.dataDir = folder.File("simdata");
            options.core.tradingDay = day;
            return options;
        });
    }
    void TearDown() override {
        SetMessageBoxTestHook(nullptr);
        SetMenuTestHook(nullptr);
        Testing::Pump();
    }

    // The command of the item of that text in the menu or its submenus; 0 when none.
    static UINT CommandOf(HMENU menu, const std::string& text) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                if (UINT id = CommandOf(sub, text)) return id;
            } else if (GetMenuString(menu, static_cast<UINT>(i), MF_BYPOSITION) == text) {
                return GetMenuItemID(menu, i);
            }
        }
        return 0;
    }
    // A click on the caption of the command bar's first popup ("系统(&F)"), the item of
    // that text chosen in the popup that opens.
    static void ChooseFromSystemMenu(CMainFrame& frame, const std::string& item) {
        CVxCommandBarCtrl& bar = frame.GetCommandBar();
        ASSERT_EQ(GetMenuString(bar.GetMenu(), 0, MF_BYPOSITION), "系统(&F)");
        UINT chosen = 0;
        SetMenuTestHook([&](HMENU menu, HWND) { return chosen = CommandOf(menu, item); });
        const RECT caption = bar.GetCaptionRects().at(0);
        Testing::Click(bar, (caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2);
        SetMenuTestHook(nullptr);
        ASSERT_NE(chosen, 0u) << item;
        Testing::Pump();
    }
    // The report run to its end: every day answered and the page shown.
    static bool Finished(const CDialogReport& report) {
        return report.Received() == report.Awaited() && !Page(report).empty();
    }
    static std::string Page(const CDialogReport& report) { return GetWindowText(GetDlgItem(report, 8001)); }
    static std::string Picture(const std::string& name) { return (fs::current_path() / name).string(); }
    // The terminal's windows made and the demo investor logged in, the statement confirmed.
    static void LogIn(CVxManager& manager) {
        manager.CreateObjects();
        ASSERT_TRUE(manager.CreateWindows());
        manager.CreateServices();
        CDialogLogin& login = *manager.m_pDlgLogin;
        CMainFrame& frame = *manager.m_pMainFrame;
        SetMessageBoxTestHook([](const std::string&, const std::string&, UINT) { return IDOK; });
        SetWindowText(login.GetDlgItem(CDialogLogin::IDC_USER), "000001");
        SetWindowText(GetWindow(login.GetDlgItem(CDialogLogin::IDC_PASSWORD), GW_CHILD), "123456");
        Testing::ClickCenter(login.GetDlgItem(CDialogLogin::IDC_LOGIN));
        HWND settlement = manager.m_pDlgSettlementInfo->m_hWnd;
        ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible() || IsWindowVisible(settlement); }, 60000))
            << GetDlgItemText(login, CDialogLogin::IDC_STATUS);
        if (IsWindowVisible(settlement)) Testing::ClickCenter(GetDlgItem(settlement, IDOK));
        ASSERT_TRUE(Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 60000));
        ASSERT_TRUE(Testing::PumpUntil([&] { return CVxCore::GetInstance().IsAllInited(); }, 30000));
    }
    static void Close(CVxManager& manager) {
        SetMessageBoxTestHook([](const std::string&, const std::string&, UINT) { return IDOK; });
        manager.m_pMainFrame->SendMessage(WM_CLOSE);
        manager.Shutdown();
        Testing::Pump();
    }
};

class ReportShell : public ReportShellBase {
protected:
    static void SetUpTestSuite() { StartOn(kTradingDay, KeepAccount); }
};

class ReportOnADeliveryDay : public ReportShellBase {
protected:
    static void SetUpTestSuite() { StartOn(kDeliveryDay, KeepDeliveredAccount); }
};

TEST_F(ReportShell, ReportsFromTheMenuShowTheCurveAndNameTheMissingTradingDays) {
    CVxManager manager;
    ASSERT_NO_FATAL_FAILURE(LogIn(manager));
    CMainFrame& frame = *manager.m_pMainFrame;
    CDialogReport& report = *manager.m_pDlgReport;
    EXPECT_FALSE(report.IsWindowVisible());

    // "最近一周报告": the dialog opens and the week before the trading day is asked for.
    ChooseFromSystemMenu(frame, "最近一周报告");
    EXPECT_TRUE(report.IsWindowVisible());
    EXPECT_EQ(report.Period(), 1);
    EXPECT_EQ(report.Awaited(), 7);
    ASSERT_TRUE(Testing::PumpUntil([&] { return Finished(report); }, 30000));
    std::string page = Page(report);
    EXPECT_NE(page.find("报告期：20240101-20240108"), std::string::npos) << page;
    // Tuesday to Friday and the trading day make the curve: six points with the start.
    EXPECT_EQ(report.Data().Accounts().size(), 5u);
    EXPECT_TRUE(fs::exists(Utility::GetUserTempFilePath("ReportCurve.png")));
    EXPECT_NE(page.find("权益曲线 20240102-20240108"), std::string::npos);
    EXPECT_NE(page.find("平仓记录"), std::string::npos);
    EXPECT_NE(page.find("rb2405"), std::string::npos);
    // The holiday and the weekend had no trading: no statement is missing.
    EXPECT_EQ(page.find("缺少结算单"), std::string::npos) << page;
    // Drawn taller, as the trader can size it, the page shows the curve.
    report.SetWindowPos(0, 0, 0, 700, 1000, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(Testing::SaveWindowImage(report, Picture("vxterminal-report-week.png")));

    // "交易及账户报告...": the dialog with the trader's choices; Tuesday to Thursday picked
    // and run with "生成报告".
    ChooseFromSystemMenu(frame, "交易及账户报告...");
    EXPECT_TRUE(report.IsWindowVisible());
    Testing::ClickCenter(GetDlgItem(report, 1238));  // "指定"
    auto pick = [&](int id, WORD day) {
        SYSTEMTIME st;
        st.wYear = 2024;
        st.wMonth = 1;
        st.wDay = day;
        CDateTimePickerCtrl(GetDlgItem(report, id)).SetSystemTime(GDT_VALID, &st);
    };
    pick(8003, 2);
    pick(8004, 4);
    Testing::ClickCenter(GetDlgItem(report, IDOK));  // "生成报告"
    EXPECT_EQ(report.Period(), 3);
    EXPECT_EQ(report.Awaited(), 3);
    ASSERT_TRUE(Testing::PumpUntil([&] { return Finished(report); }, 30000));
    page = Page(report);
    EXPECT_NE(page.find("报告期：20240102-20240104"), std::string::npos) << page;
    EXPECT_EQ(page.find("缺少结算单"), std::string::npos);
    EXPECT_EQ(report.Data().Accounts().size(), 3u);

    // The broker gone: a week's report is written at once, each day named as failed, and
    // no message box is shown for them.
    broker->Stop();
    ASSERT_TRUE(Testing::PumpUntil([] { return !CVxCore::GetInstance().GetGateway()->IsTradeLoggedIn(); }, 30000));
    Testing::PumpUntil([] { return false; }, 500);  // what the disconnection itself shows
    Dispatcher::CDispatcherAgentWindow boxes("TestMessageBoxes");
    int shown = 0;
    boxes.Subscribe(CTopic(Item("GUI_MESSAGEBOX", "ShowMsg", 2)), boost::function<void()>([&] { ++shown; }));
    ChooseFromSystemMenu(frame, "最近一周报告");
    ASSERT_TRUE(Testing::PumpUntil([&] { return Finished(report); }));
    page = Page(report);
    // Each trading day is named as failed; the holiday and the weekend are not.
    EXPECT_NE(page.find("缺少结算单的日期（共 4 天"), std::string::npos) << page;
    for (const char* day : {"20240102", "20240103", "20240104", "20240105"})
        EXPECT_NE(page.find(std::string(day) + "\n查询失败："), std::string::npos) << day;
    for (const char* day : {"20240101", "20240106", "20240107"})
        EXPECT_EQ(page.find(std::string(day) + "\n"), std::string::npos) << day;
    EXPECT_NE(page.find("权益曲线 20240108-20240108"), std::string::npos);  // the trading day from the core
    Testing::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(Testing::SaveWindowImage(report, Picture("vxterminal-report-broker-gone.png")));

    Close(manager);
}

// The report of the day lots were delivered at the change of day into it lists them under
// 到期交割记录 with what they made, as a report over that day and the one before does.
TEST_F(ReportOnADeliveryDay, TheReportOfTheDayListsTheLotsDeliveredIntoIt) {
    CVxManager manager;
    ASSERT_NO_FATAL_FAILURE(LogIn(manager));
    CDialogReport& report = *manager.m_pDlgReport;
    // From their open price to the delivery price: (3812 - 3790) × 2 × 10.
    const std::string delivered = "到期交割记录（交割盈亏 440.00，逐笔）";
    ChooseFromSystemMenu(*manager.m_pMainFrame, "今日报告");
    EXPECT_EQ(report.Period(), 0);
    ASSERT_TRUE(Testing::PumpUntil([&] { return Finished(report); }, 30000));
    std::string page = Page(report);
    EXPECT_NE(page.find("报告期：20240116-20240116"), std::string::npos) << page;
    EXPECT_NE(page.find(delivered), std::string::npos) << page;
    EXPECT_NE(page.find("rb2401"), std::string::npos) << page;
    EXPECT_EQ(page.find("缺少结算单"), std::string::npos) << page;
    EXPECT_TRUE(Testing::SaveWindowImage(report, Picture("vxterminal-report-delivery-day.png")));

    ChooseFromSystemMenu(*manager.m_pMainFrame, "最近一周报告");
    ASSERT_TRUE(Testing::PumpUntil([&] { return Finished(report); }, 30000));
    page = Page(report);
    EXPECT_NE(page.find(delivered), std::string::npos) << page;
    Close(manager);
}

}  // namespace
