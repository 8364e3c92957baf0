// The hand-over to the outside updater "ZeRazidor.exe" at start-up, through the work
// folder "vx_upgrade" in this user's private temporary folder: a completed download
// (marker "<AppID>.complete") is taken over as "<AppID>.xml" and the updater of the work
// folder is started in upgrade mode, after which the terminal ends; otherwise the
// updater beside the program is started in download mode and the terminal carries on.
// The updater gets its parameters as an argument list: mode=…, appid=…, targetdir=….
#pragma once

#include <string>
#include <vector>

namespace Upgrade {

// The work folder, created with mode 0700 when missing; empty when it cannot be made
// or is not a plain folder of this user's (then nothing is handed over).
std::string WorkFolder();

// Renames the marker to the taken-over package (an older package is deleted first);
// true when a completed package was taken over. An application id that is no plain file
// name never has a package.
bool CheckUpgradePackage(const std::string& appId, const std::string& workFolder = WorkFolder());
// Starts the work folder's updater in upgrade mode for the running program; true when
// it started.
bool LaunchUpgraderUpgrade(const std::string& appId, const std::string& workFolder = WorkFolder());
// Starts the program folder's updater in download mode; true when it started.
bool LaunchUpgraderDownload(const std::string& appId, const std::string& workFolder = WorkFolder());

// The updater's arguments, in order.
std::vector<std::string> UpgraderArguments(const std::string& mode, const std::string& appId,
                                           const std::string& targetDir);
// The full path of the running program.
std::string ProgramPath();

}  // namespace Upgrade
