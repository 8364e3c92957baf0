// Whether a window lists ICCCM's WM_TAKE_FOCUS in its WM_PROTOCOLS, and which window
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

// The window manager is asked each time (it may have been replaced since): the name on
// the window it names on the root window as its own (EWMH's _NET_SUPPORTING_WM_CHECK);
// empty when none is named.
std::string ManagerName() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_window_t manager = XCB_WINDOW_NONE;
    if (!FirstValueOf(connection, root, InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, manager)) return {};
    return PropertyOf(connection, manager, InternAtom(connection, "_NET_WM_NAME"), InternAtom(connection, "UTF8_STRING"));
}

}  // namespace

bool ManagerFocusesEveryWindowThatMayTakeTheKeyboard() { return ManagerName() == "awesome"; }

bool ManagerTakesARaiseForAnActivation() { return ManagerName() == "Xfwm4"; }

}  // namespace UiPrivate
}  // namespace Platform
