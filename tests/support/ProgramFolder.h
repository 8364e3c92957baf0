// The program folder of a test process: a private temporary folder with its "config"
// subfolder, chosen once before any settings record is built. There is no constant.xml
// in it, so the constants reporter is silenced; a test copies in the shipped files it
// needs.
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

// Copies a shipped file or folder (a path under resources/) into the program folder,
// replacing what is there.
inline void UseShippedResource(const std::string& relative) {
    const std::filesystem::path to = ProgramFolder().path / relative;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy(std::filesystem::path(VX_SOURCE_DIR) / "resources" / relative, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

}  // namespace VxTest
