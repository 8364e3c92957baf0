// Whether the program has a display to show its windows on, asked before the application
// object exists: Qt itself ends the process with an abort when its platform cannot start.
// The windows go to an X display (a Wayland desktop gives one through Xwayland): with only
// a Wayland display the program says so itself.
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/ui/Application.h"

namespace Platform {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

std::string DisplayProblem() {
    // A platform chosen explicitly (the tests choose "offscreen") is Qt's to start.
    if (IsSet("QT_QPA_PLATFORM")) return std::string();
    const std::string wayland = IsSet("WAYLAND_DISPLAY")
                                    ? std::string("本程序通过 X11 显示窗口，而这里只有 Wayland 显示 ") + std::getenv("WAYLAND_DISPLAY") +
                                          "：请在桌面设置中启用 Xwayland（设置 DISPLAY），或在 X11 会话中启动本程序。"
                                    : std::string();
    if (IsSet("DISPLAY")) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const bool reached = connection && !xcb_connection_has_error(connection);
        if (connection) xcb_disconnect(connection);
        if (reached) return std::string();
        return std::string("无法连接图形显示 ") + std::getenv("DISPLAY") + "，" +
               (wayland.empty() ? "请在桌面环境中启动本程序。" : wayland);
    }
    if (!wayland.empty()) return wayland;
    return "本程序需要图形显示（没有设置 DISPLAY 或 WAYLAND_DISPLAY），请在桌面环境中启动本程序。";
}

}  // namespace Platform
