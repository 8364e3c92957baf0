// A display of a test's own, with a window manager when asked.
#include "XServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace VxTest {

namespace {

// In a child between fork and exec: it ends with the thread that started it, so a test
// killed on the way leaves no server behind.
bool EndWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    return ::getppid() == parent;
}

}  // namespace

const char* NameOf(WindowManager manager) {
    switch (manager) {
    case WindowManager::Openbox: return "openbox";
    case WindowManager::Icewm: return "icewm";
    case WindowManager::Xfwm4: return "xfwm4";
    case WindowManager::I3: return "i3";
    case WindowManager::None: break;
    }
    return "none";
}

XServer::XServer(Options options) {
    StartServer(options.screen);
    if (!display_.empty() && options.windowManager != WindowManager::None) StartWindowManager(options.windowManager);
}

XServer::~XServer() {
    // The window manager with the helpers it started (xfwm4's session bus and settings
    // service), a process group of their own.
    if (windowManagerPid_ > 0) ::kill(-windowManagerPid_, SIGTERM);
    End(windowManagerPid_);
    End(serverPid_);
}

void XServer::StartServer(const std::string& screen) {
    // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
    int ready[2];
    if (::pipe(ready) != 0) {
        problem_ = std::string("no pipe for Xvfb: ") + std::strerror(errno);
        return;
    }
    const pid_t parent = ::getpid();
    const std::string fd = std::to_string(ready[1]);
    const std::string depth = screen + "x24";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (!EndWithParent(parent)) ::_exit(1);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", depth.c_str(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        std::fprintf(stderr, "cannot start Xvfb (the package xvfb): %s\n", std::strerror(errno));
        ::_exit(127);
    }
    ::close(ready[1]);
    serverPid_ = pid > 0 ? pid : 0;
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c;
    while (pid > 0 && ::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) {
        problem_ = "no display: Xvfb did not start";
        return;
    }
    display_ = ":" + number;
}

void XServer::StartWindowManager(WindowManager manager) {
    // Its stock settings: a folder of its own settings that holds none.
    settings_ = std::make_unique<TempDir>();
    const std::string settings = settings_->path.string();
    const char* name = NameOf(manager);
    // xfwm4 keeps its settings in a service it reaches over a session bus of its own.
    std::vector<const char*> command;
    if (manager == WindowManager::Openbox) command = {"openbox", "--sm-disable"};
    if (manager == WindowManager::Icewm) command = {"icewm"};
    if (manager == WindowManager::Xfwm4)
        command = {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"};
    // i3's are the system's own (/etc/i3/config), as its user keeps them once its first
    // start's wizard, which would take the keyboard, has written them.
    if (manager == WindowManager::I3) {
        command = {"i3"};
        std::filesystem::create_directories(settings_->path / "i3");
        std::ifstream stock("/etc/i3/config");
        std::ofstream own(settings_->path / "i3" / "config");
        for (std::string line; std::getline(stock, line);)
            if (line.find("i3-config-wizard") == std::string::npos || line.rfind('#', 0) == 0) own << line << '\n';
    }
    command.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!EndWithParent(parent)) ::_exit(1);
        ::setpgid(0, 0);
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setenv("HOME", settings.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        ::setenv("ICEWM_PRIVCFG", settings.c_str(), 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus beside it
        ::execvp(command.front(), const_cast<char* const*>(command.data()));
        std::fprintf(stderr, "cannot start %s (the package %s): %s\n", name, name, std::strerror(errno));
        ::_exit(127);
    }
    windowManagerPid_ = pid > 0 ? pid : 0;
    // It manages the screen once it has named itself on the root window and said which
    // part of the screen its panels leave to the windows; i3 never says the latter (its
    // windows take the screen as it tiles them).
    const bool saysWorkArea = manager != WindowManager::I3;
    const std::string ask = "DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK _NET_WORKAREA 2>/dev/null";
    for (int tries = 0; pid > 0 && tries < 200; ++tries) {
        std::string answer;
        if (FILE* out = ::popen(ask.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, out)) answer += line;
            ::pclose(out);
        }
        if (answer.find("window id") != std::string::npos && (!saysWorkArea || answer.find("_NET_WORKAREA(CARDINAL)") != std::string::npos))
            return;
        ::usleep(50 * 1000);
    }
    problem_ = std::string("the window manager ") + name + " did not start";
    display_.clear();
}

// Asked to end, and killed when it has not ended within 5 s, so a helper that hangs never
// holds the test up.
void XServer::End(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        ::usleep(10 * 1000);
    }
}

}  // namespace VxTest
