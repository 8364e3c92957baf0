// What a broker that cannot start says about the other process in its way: the user a
// process runs as, which process listens on a port, and which data folder a broker
// holds. Read from /proc; a process of another user shows only what it lets others see.
#pragma once

#include <string>

namespace Sim {

// The name of a data folder's lock file (FolderLock.h).
inline const std::string kFolderLockName = "vxsimbroker.lock";

// The user a running process runs as; "" when there is no such process here.
std::string UserOfProcess(int pid);
// The program name of a running process ("vxsimbroker"); "" when it cannot be seen.
std::string ProgramOfProcess(int pid);
// The process of this user that listens on the TCP port at a loopback or wildcard
// address; 0 when none does (or the listener is another user's).
int ProcessListeningOn(int port);
// The data folder whose lock the process holds (a broker's), as a full path; "" when it
// holds none (or cannot be seen).
std::string DataFolderHeldBy(int pid);
// The folder as a full path without links, for comparing two names of one folder.
std::string FullFolderPath(const std::string& folder);

}  // namespace Sim
