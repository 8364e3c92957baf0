// The terminal as vxterminal runs it, logged in without a trader at the keys: once the
// login dialog shows, it is filled and its login button pressed; the settlement
// statement is confirmed and the first-run guide finished when they come. Then the
// program prints "logged in" and idles as a trader's terminal does (quotes arrive, the
// panes redraw) until it is ended; idle.sh reads its CPU time meanwhile.
//
//   bench_app_idle PROGRAM_FOLDER [--user ID] [--password P] [--group N]
//
// --group N shows the first N instruments the broker lists in the quote table instead
// of the shipped group.
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/MainFrame.h"
#include "app/shell/TerminalProcess.h"
#include "app/shell/VxManager.h"
#include "core/VxCore.h"
#include "dialogs/DialogGuide.h"
#include "dialogs/DialogSettlementInfo.h"
#include "login/DialogLogin.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/SettingsChangeFlags.h"

using namespace Platform;

namespace {

struct Options {
    std::string folder, user = "000001", password = "123456";
    int group = 0;
};

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--user" && hasValue) options.user = argv[++i];
        else if (arg == "--password" && hasValue) options.password = argv[++i];
        else if (arg == "--group" && hasValue) options.group = std::atoi(argv[++i]);
        else options.folder = arg;
    }
    return options;
}

void PressButton(HWND dialog, int id) {
    Platform::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Shows the first `count` instruments of the core in the quote table, as a group of
// their own.
void ShowLargeGroup(CVxManager& manager, int count) {
    VxDataType::CVxStructCustomInstrument group;
    group.GroupName = "idle";
    for (const auto& instrument : CVxCore::GetInstance().Instruments()) {
        if (static_cast<int>(group.Instruments.size()) >= count) break;
        group.Instruments.push_back(instrument.second.InstrumentID);
    }
    CConfig& config = manager.GetConfig();
    config.m_CustomInstruments.Set(group);
    config.m_CurrentCustomGroup = group.GroupName;
    CSettingsChangeFlags flags;
    flags.bCustomInstruments = true;
    manager.ApplySettings(&flags);
    std::printf("quote table: %zu instruments\n", group.Instruments.size());
}

// One step of the login, every 100 ms until the trading screen is up.
void Drive(CVxManager& manager, const Options& options, bool& typed) {
    HWND login = manager.m_pDlgLogin->m_hWnd;
    HWND settlement = manager.m_pDlgSettlementInfo->m_hWnd;
    HWND guide = manager.m_pDlgGuide->m_hWnd;
    if (!typed && IsWindowVisible(login)) {
        SetDlgItemText(login, CDialogLogin::IDC_USER, options.user);
        HWND password = GetDlgItem(login, CDialogLogin::IDC_PASSWORD);
        HWND edit = GetWindow(password, GW_CHILD);
        SetWindowText(edit ? edit : password, options.password);
        PressButton(login, CDialogLogin::IDC_LOGIN);
        typed = true;
    } else if (IsWindowVisible(settlement)) {
        PressButton(settlement, IDOK);
    } else if (IsWindowVisible(guide)) {
        PressButton(guide, 1247);  // 完成
    } else if (IsWindowVisible(manager.m_pMainFrame->m_hWnd) && CVxCore::HasInstance() &&
               CVxCore::GetInstance().IsAllInited()) {
        if (options.group > 0) ShowLargeGroup(manager, options.group);
        std::printf("logged in\n");
        std::fflush(stdout);
        return;
    }
    QTimer::singleShot(100, [&manager, &options, &typed] { Drive(manager, options, typed); });
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    if (options.folder.empty()) {
        std::fprintf(stderr, "usage: bench_app_idle PROGRAM_FOLDER [--user ID] [--password P] [--group N]\n");
        return 2;
    }
    Utility::SetModuleFolder(options.folder);
    AddDialogTemplateFolder(options.folder + "/ui/dialogs");
    InitUiApplication(argc, argv);
    PrepareTerminalProcess();
    CVxManager manager;
    bool typed = false;
    QTimer::singleShot(100, [&] { Drive(manager, options, typed); });
    return manager.Run(std::string());
}
