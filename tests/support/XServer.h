// A display of a test's own: an X server without a screen (Xvfb, or Xvnc where the screen is
// to change while programs run) on a display number it picks itself, and, when asked, a
// window manager (openbox, icewm, xfwm4, i3, fluxbox, fvwm, metacity, herbstluftwm, kwin_x11,
// awesome or jwm, with its stock settings) that frames the windows on it as a desktop does. Both end with the object
// (asked to, and killed when they have not ended within 5 s) or, at the latest, with the
// thread that started them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "TempDir.h"

namespace VxTest {

// The window managers a display may have.
enum class WindowManager { None, Openbox, Icewm, Xfwm4, I3, Fluxbox, Fvwm, Metacity, Herbstluftwm, KwinX11, Awesome, Jwm };
// Its name, as its program is called ("openbox").
const char* NameOf(WindowManager manager);

class XServer {
public:
    struct Options {
        std::string screen = "1600x1000";  // width x height
        WindowManager windowManager = WindowManager::None;
        // Xvnc in place of Xvfb: a server whose screen may change size and monitors while
        // programs run on it (xrandr -s, --setmonitor, --delmonitor), as a desktop's does.
        bool changingScreen = false;
    };
    explicit XServer(Options options);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", once the server accepts clients (and the window manager manages the screen);
    // empty when either did not start, and Problem() says why.
    const std::string& Display() const { return display_; }
    const std::string& Problem() const { return problem_; }

private:
    void StartServer(const std::string& screen, bool changing);
    void StartWindowManager(WindowManager manager);
    static void End(pid_t pid);

    pid_t serverPid_ = 0;
    pid_t windowManagerPid_ = 0;
    // The window manager's home and settings folder, which holds none of its settings.
    std::unique_ptr<TempDir> settings_;
    std::string screenWidth_;  // in pixels, as given
    std::string display_;
    std::string problem_;
};

}  // namespace VxTest
