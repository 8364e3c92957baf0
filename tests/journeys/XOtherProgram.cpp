// Another program's windows on the journey's desktop.
#include "XOtherProgram.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Journey {

// Acts as a separate X client on the journey's display, with its own connection, so its windows
// compete for the keyboard and the screen as a stranger's would. Windows are given their
// properties before they are mapped, since a window manager reads them when it takes the window
// on. Requests are only buffered until a round trip (Sync) pushes them through, so the methods
// that open windows or read keys make one. Keys pressed in the plain windows queue on the
// connection until Typed drains them into one text shared by all of them.
XOtherProgram::XOtherProgram() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    screenWidth_ = screen->width_in_pixels;
    screenHeight_ = screen->height_in_pixels;
}

XOtherProgram::~XOtherProgram() { xcb_disconnect(connection_); }

// Asks with only_if_exists at 0, so a name nobody has used yet is created. It waits for the reply,
// and a failed request gives XCB_ATOM_NONE.
xcb_atom_t XOtherProgram::Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The focus itself is thrown away; only the reply matters. The server handles a connection's
// requests in order, so once it has come, everything sent before has been processed and events
// raised by then are in the queue. It doesn't wait for the window manager, which may still have to
// act on a map request.
void XOtherProgram::Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

xcb_window_t XOtherProgram::OpenWindow(int x, int y, int width, int height) {
    const xcb_window_t window = xcb_generate_id(connection_);
    // The values must follow the order of their mask bits: back pixel first, then event mask.
    // Without the key press bit Typed would receive nothing.
    const std::uint32_t values[] = {0xFFFFFF, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    static const char kTitle[] = "another program";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kTitle - 1, kTitle);
    // It takes the keyboard (ICCCM input hint), placed where the program asks.
    const std::uint32_t hints[9] = {1, 1};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    std::uint32_t sizeHints[18] = {};
    sizeHints[0] = 1 | 4;  // USPosition, PPosition
    sizeHints[1] = static_cast<std::uint32_t>(x);
    sizeHints[2] = static_cast<std::uint32_t>(y);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        sizeHints);
    xcb_map_window(connection_, window);
    Sync();
    return window;
}

// Reserves the right and bottom edges so that width by height is left at the top left. On a
// 1280x1024 screen, 1000x900 gives right 280 and bottom 124: the panel is drawn at x 1000 over the
// full height, while the bottom strip is only reserved, with no window on it. The width must be
// less than the screen's, as X refuses a window of zero width.
xcb_window_t XOtherProgram::OpenPanelLeaving(int width, int height) {
    const int right = screenWidth_ - width, bottom = screenHeight_ - height;
    const xcb_window_t panel = xcb_generate_id(connection_);
    const std::uint32_t background[] = {0x404040};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, panel, root_, static_cast<std::int16_t>(screenWidth_ - right), 0,
                      static_cast<std::uint16_t>(right), static_cast<std::uint16_t>(screenHeight_), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, background);
    const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each strip along its edge.
    const std::uint32_t strut[12] = {0, static_cast<std::uint32_t>(right), 0, static_cast<std::uint32_t>(bottom),
                                     0, 0, 0, static_cast<std::uint32_t>(screenHeight_ - 1), 0, 0,
                                     0, static_cast<std::uint32_t>(screenWidth_ - 1)};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel, Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    // The older property holds just the first four numbers, for window managers that don't read
    // the partial one.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel, Atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(connection_, panel);
    Sync();
    return panel;
}

// Returns all the text gathered since the start, not just what is new. The round trip first brings
// in keys already delivered, so the polling needn't block.
std::string XOtherProgram::Typed() {
    Sync();
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The mask drops the bit that marks events sent by another client, so those count as
        // presses too. Other events, such as focus changes, are just freed.
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS && mapping) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Takes the first symbol of the key's row, the one without modifiers, so Shift+A reads
            // as "a". With a lowest keycode of 8 and 7 symbols per key, keycode 38 starts at (38 -
            // 8) * 7 = 210.
            const xcb_keysym_t symbol =
                xcb_get_keyboard_mapping_keysyms(mapping)[(press->detail - setup->min_keycode) * mapping->keysyms_per_keycode];
            if (symbol == XK_Return) typed_ += '\n';
            else if (symbol >= 0x20 && symbol < 0x7F) typed_ += static_cast<char>(symbol);
        }
        std::free(event);
    }
    std::free(mapping);
    return typed_;
}

}  // namespace Journey
