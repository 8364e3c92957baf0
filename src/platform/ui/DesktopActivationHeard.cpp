// The requests to activate a window (EWMH's _NET_ACTIVE_WINDOW) that reach the window
// manager, whoever sends them: a task bar's, a pager's, the program's own. They are sent to
// the root window for the window manager and for every client that listens to the changes
// of its children. The program listens on an X connection of its own, opened on the
// desktop's display at the first call: the toolkit's connection does not hear them, and
// listening there would bring it every other window's changes, which it takes for changes
// of the screen.
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

struct HeardRequests {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    std::function<void(std::uint32_t, std::uint32_t, std::uint32_t)> heard;
};
HeardRequests* g_heardRequests = nullptr;  // lives as long as the program, once made

// Tells each request among the events the connection holds, and drops the other events.
void DrainHeardRequests(HeardRequests& requests) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(requests.connection)) {
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (request->type == requests.activeWindow)
                requests.heard(request->window, request->data.data32[0], request->data.data32[1]);
        }
        std::free(event);
    }
}

}  // namespace

void HearActivationRequests(std::function<void(std::uint32_t window, std::uint32_t source, std::uint32_t time)> heard) {
    if (g_heardRequests) return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    g_heardRequests = new HeardRequests{connection, InternAtom(connection, "_NET_ACTIVE_WINDOW"), std::move(heard)};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection);
    // Drained as events come, so that the other windows' changes do not pile up; a
    // connection the X server closed is heard no more.
    auto* notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        DrainHeardRequests(*g_heardRequests);
        if (xcb_connection_has_error(g_heardRequests->connection)) notifier->setEnabled(false);
    });
}

void HearActivationRequestsSentSoFar() {
    if (!g_heardRequests || xcb_connection_has_error(g_heardRequests->connection)) return;
    // Every request the X server took before this question comes among the events before its answer.
    xcb_connection_t* connection = g_heardRequests->connection;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    DrainHeardRequests(*g_heardRequests);
}

}  // namespace UiPrivate
}  // namespace Platform
