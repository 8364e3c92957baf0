// The mark a running broker keeps in its data folder (vxsimbroker.running): made once the
// broker has started on the folder, removed when it stops. It names the process, the
// machine's boot and the folder itself (its device and inode), so that a start that finds
// one knows what happened to the folder since: the broker before it ended without stopping
// (a kill, a crash), or, when the mark names another folder than the one it lies in, the
// folder is a copy of a folder a broker kept, made while that broker ran (or after it
// ended without stopping): what that broker acknowledged after the copy was made is not in
// it. A copy of a folder no broker runs on holds no mark.
#pragma once

#include <sys/types.h>

#include <string>

#include "sim/DataFiles.h"

namespace Sim {

inline const std::string kRunningMarkName = "vxsimbroker.running";

struct RunningMark {
    long process = 0;
    std::string boot;     // the machine's boot id
    dev_t device = 0;     // of the folder
    ino_t inode = 0;
    std::string folder;   // its path from the root
    std::string since;    // when the broker started, China time
};

// What a start makes of the mark it found.
enum class MarkFound { None, EndedWithoutStopping, Copy };

// The machine's boot id: another one says the machine restarted since.
std::string BootId();
// This process's mark for the folder held by `files`.
RunningMark MarkOfThisBroker(const DataFiles& files, const std::string& since);
// Reads the mark of the folder; false (with the reason) when one is there but is not a mark.
bool ReadRunningMark(const DataFiles& files, RunningMark& mark, MarkFound& found, std::string& error);
// Writes the mark (on the disk before it returns); false with the reason.
bool KeepRunningMark(const DataFiles& files, const RunningMark& mark, std::string& error);
void RemoveRunningMark(const DataFiles& files);

}  // namespace Sim
