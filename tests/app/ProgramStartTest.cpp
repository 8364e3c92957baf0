// The program vxterminal as started from a shell: "--version" and "--help" print and end
// it, without a display it says it needs one and ends with an error instead of running
// where nobody sees it, once running all its threads allocate from one heap, a second
// start meeting a stopped first one leaves it running, every second start is answered
// within its wait, and the socket they knock on is made again when it goes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Sanitizer.h"
#include "TempDir.h"
#include "XServer.h"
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

// The program beside the shipped files in a folder of its own under the home: its user
// files go there, never into the build's program folder (a trader's own run of it).
std::filesystem::path CopyProgram(const std::filesystem::path& home) {
    const std::filesystem::path program = home / "program";
    std::filesystem::copy(std::filesystem::path(VX_SOURCE_DIR) / "resources", program,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(VX_TERMINAL, program / "vxterminal");
    return program;
}

// Starts the copy off-screen with the home's folders (its temporary folder the home, or
// `temp`),
// its standard error into `errors` when one is named; the process id, -1 when it could
// not start.
pid_t StartCopy(const std::filesystem::path& home, const std::filesystem::path& program,
                const std::filesystem::path& errors = {}, const std::filesystem::path& temp = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("TMPDIR", temp.empty() ? home.c_str() : temp.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!errors.empty()) std::freopen(errors.c_str(), "w", stderr);
        ::execl((program / "vxterminal").c_str(), "vxterminal", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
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
    const std::filesystem::path program = CopyProgram(home.path);
    const pid_t pid = StartCopy(home.path, program);
    ASSERT_GE(pid, 0);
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

namespace {

// Whether the condition holds within the seconds, asked every 50 ms.
template <typename Condition>
bool Within(int seconds, Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Ends the process (SIGKILL) and reaps it when the test leaves, however it leaves.
struct Reaped {
    pid_t pid;
    ~Reaped() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::kill(pid, SIGCONT);
        ::waitpid(pid, nullptr, 0);
    }
};

// The socket a terminal started by StartCopy on `home` answers later starts on; empty when
// there is none.
std::filesystem::path InstanceSocket(const std::filesystem::path& home) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(home / ("vxterminal-" + std::to_string(::getuid())), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("instance-", 0) == 0 && it->is_socket(ec)) return it->path();
    return {};
}

// Starts the first terminal of `home` into `first` and waits until it answers later starts
// on its socket.
void StartListening(const std::filesystem::path& home, const std::filesystem::path& program, Reaped& first) {
    first.pid = StartCopy(home, program);
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(Within(30, [&] { return !InstanceSocket(home).empty(); }))
        << "the first terminal did not listen for later starts";
}

}  // namespace

// A terminal stopped (Ctrl-Z in its shell) while a second start knocks: the second start
// says that the running one is stopped, names it and what to do, and ends; the first,
// resumed, answers a knock whose asker has gone (its socket closed) and runs on.
TEST(Program, ASecondStartNeverEndsAStoppedFirstOneAndSaysWhatToDo) {
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "two terminals under the sanitizers take too long to start";
    const VxTest::TempDir home;
    const std::filesystem::path program = CopyProgram(home.path);
    Reaped first{0};
    ASSERT_NO_FATAL_FAILURE(StartListening(home.path, program, first));
    ASSERT_EQ(::kill(first.pid, SIGSTOP), 0);

    const std::filesystem::path errors = home.path / "second.txt";
    Reaped second{StartCopy(home.path, program, errors)};
    ASSERT_GT(second.pid, 0);
    ASSERT_TRUE(Within(30, [&] { return FileText(errors).find("没有响应") != std::string::npos; }))
        << "the second start said: " << FileText(errors);
    const std::string said = FileText(errors);
    const std::string pid = std::to_string(first.pid);
    EXPECT_NE(said.find("已在运行的" + std::string(Utility::kProductName) + "（进程 " + pid), std::string::npos) << said;
    EXPECT_NE(said.find("已暂停"), std::string::npos) << said;
    EXPECT_NE(said.find("kill -CONT " + pid), std::string::npos) << said;
    // The trader closes its box: the second start is gone, its socket closed.
    ::kill(second.pid, SIGKILL);
    ::waitpid(second.pid, nullptr, 0);
    second.pid = 0;

    ASSERT_EQ(::kill(first.pid, SIGCONT), 0);
    int status = 0;
    EXPECT_FALSE(Within(4, [&] { return ::waitpid(first.pid, &status, WNOHANG) == first.pid; }))
        << "the resumed terminal ended with status " << status
        << (WIFSIGNALED(status) ? " by signal " + std::to_string(WTERMSIG(status)) : std::string());
    if (::waitpid(first.pid, &status, WNOHANG) == 0) {
        ::kill(first.pid, SIGTERM);
        ASSERT_EQ(::waitpid(first.pid, &status, 0), first.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    first.pid = 0;
}

// Starts past the few the stopped terminal's socket queues for it: each says that it is
// stopped and what to do as soon as the first ones do, none waits for it to resume.
TEST(Program, EverySecondStartAgainstAStoppedTerminalIsAnsweredWithinItsWait) {
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "many terminals under the sanitizers take too long to start";
    const VxTest::TempDir home;
    const std::filesystem::path program = CopyProgram(home.path);
    Reaped first{0};
    ASSERT_NO_FATAL_FAILURE(StartListening(home.path, program, first));
    ASSERT_EQ(::kill(first.pid, SIGSTOP), 0);

    // More starts at once than the socket queues (five): each waits at most 3 s to be let
    // in and 6 s for an answer, then says so; 30 s leaves room for eight start-ups at once
    // on a busy two-core machine, while a start that waits for the stopped terminal never
    // ends.
    constexpr int kStarts = 7;
    Reaped seconds[kStarts] = {};
    for (int i = 0; i < kStarts; ++i) {
        seconds[i].pid = StartCopy(home.path, program, home.path / ("second-" + std::to_string(i) + ".txt"));
        ASSERT_GT(seconds[i].pid, 0);
    }
    const std::string stopped = "（进程 " + std::to_string(first.pid) + "，用户目录 ";
    for (int i = 0; i < kStarts; ++i) {
        const std::filesystem::path errors = home.path / ("second-" + std::to_string(i) + ".txt");
        EXPECT_TRUE(Within(30, [&] { return FileText(errors).find("kill -CONT") != std::string::npos; }))
            << "start " << i << " said: " << FileText(errors);
        EXPECT_NE(FileText(errors).find(stopped), std::string::npos) << FileText(errors);
        EXPECT_NE(FileText(errors).find("已暂停"), std::string::npos) << FileText(errors);
    }
}

// A cleaner of old temporary files removes the socket later starts knock on, or its whole
// folder: the running terminal makes it again, and a later start brings it forward.
TEST(Program, ARemovedInstanceSocketIsMadeAgain) {
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "two terminals under the sanitizers take too long to start";
    const VxTest::TempDir home;
    const std::filesystem::path program = CopyProgram(home.path);
    Reaped first{0};
    ASSERT_NO_FATAL_FAILURE(StartListening(home.path, program, first));
    const std::filesystem::path socket = InstanceSocket(home.path), folder = socket.parent_path();
    const std::filesystem::path log = program / "vxclient.log";
    const auto failures = [&] {
        const std::string text = FileText(log), failed = "被删除, 无法重新建立";
        int n = 0;
        for (std::size_t at = text.find(failed); at != std::string::npos; at = text.find(failed, at + 1)) ++n;
        return n;
    };
    const struct {
        const char* what;
        std::function<void()> remove;
    } cleaners[] = {
        {"the socket removed", [&] { std::filesystem::remove(socket); }},
        // In one step, as a cleaner that removes the folder's files first could not.
        {"its folder removed", [&] {
             std::filesystem::rename(folder, home.path / "gone");
             std::filesystem::remove_all(home.path / "gone");
         }},
        // The folder swapped with a plain file in one step, so that the socket cannot be
        // made in its place; then the file removed, which no event of the watch tells.
        {"its folder swapped with a file, then the file removed", [&] {
             const int before = failures();
             const std::filesystem::path file = home.path / "swapped";
             std::ofstream(file) << "not a folder\n";
             ASSERT_EQ(::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE), 0)
                 << std::strerror(errno);
             EXPECT_TRUE(Within(10, [&] { return failures() > before; })) << "the failure was not logged: " << FileText(log);
             std::this_thread::sleep_for(std::chrono::seconds(3));  // three more tries
             EXPECT_EQ(failures(), before + 1) << "the same failure logged again: " << FileText(log);
             std::filesystem::remove(folder);
         }},
    };
    for (const auto& cleaner : cleaners) {
        SCOPED_TRACE(cleaner.what);
        cleaner.remove();
        // Made again at the watch's event, or at the next try a second later: 10 s leaves
        // room for a busy machine, while a terminal that gave up never makes it.
        EXPECT_TRUE(Within(10, [&] { return InstanceSocket(home.path) == socket; })) << "the socket was not made again";
        const std::filesystem::path errors = home.path / "second.txt";
        Reaped second{StartCopy(home.path, program, errors)};
        ASSERT_GT(second.pid, 0);
        int status = -1;
        ASSERT_TRUE(Within(20, [&] { return ::waitpid(second.pid, &status, WNOHANG) == second.pid; }))
            << "the second start did not end: " << FileText(errors);
        second.pid = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << FileText(errors);
        EXPECT_NE(FileText(errors).find("已切换到该终端"), std::string::npos) << FileText(errors);
    }
}

// A temporary folder whose path leaves no room for the socket's name (a socket's path holds
// at most 107 bytes): the running terminal logs that the socket's path is too long, not
// that there is no temporary folder; a second start says the same, and what to do.
TEST(Program, ASocketPathTooLongIsToldAsSuch) {
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "two terminals under the sanitizers take too long to start";
    const VxTest::TempDir home;
    const std::filesystem::path program = CopyProgram(home.path);
    const std::filesystem::path temp = home.path / std::string(120, 't');
    std::filesystem::create_directories(temp);
    Reaped first{StartCopy(home.path, program, {}, temp)};
    ASSERT_GT(first.pid, 0);
    const std::filesystem::path log = program / "vxclient.log";
    ASSERT_TRUE(Within(30, [&] { return FileText(log).find("再次启动时无法切换到本终端") != std::string::npos; }))
        << FileText(log);
    EXPECT_NE(FileText(log).find("私有临时目录中的套接字路径太长（" + (temp / ("vxterminal-" + std::to_string(::getuid()))).string()),
              std::string::npos)
        << FileText(log);
    EXPECT_EQ(FileText(log).find("没有可用的私有临时目录"), std::string::npos) << FileText(log);

    const std::filesystem::path errors = home.path / "second.txt";
    Reaped second{StartCopy(home.path, program, errors, temp)};
    ASSERT_TRUE(Within(30, [&] { return FileText(errors).find("不能再启动一个") != std::string::npos; })) << FileText(errors);
    EXPECT_NE(FileText(errors).find("也无法让它来到前面：私有临时目录中的套接字路径太长"), std::string::npos) << FileText(errors);
    EXPECT_NE(FileText(errors).find("请把环境变量 TMPDIR 设为路径较短的目录"), std::string::npos) << FileText(errors);
}

namespace {

// What the command printed on its standard output.
std::string Printed(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

// The quoted value of the property as xprop prints it (in a UTF-8 locale), "" when unset.
std::string Quoted(const std::string& printed, const std::string& property) {
    const std::size_t at = ("\n" + printed).find("\n" + property + "(");
    if (at == std::string::npos) return std::string();
    const std::size_t open = printed.find(" = \"", at), close = printed.find("\"\n", open);
    return open == std::string::npos || close == std::string::npos ? std::string() : printed.substr(open + 4, close - open - 4);
}

// The top-level windows' names, one a line: "_NET_WM_NAME | WM_NAME" as xprop decodes them.
std::string WindowNames(const std::string& display) {
    std::string names;
    std::istringstream tree(Printed("DISPLAY=" + display + " xwininfo -root -children 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
        const std::size_t id = line.find("0x");
        if (id == std::string::npos || line.find("child") != std::string::npos) continue;
        const std::string window = line.substr(id, line.find(' ', id) - id);
        const std::string props =
            Printed("LANG=C.UTF-8 DISPLAY=" + display + " xprop -id " + window + " _NET_WM_NAME WM_NAME 2>/dev/null");
        const std::string utf8 = Quoted(props, "_NET_WM_NAME");
        if (!utf8.empty()) names += utf8 + " | " + Quoted(props, "WM_NAME") + "\n";
    }
    return names;
}

}  // namespace

// Under a locale whose characters are not UTF-8 (LANG=C, zh_CN.GB18030), the windows'
// names that task bars read (WM_NAME) say what their titles say (_NET_WM_NAME), Chinese
// included.
TEST(Program, TheWindowNamesReadRightUnderAnyLocale) {
    if (VxTest::UnderSanitizer()) GTEST_SKIP() << "the terminal under the sanitizers takes too long to start";
    const VxTest::TempDir home;
    const std::filesystem::path program = CopyProgram(home.path);
    // The GB18030 locale, made here when the system does not have it.
    const std::filesystem::path locales = home.path / "locales";
    std::filesystem::create_directories(locales);
    const bool gb18030 = std::system(("localedef -i zh_CN -f GB18030 '" + (locales / "zh_CN.GB18030").string() +
                                      "' >/dev/null 2>&1").c_str()) == 0 ||
                         std::filesystem::exists(locales / "zh_CN.GB18030");
    std::vector<std::string> languages{"C"};
    if (gb18030) languages.push_back("zh_CN.GB18030");
    else std::printf("zh_CN.GB18030 left out: localedef could not make it\n");
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        VxTest::XServer server({"1024x768"});
        ASSERT_FALSE(server.Display().empty()) << server.Problem();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("HOME", home.path.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home.path / "data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
            ::setenv("TMPDIR", home.path.c_str(), 1);
            ::setenv("DISPLAY", server.Display().c_str(), 1);
            ::setenv("LANG", language.c_str(), 1);
            ::setenv("LOCPATH", locales.c_str(), 1);
            for (const char* name : {"LC_ALL", "LC_CTYPE", "LANGUAGE", "QT_QPA_PLATFORM"}) ::unsetenv(name);
            ::execl((program / "vxterminal").c_str(), "vxterminal", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        Reaped terminal{pid};
        std::string names;
        ASSERT_TRUE(Within(30, [&] { return (names = WindowNames(server.Display())).find("登录") != std::string::npos; }))
            << "no login window named: " << names;
        std::istringstream lines(names);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t bar = line.find(" | ");
            EXPECT_EQ(line.substr(bar + 3), line.substr(0, bar)) << "WM_NAME garbled";
        }
    }
}
