// vxterminal: the trading terminal. Prepares the process (the UI application, the
// settings' error box, the browser and one-time-password hooks, the dialog templates'
// placeholder classes, the program's names and language on the desktop), hands over to
// the updater when a downloaded update is complete, and runs the application manager
// until the main window closes.
// The command line goes to the manager unchanged ("-NodeEdit=<library>" pieces name
// node-editor plug-ins, which the manager loads).
#include <sys/resource.h>

#include <string>

#include "app/shell/TerminalProcess.h"
#include "app/shell/UpgradeHandOver.h"
#include "app/shell/VxManager.h"
#include "platform/ui/Application.h"
#include "settings/Config.h"

int main(int argc, char** argv) {
    Platform::InitUiApplication(argc, argv);
    PrepareTerminalProcess();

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
        // A higher priority when the system grants it; ordinary otherwise.
        setpriority(PRIO_PROCESS, 0, -5);
        result = manager.Run(commandLine);
    }
    return result;
}
