// vxterminal: the trading terminal. Answers "--help" and "--version", says so and ends
// when there is no display, prepares the process (the UI application, the settings'
// error box, the browser and one-time-password hooks, the dialog templates' placeholder
// classes, the program's names and language on the desktop), gives way to a terminal
// already running on the same user folder, hands over to the updater when a downloaded
// update is complete, and runs the application manager until the main window closes.
// The command line goes to the manager unchanged ("-NodeEdit=<library>" pieces name
// node-editor plug-ins, which the manager loads).
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "app/shell/CommandLineOptions.h"
#include "app/shell/TerminalInstance.h"
#include "app/shell/TerminalProcess.h"
#include "app/shell/UpgradeHandOver.h"
#include "app/shell/VxManager.h"
#include "platform/BrokenPipe.h"
#include "platform/OneHeap.h"
#include "platform/ui/Application.h"
#include "settings/Config.h"

int main(int argc, char** argv) {
    Platform::UseOneHeap();  // before any thread starts
    Platform::SurviveBrokenPipes();
    if (const auto answered = AppShell::AnswerInformationOptions(argc, argv)) return *answered;
    const std::string noDisplay = Platform::DisplayProblem();
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "vxterminal: %s\n", noDisplay.c_str());
        return 1;
    }
    Platform::InitUiApplication(argc, argv);
    PrepareTerminalProcess();
    AppShell::CTerminalInstance instance;
    int refused = 0;
    if (!AppShell::ClaimTerminalFolder(instance, refused)) return refused;

    // The updater hand-over reads the application id: the settings load here.
    const std::string appId = CConfig::GetInstance().AppID;
    if (Upgrade::CheckUpgradePackage(appId)) {
        if (Upgrade::LaunchUpgraderUpgrade(appId)) return 0;  // the updater replaces the program now
    } else {
        Upgrade::LaunchUpgraderDownload(appId);
    }

    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);

    int result = 0;
    {
        CVxManager manager;
        instance.AnswerLaterStarts(manager);
        // A higher priority when the system grants it; ordinary otherwise.
        setpriority(PRIO_PROCESS, 0, -5);
        result = manager.Run(commandLine);
        instance.StopAnswering();
    }
    // The main frame ends the loop with the quit code 1 when the trader quits (or the
    // desktop session ends); to a shell, and to run.sh, that is a normal end.
    return result == 1 ? 0 : result;
}
