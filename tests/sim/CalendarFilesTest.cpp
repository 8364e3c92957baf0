// The broker program finds the exchanges' calendar where the terminal of the same copy
// finds it: in a copy made by the install, the trader's own file in the application-data
// folder; in a copy run where it was built, the one beside the programs. Shown with a
// copy of the program whose trader's file is no calendar: the broker refuses to start and
// names that file, which is the file the terminal reads.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "PortHold.h"
#include "ProgramFolder.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/AtomicFile.h"
#include "settings/Folders.h"
#include "settings/TradingCalendarFiles.h"

namespace {

namespace fs = std::filesystem;

// What the program says when started with that data folder (stdout and stderr), and its
// exit code. A broker that starts instead of refusing serves on ports held for it, and is
// ended after a few seconds.
std::pair<std::string, int> StartProgram(const fs::path& program, const std::string& dataHome) {
    VxTest::PortHold trade, md;
    const std::string command = "XDG_DATA_HOME='" + dataHome + "' timeout 10 '" + program.string() +
                                "' --trade-port " + std::to_string(trade.Port()) + " --md-port " +
                                std::to_string(md.Port()) + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return {"cannot start " + program.string(), -1};
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) said += buf;
    const int status = ::pclose(out);
    return {said, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

TEST(CalendarFiles, TheBrokerReadsTheTradersCalendarWhereTheTerminalOfItsCopyDoes) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "built");
        VxTest::TempDir copy, dataHome;
        const fs::path source = fs::path(VX_SOURCE_DIR) / "resources";
        fs::create_directories(copy.path / "config");
        fs::copy_file(source / "config/TradingCalendar.xml", copy.path / "config/TradingCalendar.xml");
        fs::copy_file(source / "constant.xml", copy.path / "constant.xml");
        fs::copy_file(VX_SIMBROKER, copy.path / "vxsimbroker");
        if (installed) {
            ASSERT_TRUE(Platform::WriteFileAtomic(copy / Utility::kInstalledMarker, ""));
        }
        const fs::path own = installed ? dataHome.path / "VxTerminal/TradingCalendar.xml" : copy.path / "TradingCalendar.xml";
        fs::create_directories(own.parent_path());
        ASSERT_TRUE(Platform::WriteFileAtomic(own.string(), "<calendar><year value='2031'>"));

        // The terminal of this copy reads that file.
        {
            VxTest::ScopedEnv home("XDG_DATA_HOME", dataHome.path.string());
            VxTest::ChosenProgramFolder chosen(copy.path.string());
            EXPECT_EQ(Utility::OwnCalendarPath(), own.string());
            EXPECT_EQ(Utility::ShippedCalendarPath(), (copy.path / "config/TradingCalendar.xml").string());
        }
        // So does the broker: it stops at it.
        const auto [said, code] = StartProgram(copy.path / "vxsimbroker", dataHome.path.string());
        EXPECT_EQ(code, 2) << said;
        EXPECT_NE(said.find("vxsimbroker: " + own.string() + ": not valid XML"), std::string::npos) << said;
    }
}
