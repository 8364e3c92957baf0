// The program folder of a test process: a private temporary folder with its "config"
// subfolder, chosen once before any settings record is built. There is no constant.xml
// in it, so the constants reporter is silenced; a test copies in the shipped files it
// needs. Also a program folder, and so a user folder, for one test alone.
#pragma once

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "settings/Config.h"
#include "settings/Folders.h"

namespace VxTest {

inline const TempDir& ProgramFolder() {
    static TempDir dir;
    static const bool chosen = [] {
        std::filesystem::create_directories(dir.path / "config");
        Utility::SetModuleFolder(dir.path.string());
        CConfigBase::SetErrorReporter([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)chosen;
    return dir;
}

// A folder chosen as the program folder (and so as the user folder, where the copy may
// write there) for the life of the object; the folder chosen before it afterwards.
class ChosenProgramFolder {
public:
    explicit ChosenProgramFolder(const std::string& folder) : before_(Utility::GetModulePath(std::string())) {
        Utility::SetModuleFolder(folder);
    }
    ~ChosenProgramFolder() { Utility::SetModuleFolder(before_); }
    ChosenProgramFolder(const ChosenProgramFolder&) = delete;
    ChosenProgramFolder& operator=(const ChosenProgramFolder&) = delete;

private:
    std::string before_;
};

// A program folder of one test's own: a private temporary folder with its "config"
// subfolder, chosen for the life of the object, so that the user's files land in it.
class OwnProgramFolder : public TempDir {
public:
    OwnProgramFolder() : chosen_(WithConfigFolder(path)) {}

private:
    static std::string WithConfigFolder(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder / "config");
        return folder.string();
    }

    ChosenProgramFolder chosen_;
};

// Copies a shipped file or folder (a path under resources/) into the program folder,
// replacing what is there.
inline void UseShippedResource(const std::string& relative) {
    const std::filesystem::path to = ProgramFolder().path / relative;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy(std::filesystem::path(VX_SOURCE_DIR) / "resources" / relative, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

}  // namespace VxTest
