// Whether a window lists ICCCM's WM_TAKE_FOCUS in its WM_PROTOCOLS, and whether the window
// manager was seen giving the keyboard to every window that lists it. A window
// whose hint says it takes no keyboard and that lists WM_TAKE_FOCUS takes the keyboard
// when the window manager tells it to (ICCCM's "globally active" window); one that lists
// it not takes none at all ("no input").
#include <xcb/xcb.h>

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

void ListTakeFocus(QWidget& frame, bool listed) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !frame.internalWinId()) return;
    const auto window = static_cast<xcb_window_t>(frame.internalWinId());
    const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = InternAtom(connection, "WM_TAKE_FOCUS");
    const std::string value = PropertyOf(connection, window, protocols, XCB_ATOM_ATOM);
    std::vector<xcb_atom_t> atoms(value.size() / sizeof(xcb_atom_t));
    if (!atoms.empty()) std::memcpy(atoms.data(), value.data(), atoms.size() * sizeof(xcb_atom_t));
    const auto at = std::find(atoms.begin(), atoms.end(), takeFocus);
    if ((at != atoms.end()) == listed) return;
    if (listed) atoms.push_back(takeFocus);
    else atoms.erase(at);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(connection);
}

namespace {

// The window the window manager names on the root window as its own (EWMH's
// _NET_SUPPORTING_WM_CHECK), read each time: the window manager may have been replaced
// since. None when no window manager names one.
xcb_window_t ManagerWindow() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return XCB_WINDOW_NONE;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_window_t manager = XCB_WINDOW_NONE;
    FirstValueOf(connection, root, InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, manager);
    return manager;
}

// The window of the window manager seen giving the keyboard to a window that lists
// WM_TAKE_FOCUS whatever its hint says; none while no window manager was seen to.
xcb_window_t g_focusesEveryWindowThatMayTakeIt = XCB_WINDOW_NONE;

// Whether the window manager is one known to give the keyboard to every window that lists
// WM_TAKE_FOCUS (awesome), by the name on its window. What is learned from the X server
// comes only with the window manager's first such move, and on a loaded machine that move
// can leave the keyboard in a window of the window manager's own before the program
// hears of it: a window manager known to do so is served from its first window on, one
// renamed or like it from the first move seen.
bool KnownToFocusEveryWindowThatMayTakeIt(xcb_window_t manager) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || manager == XCB_WINDOW_NONE) return false;
    return PropertyOf(connection, manager, InternAtom(connection, "_NET_WM_NAME"), InternAtom(connection, "UTF8_STRING")) ==
           "awesome";
}

}  // namespace

void NoteManagerFocusesEveryWindowThatMayTakeTheKeyboard() { g_focusesEveryWindowThatMayTakeIt = ManagerWindow(); }

bool ManagerFocusesEveryWindowThatMayTakeTheKeyboard() {
    const xcb_window_t manager = ManagerWindow();
    if (manager == XCB_WINDOW_NONE) return false;
    return g_focusesEveryWindowThatMayTakeIt == manager || KnownToFocusEveryWindowThatMayTakeIt(manager);
}

}  // namespace UiPrivate
}  // namespace Platform
