// Other processes as /proc shows them.
#include "sim/Processes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/PortListener.h"

namespace Sim {

namespace {

// Where the link at `path` points; "" when it cannot be read.
std::string LinkTarget(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The targets of the open files of a process.
std::vector<std::string> OpenFiles(int pid) {
    std::vector<std::string> targets;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return targets;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') targets.push_back(LinkTarget(folder + "/" + entry->d_name));
    ::closedir(dir);
    return targets;
}

}  // namespace

std::string UserOfProcess(int pid) {
    struct stat st {};
    if (pid <= 0 || ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return "";
    return Platform::UserName(st.st_uid);
}

std::string ProgramOfProcess(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

int ProcessListeningOn(int port) {
    const auto listener = Platform::LoopbackListener(port);
    if (!listener || listener->inode.empty() || listener->inode == "0") return 0;
    const std::string socket = "socket:[" + listener->inode + "]";
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    int holder = 0;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end || pid <= 0) continue;
        for (const std::string& target : OpenFiles(static_cast<int>(pid)))
            if (target == socket) holder = static_cast<int>(pid);
        if (holder) break;
    }
    ::closedir(proc);
    return holder;
}

std::string DataFolderHeldBy(int pid) {
    const std::string name = "/" + kFolderLockName;
    for (std::string target : OpenFiles(pid)) {
        // A lock file removed while held still names the folder it was in.
        const std::string removed = " (deleted)";
        if (target.size() > removed.size() && target.compare(target.size() - removed.size(), removed.size(), removed) == 0)
            target.resize(target.size() - removed.size());
        if (target.size() > name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0)
            return target.substr(0, target.size() - name.size());
    }
    return "";
}

std::string FullFolderPath(const std::string& folder) {
    std::error_code ec;
    std::string full = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec).string();
    if (ec) return folder;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}

}  // namespace Sim
