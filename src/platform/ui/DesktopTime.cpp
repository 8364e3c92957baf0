// The X server's time now, read back as toolkits read it: a property of a window is
// changed (nothing appended to it) and the change comes back with the server's time. The
// change is made on a connection of the program's own, opened on the desktop's display at
// the first question: the toolkit's connection hands its events to the toolkit, which
// would take the answer first, and waiting there would hold the program's requests back.
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstdint>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

// How long the server has to answer before the program goes on without its time.
constexpr int kAnswerMs = 1000;

struct TimeSource {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

// The connection and its window (never shown), made once; none when the display cannot be
// reached.
TimeSource* Source() {
    static TimeSource* source = [] () -> TimeSource* {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        auto* made = new TimeSource{connection};  // lives as long as the program
        const char name[] = "_VX_SERVER_TIME";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        made->property = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        made->window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, made->window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return made;
    }();
    return source && !xcb_connection_has_error(source->connection) && source->property != XCB_ATOM_NONE ? source
                                                                                                       : nullptr;
}

}  // namespace

bool ServerTimeNow(std::uint32_t& time) {
    TimeSource* source = Source();
    if (!source) return false;
    xcb_change_property(source->connection, XCB_PROP_MODE_APPEND, source->window, source->property, XCB_ATOM_INTEGER, 32,
                        0, nullptr);
    xcb_flush(source->connection);
    pollfd wait{xcb_get_file_descriptor(source->connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(source->connection)) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const bool answer = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && change->window == source->window &&
                                change->atom == source->property;
            if (answer) time = change->time;
            std::free(event);
            if (answer) return true;
        }
        if (xcb_connection_has_error(source->connection) || ::poll(&wait, 1, kAnswerMs) <= 0) return false;
    }
}

}  // namespace UiPrivate
}  // namespace Platform
