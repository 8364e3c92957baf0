// The program vxterminal as started from a shell: "--version" and "--help" print and end
// it, without a display it says it needs one and ends with an error instead of running
// where nobody sees it, and once running all its threads allocate from one heap.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Sanitizer.h"
#include "TempDir.h"
#include "settings/ProductName.h"

namespace {

struct Output {
    std::string text;  // standard output and error
    int exitCode = -1;
};

// Runs the program with the arguments under `env` (at most 30 s: a program that does not
// end by then counts as still running, exit code 124).
Output RunProgram(const std::string& env, const std::string& arguments) {
    Output out;
    const std::string command = "env " + env + " timeout 30 '" VX_TERMINAL "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out.text += buffer;
    const int status = ::pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

const char kNoDisplay[] = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

TEST(Program, WithoutADisplayItSaysSoAndEnds) {
    const Output none = RunProgram(kNoDisplay, "");
    EXPECT_EQ(none.exitCode, 1) << none.text;
    EXPECT_EQ(none.text, "vxterminal: 本程序需要图形显示（没有设置 DISPLAY 或 WAYLAND_DISPLAY），请在桌面环境中启动本程序。\n");
    // A display that cannot be reached is named.
    const Output unreachable = RunProgram(std::string(kNoDisplay) + " DISPLAY=:97", "");
    EXPECT_EQ(unreachable.exitCode, 1) << unreachable.text;
    EXPECT_EQ(unreachable.text, "vxterminal: 无法连接图形显示 :97，请在桌面环境中启动本程序。\n");
    // A Wayland desktop without Xwayland: what to do, in the program's words.
    const std::string xwayland = "本程序通过 X11 显示窗口，而这里只有 Wayland 显示 wayland-97：请在桌面设置中启用 "
                                 "Xwayland（设置 DISPLAY），或在 X11 会话中启动本程序。\n";
    const Output wayland = RunProgram(std::string(kNoDisplay) + " WAYLAND_DISPLAY=wayland-97", "");
    EXPECT_EQ(wayland.exitCode, 1) << wayland.text;
    EXPECT_EQ(wayland.text, "vxterminal: " + xwayland);
    const Output both = RunProgram(std::string(kNoDisplay) + " DISPLAY=:97 WAYLAND_DISPLAY=wayland-97", "");
    EXPECT_EQ(both.exitCode, 1) << both.text;
    EXPECT_EQ(both.text, "vxterminal: 无法连接图形显示 :97，" + xwayland);
}

TEST(Program, VersionAndHelpPrintWithoutADisplay) {
    const Output version = RunProgram(kNoDisplay, "--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.text, std::string(Utility::kProductName) + " (vxterminal) 版本:2.5.4, 内部版本254_1.0.0\n");
    const Output help = RunProgram(kNoDisplay, "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.text.rfind("用法: vxterminal [选项]\n", 0), 0u) << help.text;
    for (const char* option : {"--help", "--version", "-NodeEdit="}) EXPECT_NE(help.text.find(option), std::string::npos) << option;
}

// The heaps of their own that threads of the process took: the C library reserves each
// as 64 MB of anonymous memory on a 64 MB boundary, in pieces that add up to exactly that.
int ThreadHeaps(pid_t pid) {
    struct Mapping {
        unsigned long from, to;
        bool anonymous;
    };
    std::vector<Mapping> maps;
    std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        const auto dash = range.find('-');
        maps.push_back({std::stoul(range.substr(0, dash), nullptr, 16), std::stoul(range.substr(dash + 1), nullptr, 16),
                        path.empty()});
    }
    constexpr unsigned long kHeap = 64ul << 20;
    int heaps = 0;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (!maps[i].anonymous || maps[i].from % kHeap != 0) continue;
        unsigned long end = maps[i].to;
        for (std::size_t j = i + 1; end - maps[i].from < kHeap && j < maps.size() && maps[j].anonymous && maps[j].from == end; ++j)
            end = maps[j].to;
        if (end - maps[i].from == kHeap) ++heaps;
    }
    return heaps;
}

int Threads(pid_t pid) {
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

}  // namespace

// The records the API threads make are freed by the GUI thread: with a heap per thread
// they would stay where the GUI never takes them again.
TEST(Program, EveryThreadOfTheRunningTerminalAllocatesFromOneHeap) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library gives threads heaps of their own";
#endif
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "the sanitizers have an allocator of their own";
    const VxTest::TempDir home;
    // The program beside the shipped files in a folder of its own: its user files go
    // there, never into the build's program folder (a trader's own run of it).
    const std::filesystem::path program = home.path / "program";
    std::filesystem::copy(std::filesystem::path(VX_SOURCE_DIR) / "resources", program,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(VX_TERMINAL, program / "vxterminal");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("HOME", home.path.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home.path / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
        ::setenv("TMPDIR", home.path.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl((program / "vxterminal").c_str(), "vxterminal", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up to the login dialog, with the program's own threads (the UI's, the running
    // instance's and the dispatcher's timers) running and allocating, and whatever
    // threads Qt starts besides (its pool's, which a faked clock can keep from starting).
    constexpr int kOwnThreads = 3;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Threads(pid) < kOwnThreads && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int threads = Threads(pid);
    const int heaps = ThreadHeaps(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(std::filesystem::exists(program / "vxterminal.lock")) << "the run's user files are the copy's";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a desktop's logout ends the terminal as its exit does, with status 0: " << status;
    EXPECT_GE(threads, kOwnThreads) << "the terminal did not start its threads";
    EXPECT_EQ(heaps, 0) << "threads of the terminal took heaps of their own";
}
