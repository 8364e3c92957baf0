// Temporary folders and environment variables for the settings tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "ScopedEnv.h"
#include "TempDir.h"

namespace SettingsTest {

namespace fs = std::filesystem;
using VxTest::TempDir;

using VxTest::ScopedEnv;

inline std::string ReadBytes(const std::string& path) {
    std::string s;
    // The read's result is dropped, so a test that must know whether a file exists asks
    // fs::exists.
    Platform::ReadWholeFile(path, s);
    return s;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    // Folders that are already there are accepted, so the same path can be written again with
    // other content.
    fs::create_directories(fs::path(path).parent_path());
    Platform::WriteFileAtomic(path, bytes);
}

}  // namespace SettingsTest
