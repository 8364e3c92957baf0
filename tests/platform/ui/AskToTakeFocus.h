// A window manager's request that a window take the keyboard itself (ICCCM's WM_TAKE_FOCUS),
// with the time of the event that made it want to, as a test's window manager sends it.
#pragma once

#include <xcb/xcb.h>

namespace UiTest {

inline void AskToTakeFocus(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t protocols,
                           xcb_atom_t takeFocus, xcb_timestamp_t time) {
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = protocols;
    request.data.data32[0] = takeFocus;
    request.data.data32[1] = time;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
}

}  // namespace UiTest
