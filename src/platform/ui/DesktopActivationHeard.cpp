// The requests to activate a window (EWMH's _NET_ACTIVE_WINDOW) that reach the window
// manager, whoever sends them: a task bar's, a pager's, the program's own. They are sent to
// the root window for the window manager and for every client that listens to the changes
// of its children; the program listens on a connection of its own, opened on the desktop's
// display at the first call: on the toolkit's connection such a listening would bring it
// every other window's changes, which it takes for changes of the screen.
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

struct Listener {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    std::function<void(std::uint32_t)> heard;
};

// Tells each request in the events the connection holds, and drops the others.
void Drain(Listener& listener) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(listener.connection)) {
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (request->type == listener.activeWindow) listener.heard(request->window);
        }
        std::free(event);
    }
}

Listener* g_listener = nullptr;  // lives as long as the program once made

}  // namespace

void HearActivationRequests(std::function<void(std::uint32_t window)> heard) {
    if (g_listener) return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    g_listener = new Listener{connection, atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE}, std::move(heard)};
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection);
    // Drained as events come, so that the other windows' changes do not pile up.
    auto* notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { Drain(*g_listener); });
}

void HearActivationRequestsSentSoFar() {
    if (!g_listener || xcb_connection_has_error(g_listener->connection)) return;
    // Every request the X server took before this question is among the events before its answer.
    std::free(xcb_get_input_focus_reply(g_listener->connection, xcb_get_input_focus(g_listener->connection), nullptr));
    Drain(*g_listener);
}

}  // namespace UiPrivate
}  // namespace Platform
