// The program folder of a test process: a private temporary folder with its "config"
// subfolder, chosen once before any settings record is built. There is no constant.xml
// in it, so the constants reporter is silenced.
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

}  // namespace VxTest
