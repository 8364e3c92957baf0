// A program folder made from the shipped files in a temporary folder, with the user's
// data folder beside it, for tests of the settings record.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "SettingsTestUtil.h"
#include "log/Logger.h"
#include "settings/ConfigBase.h"
#include "settings/Folders.h"

namespace SettingsTest {

// Collects log records for assertions.
class LogCapture : public VxLog::CLoggerHandleBase {
public:
    LogCapture() {
        SetLevel(VxLog::LevelDebug);
        VxLog::CLogger::GetInstance()->AddHandle("GLOBAL", this, false);
    }
    ~LogCapture() override { VxLog::CLogger::GetInstance()->RemoveHandle("GLOBAL", this); }
    void Write(int, const std::string& text, const std::string&, const std::string&) override { lines.push_back(text); }
    bool Contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

// Collects the errors the settings would show the user.
struct Reported {
    std::vector<std::pair<std::string, std::string>> messages;  // text, caption
    Reported() {
        CConfigBase::SetErrorReporter([this](const std::string& text, const std::string& caption) {
            messages.emplace_back(text, caption);
        });
    }
    ~Reported() { CConfigBase::SetErrorReporter(nullptr); }
};

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path shipped = fs::path(VX_SOURCE_DIR) / "resources";
        fs::create_directories(program.path / "config");
        for (const char* f : {"constant.xml", "config/default.xml", "config/skin_normal.xml"})
            fs::copy_file(shipped / f, program.path / f);
        Utility::SetModuleFolder(program.path.string());
    }
    // The program folder becomes unwritable for the probe: user files go to the data folder.
    // (A folder in the probe file's place works even for root.)
    void UseDataFolder() {
        fs::create_directory(program.path / "config" / "d.tmp");
        Utility::SetModuleFolder(program.path.string());
    }
    std::string UserFile(const char* name) const { return program / name; }

    TempDir program;
    TempDir data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.path.string()};
};

}  // namespace SettingsTest
