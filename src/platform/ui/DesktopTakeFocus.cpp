// Whether a window lists ICCCM's WM_TAKE_FOCUS in its WM_PROTOCOLS, and whether the window
// manager gives the keyboard as it maps a window to every window that lists it. A window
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
xcb_window_t ManagerWindow(xcb_connection_t* connection) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_window_t manager = XCB_WINDOW_NONE;
    FirstValueOf(connection, root, InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, manager);
    return manager;
}

// The name on the window manager's own window; empty when it names none.
std::string ManagerName(xcb_connection_t* connection) {
    const xcb_window_t manager = ManagerWindow(connection);
    if (manager == XCB_WINDOW_NONE) return {};
    return PropertyOf(connection, manager, InternAtom(connection, "_NET_WM_NAME"), InternAtom(connection, "UTF8_STRING"));
}

// The window manager's own window when it was seen giving the keyboard to every window that
// may take it; none while no window manager was seen to.
xcb_window_t g_seenFocusingEvery = XCB_WINDOW_NONE;

}  // namespace

void NoteManagerFocusesEveryWindowThatMayTakeTheKeyboard() {
    if (xcb_connection_t* connection = X11Connection()) g_seenFocusingEvery = ManagerWindow(connection);
}

// What the X server shows comes only with the window manager's first such move, and under
// load that move may already have left the keyboard in awesome's own window, beyond the
// program's reach (awesome answers no later request): awesome is known by its name too.
bool ManagerFocusesEveryWindowThatMayTakeTheKeyboard() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    if (g_seenFocusingEvery != XCB_WINDOW_NONE && g_seenFocusingEvery == ManagerWindow(connection)) return true;
    return ManagerName(connection) == "awesome";
}

bool WindowOfTheManager(xcb_connection_t* connection, std::uint32_t window) {
    const xcb_window_t manager = ManagerWindow(connection);
    // Every X client's windows share the bits outside the server's resource mask.
    const std::uint32_t client = ~xcb_get_setup(connection)->resource_id_mask;
    return manager != XCB_WINDOW_NONE && window != XCB_WINDOW_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT &&
           (window & client) == (manager & client);
}

}  // namespace UiPrivate
}  // namespace Platform
