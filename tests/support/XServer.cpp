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

// What a shell command printed on its standard output.
std::string Printed(const std::string& command) {
    std::string printed;
    if (FILE* out = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, out)) printed += line;
        ::pclose(out);
    }
    return printed;
}

}  // namespace

const char* NameOf(WindowManager manager) {
    switch (manager) {
    case WindowManager::Openbox: return "openbox";
    case WindowManager::Icewm: return "icewm";
    case WindowManager::Xfwm4: return "xfwm4";
    case WindowManager::I3: return "i3";
    case WindowManager::Fluxbox: return "fluxbox";
    case WindowManager::Fvwm: return "fvwm";
    case WindowManager::Metacity: return "metacity";
    case WindowManager::Herbstluftwm: return "herbstluftwm";
    case WindowManager::KwinX11: return "kwin_x11";
    case WindowManager::Awesome: return "awesome";
    case WindowManager::Jwm: return "jwm";
    case WindowManager::None: break;
    }
    return "none";
}

XServer::XServer(Options options) {
    StartServer(options.screen, options.changingScreen);
    if (!display_.empty() && options.windowManager != WindowManager::None) StartWindowManager(options.windowManager);
}

XServer::~XServer() {
    // The window manager with the helpers it started (xfwm4's session bus and settings
    // service), a process group of their own.
    if (windowManagerPid_ > 0) ::kill(-windowManagerPid_, SIGTERM);
    End(windowManagerPid_);
    End(serverPid_);
}

void XServer::StartServer(const std::string& screen, bool changing) {
    screenWidth_ = screen.substr(0, screen.find('x'));
    // The server picks a free display number and writes it to the pipe once it accepts
    // clients.
    const char* name = changing ? "Xvnc" : "Xvfb";
    int ready[2];
    if (::pipe(ready) != 0) {
        problem_ = std::string("no pipe for ") + name + ": " + std::strerror(errno);
        return;
    }
    const pid_t parent = ::getpid();
    const std::string fd = std::to_string(ready[1]);
    const std::string depth = screen + "x24";
    // Xvnc serves no viewer (no port) and logs nothing.
    std::vector<const char*> command = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", depth.c_str()};
    if (changing)
        command = {"Xvnc", "-displayfd", fd.c_str(), "-geometry", screen.c_str(), "-depth", "24",
                   "-SecurityTypes", "None", "-rfbport", "-1", "-Log", "*:stderr:0"};
    for (const char* more : {"-nolisten", "tcp", "-noreset", static_cast<const char*>(nullptr)}) command.push_back(more);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (!EndWithParent(parent)) ::_exit(1);
        ::execvp(command.front(), const_cast<char* const*>(command.data()));
        std::fprintf(stderr, "cannot start %s (the package %s): %s\n", name,
                     changing ? "tigervnc-standalone-server" : "xvfb", std::strerror(errno));
        ::_exit(127);
    }
    ::close(ready[1]);
    serverPid_ = pid > 0 ? pid : 0;
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c;
    // A server that cannot start ends and closes the pipe at once; one that starts may take
    // many seconds on a loaded machine (over 10 s seen, its keymap compiled beside a full
    // build), so its display number is given a minute.
    while (pid > 0 && ::poll(&wait, 1, 60000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) {
        problem_ = std::string("no display: ") + name + " did not start";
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
    if (manager == WindowManager::Fluxbox) command = {"fluxbox"};
    if (manager == WindowManager::Fvwm) command = {"fvwm"};
    // metacity reads its settings (their defaults) over a session bus of its own too.
    if (manager == WindowManager::Metacity) command = {"dbus-run-session", "--", "metacity", "--sm-disable"};
    // herbstluftwm's are the system's own autostart (/etc/xdg/herbstluftwm/autostart).
    if (manager == WindowManager::Herbstluftwm) command = {"herbstluftwm"};
    // kwin_x11 reaches its settings and global shortcuts over a session bus of its own; its
    // compositor is off, as on a machine without the graphics it asks for (Xvfb has none).
    if (manager == WindowManager::KwinX11) command = {"dbus-run-session", "--", "kwin_x11"};
    if (manager == WindowManager::Awesome) command = {"awesome"};
    if (manager == WindowManager::Jwm) command = {"jwm"};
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
        ::setenv("KWIN_COMPOSE", "N", 1);
        ::execvp(command.front(), const_cast<char* const*>(command.data()));
        std::fprintf(stderr, "cannot start %s (the package %s): %s\n", name, name, std::strerror(errno));
        ::_exit(127);
    }
    windowManagerPid_ = pid > 0 ? pid : 0;
    // It manages the screen once it has named itself on the root window and said which
    // part of the screen its panels leave to the windows. The tiling ones (i3,
    // herbstluftwm) never say the latter: their windows take the screen as they tile it.
    // kwin_x11 and awesome do not say it either. herbstluftwm's autostart sets its frames
    // and rules after it named itself: it is set once the rules are there, which the
    // autostart sets last. awesome's settings make its bar after it named itself: it is set
    // once the bar (a window of the screen's width) is there. fvwm shows its banner over
    // the middle of the screen for some seconds, beside its panel: it is set once the panel
    // is there and the banner came and was closed, as its user clicks it away (started
    // first, the banner may come after the panel).
    const bool saysWorkArea = manager != WindowManager::I3 && manager != WindowManager::Herbstluftwm &&
                              manager != WindowManager::KwinX11 && manager != WindowManager::Awesome;
    const std::string bar = "\"Awesome drawin\": (\"awesome\" \"awesome\")  " + screenWidth_ + "x";
    const std::string on = "DISPLAY=" + display_ + " ";
    std::string ask = on + "xprop -root _NET_SUPPORTING_WM_CHECK _NET_WORKAREA 2>/dev/null";
    if (manager == WindowManager::Herbstluftwm) ask += "; " + on + "herbstclient list_rules 2>/dev/null";
    if (manager == WindowManager::Fvwm || manager == WindowManager::Awesome) ask += "; " + on + "xwininfo -root -tree 2>/dev/null";
    bool bannerClosed = false;
    for (int tries = 0; pid > 0 && tries < 200; ++tries) {
        const std::string answer = Printed(ask);
        const std::size_t banner = answer.find("\"FvwmBanner\"");
        if (banner != std::string::npos) {
            const std::size_t line = answer.rfind('\n', banner) + 1;
            Printed(on + "xkill -id " + answer.substr(line, answer.find(' ', answer.find_first_not_of(' ', line)) - line));
            bannerClosed = true;
        }
        if (answer.find("window id") != std::string::npos && (!saysWorkArea || answer.find("_NET_WORKAREA(CARDINAL)") != std::string::npos) &&
            (manager != WindowManager::Awesome || answer.find(bar) != std::string::npos) &&
            (manager != WindowManager::Herbstluftwm || answer.find("floating=on") != std::string::npos) &&
            (manager != WindowManager::Fvwm ||
             (answer.find("\"RightPanel\"") != std::string::npos && bannerClosed && banner == std::string::npos)))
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
