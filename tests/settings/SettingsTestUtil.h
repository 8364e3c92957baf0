// Temporary folders and environment variables for the settings tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "TempDir.h"

namespace SettingsTest {

namespace fs = std::filesystem;
using VxTest::TempDir;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

inline std::string ReadBytes(const std::string& path) {
    std::string s;
    Platform::ReadWholeFile(path, s);
    return s;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    Platform::WriteFileAtomic(path, bytes);
}

}  // namespace SettingsTest
