// The folders in which the API objects keep their flow files: inside this user's
// private temporary folder (mode 0700), one folder per process for the trader API and
// one shared "md" folder for the market-data API. A process's trader folder is removed
// when its last user lets it go (its flow files are of no use to another process), and
// folders that processes no longer running left behind are removed when the first is
// made.
#pragma once

#include <string>

namespace Api {

// The flow path of a folder name ("12345", "md"): the folder, created with mode 0700
// and owned by this user, ending in '/'. Inside the private temporary folder, else in
// the application-data folder; when neither can be made safe, a path under /dev/null,
// where nothing can be created, so the API keeps no flow files rather than writing
// them somewhere shared (a warning is logged).
std::string MakeFlowPath(const std::string& folderName);
// The trader API's folder name: the process id in decimal.
std::string TraderFlowFolderName();
// The trader API's flow path of this process (MakeFlowPath of TraderFlowFolderName()),
// counted as in use until ReleaseTraderFlowPath; the first user also has the trader
// folders of processes that no longer run removed.
std::string AcquireTraderFlowPath();
// One user less; the last one removes the folder with its files.
void ReleaseTraderFlowPath();
// The market-data API's folder name: "md".
std::string MdFlowFolderName();

}  // namespace Api
