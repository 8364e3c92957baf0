// Whether a window lists ICCCM's WM_TAKE_FOCUS in its WM_PROTOCOLS, and which window
// manager gives the keyboard as it maps a window to every window that lists it. A window
// whose hint says it takes no keyboard and that lists WM_TAKE_FOCUS takes the keyboard
// when the window manager tells it to (ICCCM's "globally active" window); one that lists
// it not takes none at all ("no input").
#include <xcb/xcb.h>

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

// The value of a property of `type` on a window, empty when it has none.
std::string PropertyOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
    std::string value;
    if (reply && reply->type == type)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));  // in bytes
    std::free(reply);
    return value;
}

}  // namespace

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, length, name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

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
    const std::string check = PropertyOf(connection, root, InternAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() < sizeof(xcb_window_t)) return {};
    xcb_window_t manager = XCB_WINDOW_NONE;
    std::memcpy(&manager, check.data(), sizeof manager);
    return PropertyOf(connection, manager, InternAtom(connection, "_NET_WM_NAME"), InternAtom(connection, "UTF8_STRING"));
}

}  // namespace

bool ManagerFocusesEveryWindowThatMayTakeTheKeyboard() { return ManagerName() == "awesome"; }

bool ManagerTakesARaiseForAnActivation() { return ManagerName() == "Xfwm4"; }

}  // namespace UiPrivate
}  // namespace Platform
