// The running broker's mark in its data folder.
#include "sim/RunningMark.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace Sim {

namespace {

// Writes, reads back and removes a small text of key and value lines that identifies a process, a
// boot of the machine and a folder. Reading builds a fresh mark for the folder now held and
// compares inode, device and boot with the stored ones, to tell an ended broker's folder from a
// copy. The reader takes the lines in the very order the writer puts them, so the two must change
// together.
constexpr char kMarkHead[] = "vxsimbroker running";

std::string MarkPath(const DataFiles& files) { return files.Root() + "/" + kRunningMarkName; }

}  // namespace

std::string BootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id;
}

RunningMark MarkOfThisBroker(const DataFiles& files, const std::string& since) {
    RunningMark mark;
    mark.process = ::getpid();
    mark.boot = BootId();
    struct stat held {};
    // Asks the open folder rather than its path, so a rename in between cannot bring in another
    // folder's numbers; when the call fails both stay 0.
    if (::fstat(files.Folder(), &held) == 0) {
        mark.device = held.st_dev;
        mark.inode = held.st_ino;
    }
    mark.folder = files.FullPath();
    mark.since = since;
    return mark;
}

bool ReadRunningMark(const DataFiles& files, RunningMark& mark, MarkFound& found, std::string& error) {
    found = MarkFound::None;
    const std::string path = MarkPath(files);
    if (!files.Exists(path)) return true;
    std::string data;
    if (!files.Read(path, 64 * 1024, data, error)) return false;
    std::istringstream lines(data);
    std::string head, key;
    unsigned long long device = 0, inode = 0;
    std::getline(lines, head);
    // The folder's path and the start time are read to the end of their lines, as they may hold
    // spaces; the other values end at white space.
    const bool read = head == kMarkHead && lines >> key >> mark.process && key == "process" && lines >> key >> mark.boot &&
                      key == "boot" && lines >> key >> device >> inode && key == "folder" &&
                      std::getline(lines >> std::ws, mark.folder) && lines >> key && key == "since" &&
                      std::getline(lines >> std::ws, mark.since);
    if (!read) {
        error = path + " is not the mark of a running broker";
        return false;
    }
    mark.device = static_cast<dev_t>(device);
    mark.inode = static_cast<ino_t>(inode);
    // A folder keeps its inode wherever it is renamed on its file system, and across a
    // restart of the machine, which may number its device anew; a copy is another folder.
    const RunningMark here = MarkOfThisBroker(files, "");
    // Inode 42 on device 8 still matches as device 9 if the boot id has changed too; within one
    // boot a different device means a copy.
    const bool same = mark.inode == here.inode && (mark.device == here.device || mark.boot != here.boot);
    found = same ? MarkFound::EndedWithoutStopping : MarkFound::Copy;
    return true;
}

bool KeepRunningMark(const DataFiles& files, const RunningMark& mark, std::string& error) {
    const std::string text = std::string(kMarkHead) + "\nprocess " + std::to_string(mark.process) + "\nboot " + mark.boot +
                             "\nfolder " + std::to_string(static_cast<unsigned long long>(mark.device)) + " " +
                             std::to_string(static_cast<unsigned long long>(mark.inode)) + " " + mark.folder +
                             "\nsince " + mark.since + "\n";
    return files.WriteWhole(MarkPath(files), text, true, error);
}

void RemoveRunningMark(const DataFiles& files) {
    const std::string path = MarkPath(files);
    // The folder is synced as well, since a removal is a change to the folder and not to the file.
    if (files.Remove(path)) files.SyncFolderOf(path);
}

}  // namespace Sim
