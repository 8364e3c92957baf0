// What the pane benchmarks share: the UI application over a program folder holding a
// copy of the shipped files (off-screen unless a platform is chosen), and the CPU time
// of the calling thread.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "settings/Config.h"
#include "settings/Folders.h"
#include "skin/CustomControlClasses.h"

inline void PrepareShippedProgram() {
    static const bool once = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        std::string folder = (std::filesystem::temp_directory_path() / "vxidlebenchXXXXXX").string();
        folder = ::mkdtemp(folder.data());
        std::filesystem::copy(std::string(VX_SOURCE_DIR) + "/resources", folder, std::filesystem::copy_options::recursive);
        Utility::SetModuleFolder(folder);
        CConfigBase::SetErrorReporter([](const std::string&, const std::string&) {});
        Platform::InitUiApplication();
        Skin::RegisterCustomControlClasses();
        Platform::AddDialogTemplateFolder(folder + "/ui/dialogs");
        CConfig::GetInstance();  // the shipped settings and skin
        std::atexit([] { std::filesystem::remove_all(Utility::GetModulePath("")); });
        return true;
    }();
    (void)once;
}

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
