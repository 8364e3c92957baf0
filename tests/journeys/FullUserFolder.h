// A desk's user folder on a disk of its own, which a session fills and empties through
// the desk ("FillDisk", "MakeRoom"): the program folder is made an installed copy's, so
// that the trader's files go to the data folder, where a small tmpfs is mounted (empty
// to begin with). Mounting needs root: where it is refused, Mounted() is false and Why()
// says why, for the journey to skip.
#pragma once

#include <filesystem>
#include <string>

#include "Desk.h"
#include "FullDisk.h"
#include "platform/AtomicFile.h"
#include "settings/Folders.h"

namespace Journey {

// Makes the desk's program folder an installed copy's, so that the trader's files go to
// the data folder; that folder, made.
inline std::string InstalledUserFolder(Desk& desk) {
    Platform::WriteFileAtomic(desk.ProgramFolder() + "/" + Utility::kInstalledMarker, "installed\n");
    const std::string folder = desk.Home() + "/.local/share/VxTerminal";
    std::filesystem::create_directories(folder);
    return folder;
}

class FullUserFolder {
public:
    explicit FullUserFolder(Desk& desk, const std::string& size = "16m")
        : folder_(InstalledUserFolder(desk)), disk_(folder_, size) {
        if (!disk_.Mounted()) return;
        disk_.MakeRoom();
        desk.OnRequest("FillDisk", [this](const std::vector<std::string>&) {
            disk_.Fill();
            return std::string();
        });
        desk.OnRequest("MakeRoom", [this](const std::vector<std::string>&) {
            disk_.MakeRoom();
            return std::string();
        });
    }

    bool Mounted() const { return disk_.Mounted(); }
    const std::string& Why() const { return disk_.Why(); }
    const std::string& Folder() const { return folder_; }
    VxTest::FullDisk& Disk() { return disk_; }

private:
    std::string folder_;
    VxTest::FullDisk disk_;
};

}  // namespace Journey
