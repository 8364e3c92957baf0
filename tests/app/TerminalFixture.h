// The whole terminal in one process for the shell's tests: a private program folder
// holding the shipped files, with the broker list pointing at a simulated broker on free
// ports, a login as the trader does it, and a recorder of what reaches the logger "GLOBAL".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ShippedFiles.h"
#include "TempDir.h"
#include "TestSupport.h"
#include "app/shell/MainFrame.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dialogs/DialogSettlementInfo.h"
#include "log/Logger.h"
#include "login/DialogLogin.h"
#include "orderentry/ServiceUserOrderAction.h"
#include "platform/AtomicFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "sim/Broker.h"
#include "skin/CustomControlClasses.h"

namespace TerminalTest {

using namespace Platform;
namespace fs = std::filesystem;

// The program folder with the shipped files, and the broker list naming the simulated
// broker's ports.
class Terminal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartTerminal([](const VxTest::TempDir&) { return Sim::BrokerOptions(); }); }
    // The folders, and the broker started with the options made for the test's folder.
    static void StartTerminal(const std::function<Sim::BrokerOptions(const VxTest::TempDir&)>& brokerOptions) {
        InitUiApplication();
        folder = new VxTest::TempDir;
        // The terminal writes fixed names into the user's temporary folder; test cases run
        // side by side in processes of their own, so each has its own folder.
        std::filesystem::create_directory(folder->path / "tmp");
        temp = new VxTest::ScopedEnv("TMPDIR", folder->File("tmp"));
        broker = new Sim::Broker(brokerOptions(*folder));
        std::string error;
        ASSERT_TRUE(broker->Start(error)) << error;
        VxTest::CopyShippedFiles(folder->path, broker->TradeFront(), broker->MdFront());
        Utility::SetModuleFolder(folder->path.string());
        AddDialogTemplateFolder(folder->File("ui/dialogs"));
        Skin::RegisterCustomControlClasses();
    }
    static void TearDownTestSuite() {
        broker->Stop();
        delete broker;
        Utility::SetModuleFolder(std::string());
        delete temp;
        delete folder;
    }
    void TearDown() override {
        SetMessageBoxTestHook(nullptr);
        Testing::PumpAndForgetQuit();  // a destroyed main frame asked the loop to end
    }

    static inline VxTest::TempDir* folder = nullptr;
    static inline VxTest::ScopedEnv* temp = nullptr;
    static inline Sim::Broker* broker = nullptr;
};

// Logs in through the login dialog as the trader does (investor 000001), confirming the
// settlement statement when it is shown (pictured first when a file is named); true once
// the main frame shows and the trading core is all-inited.
inline bool LogInThroughTheDialog(CVxManager& manager, std::string* status = nullptr,
                                  const std::string& statementPicture = std::string()) {
    CDialogLogin& login = *manager.m_pDlgLogin;
    CMainFrame& frame = *manager.m_pMainFrame;
    SetWindowText(login.GetDlgItem(CDialogLogin::IDC_USER), "000001");
    SetWindowText(GetWindow(login.GetDlgItem(CDialogLogin::IDC_PASSWORD), GW_CHILD), "123456");
    Testing::ClickCenter(login.GetDlgItem(CDialogLogin::IDC_LOGIN));
    const HWND settlement = manager.m_pDlgSettlementInfo->m_hWnd;
    const bool answered =
        Testing::PumpUntil([&] { return frame.IsWindowVisible() || IsWindowVisible(settlement); }, 60000);
    if (status) *status = GetDlgItemText(login, CDialogLogin::IDC_STATUS);
    if (!answered) return false;
    if (IsWindowVisible(settlement)) {
        if (!statementPicture.empty()) Testing::SaveWindowImage(settlement, statementPicture);
        Testing::ClickCenter(GetDlgItem(settlement, IDOK));
    }
    return Testing::PumpUntil([&] { return frame.IsWindowVisible(); }, 60000) &&
           Testing::PumpUntil([] { return CVxCore::GetInstance().IsAllInited(); }, 30000);
}

// Makes the terminal's objects, windows and services as the program does, answers its
// message boxes with OK and logs in through the login dialog (LogInThroughTheDialog);
// false when the windows are not made or the login does not come through.
inline bool OpenAndLogIn(CVxManager& manager, std::string* status = nullptr,
                         const std::string& statementPicture = std::string()) {
    manager.CreateObjects();
    if (!manager.CreateWindows()) {
        if (status) *status = "the terminal's windows were not made";
        return false;
    }
    manager.CreateServices();
    SetMessageBoxTestHook([](const std::string&, const std::string&, UINT) { return IDOK; });
    return LogInThroughTheDialog(manager, status, statementPicture);
}

// Makes the current instrument group the given instruments (the quote panes follow it).
inline void ShowInGroup(CVxManager& manager, const std::vector<VxDataType::CVxTypeInstrumentID>& ids) {
    CConfig& config = CConfig::GetInstance();
    config.m_CustomInstruments[config.m_CurrentCustomGroup].Instruments = ids;
    CSettingsChangeFlags groups;
    groups.bCustomInstruments = true;
    manager.ApplySettings(&groups);
}

// Buys through the order service at the counter-party price and 20 ticks more, without a
// confirmation. The broker's market moves every half second: at the bare counter price
// the order waits whenever the ask moved up between the quote the terminal shows and the
// order's arrival (a loaded machine delivers quotes late).
inline void BuyAtTheCounterPrice(CVxManager& manager, const VxDataType::CVxTypeInstrumentID& id, double volume) {
    CConfig::GetInstance().m_OrderPanelNeedConfirm = false;
    VxDataType::CVxDescriptorPrice counter;
    counter.kind = VxDataType::CVxDescriptorPrice::DescType::Opposite;
    counter.adjustment = VxDataType::CVxTypePriceAdjustLevel(20);
    manager.m_pOrderService->MakeOrderByPanel(id, VxDataType::CVxEnumDirection::Buy, VxDataType::CVxEnumOffsetFlag::Open,
                                              counter, VxDataType::CVxDescriptorVolume(VxDataType::CVxTypeVolume(volume)),
                                              VxDataType::CVxEnumHedgeFlag::Speculation);
}

// Lists with rows to look at: quotes of the first `count` futures in the current group and
// one lot bought of the first (a position, a trade); the instruments shown.
inline std::vector<VxDataType::CVxTypeInstrumentID> ShowQuotesAndOneTrade(CVxManager& manager, std::size_t count) {
    std::vector<VxDataType::CVxTypeInstrumentID> ids;
    for (const auto& [id, instrument] : CVxCore::GetInstance().Instruments())
        if (instrument.ProductClass.code == VxDataType::CVxEnumProductClass::Futures && ids.size() < count) ids.push_back(id);
    if (ids.empty()) return ids;
    ShowInGroup(manager, ids);
    BuyAtTheCounterPrice(manager, ids.front(), 1);
    Testing::PumpUntil([] { return false; }, 1500);
    return ids;
}

// An order to open one lot long at 3500, as the order dialogs take it.
inline VxDataType::CVxStructOrder OneLotBuyAt3500(const VxDataType::CVxTypeInstrumentID& id) {
    VxDataType::CVxStructOrder order;
    order.InstrumentID = id;
    order.Direction = VxDataType::CVxEnumDirection::Buy;
    order.Offset = VxDataType::CVxEnumOffsetFlag::Open;
    order.Price = VxDataType::CVxDescriptorPrice(VxDataType::CVxTypePrice(3500));
    order.Volume = VxDataType::CVxDescriptorVolume(VxDataType::CVxTypeVolume(1));
    return order;
}

// Records what reaches the logger "GLOBAL".
class CLogRecorder : public VxLog::CLoggerHandleBase {
public:
    CLogRecorder() { VxLog::CLogger::GetInstance()->AddHandle("GLOBAL", this, false); }
    ~CLogRecorder() override { VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this); }
    void Write(int, const std::string& text, const std::string&, const std::string&) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

}  // namespace TerminalTest
