// The program vxterminal as started from a shell: "--version" and "--help" print and end
// it, and without a display it says it needs one and ends with an error instead of
// running where nobody sees it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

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

}  // namespace
