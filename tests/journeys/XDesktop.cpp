// The desktop journeys' connection to the X server: XTest input and the window manager's
// properties.
#include "XDesktop.h"

#include <poll.h>
#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>

namespace Journey {

namespace {

// XCB hands replies and events over as malloc'd blocks that the caller must free, so the deleter
// is std::free and not delete. A null reply can be held too and tests false.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// The 32-bit values of a window property of the type (windows, atoms).
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                  xcb_atom_t type) {
    // The length is counted in 32-bit units, so at most 4096 values are read. With no place given
    // for the error, a failed request, as on a destroyed window, just yields null.
    auto reply = Owned(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
    // An absent property answers with format 0. One of another type may pass this test, but the
    // server then sends no value bytes, so the result is empty as well.
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make three values. They are copied because the reply is
    // freed on return.
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// What a command printed (its output and errors) and whether it ended well.
bool Run(const std::string& command, std::string& printed) {
    FILE* out = ::popen((command + " 2>&1").c_str(), "r");
    if (!out) return false;
    char line[256];
    while (std::fgets(line, sizeof line, out)) printed += line;
    // Zero means the command exited with status 0; a failure to start it in the shell or a death
    // by signal gives another status.
    return ::pclose(out) == 0;
}

bool Inside(const XDesktop::Area& inner, const XDesktop::Area& outer) {
    // Shared edges count as inside: 90,0 10x10 lies within 0,0 100x100, as 90 + 10 <= 100.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

std::string XDesktop::Area::Text() const {
    // An area at 10,20 that is 300 wide and 200 high reads "10,20 300x200".
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
}

// The null display name makes xcb take the DISPLAY environment variable. A failed connection still
// comes back as an object, so failure is found by Connected() and not by a null test alone.
XDesktop::XDesktop() : connection_(xcb_connect(nullptr, nullptr)) {
    if (!Connected()) return;
    // The first screen's root is used, whatever screen number the display name gives.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Property changes on the root reach Note, which records them for RootWritten. The mask
    // belongs to this client alone, so the window manager's own selection on the root stays as it
    // is.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    // The keyboard repeats a held key as the server's stock settings have it, as on a
    // trader's desk.
    Sync();
}

XDesktop::~XDesktop() { xcb_disconnect(connection_); }

bool XDesktop::Connected() const { return connection_ && !xcb_connection_has_error(connection_); }

// The atom is created if the server does not know it yet, so XCB_ATOM_NONE means that the request
// failed, not that the name is new. Each call is a round trip.
xcb_atom_t XDesktop::Atom(const std::string& name) {
    auto reply = Owned(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Zero stands for no active window, whether the property is absent, empty or itself holds 0.
xcb_window_t XDesktop::ActiveWindow() {
    const auto active = Values(connection_, root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.empty() ? xcb_window_t{0} : active.front();
}

std::vector<xcb_window_t> XDesktop::Stacking() {
    return Values(connection_, root_, Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

bool XDesktop::StackedAbove(xcb_window_t upper, xcb_window_t lower) {
    // The X server's own stacking of the frames that hold them, bottom first: window
    // managers do not all write _NET_CLIENT_LIST_STACKING bottom first (jwm writes it top
    // first).
    if (!Viewable(upper) || !Viewable(lower)) return false;
    // Only siblings have a stacking order, so each window is replaced by its ancestor directly
    // under the root before the two are compared.
    const xcb_window_t up = TopOf(upper), low = TopOf(lower);
    auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    // Two windows in one frame have no order here, so neither is above the other.
    if (!tree || up == low) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
    const auto* at = std::find(children, end, up);
    // Low is sought only among the children before up, which lie beneath it. With children A, B,
    // C, C is above A because A is found before C; asked the other way, the range before A is
    // empty and the answer is false.
    return at != end && std::find(children, at, low) != at;
}

xcb_window_t XDesktop::TransientFor(xcb_window_t window) {
    const auto owner = Values(connection_, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    return owner.empty() ? xcb_window_t{0} : owner.front();
}

bool XDesktop::HasState(xcb_window_t window, const std::string& state) {
    const auto states = Values(connection_, window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), Atom(state)) != states.end();
}

// Besides a window, the server may answer 0 (no focus) or 1 (focus follows the pointer's root), so
// the result is not always a window id. A failed request also gives 0.
xcb_window_t XDesktop::Focus() {
    auto focus = Owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return focus ? focus->focus : 0;
}

// This property's type is the WM_STATE atom itself. Its first value is the state, 1 for normal and
// 3 for iconic; 0 means withdrawn or no property at all.
int XDesktop::WmState(xcb_window_t window) {
    const auto state = Values(connection_, window, Atom("WM_STATE"), Atom("WM_STATE"));
    return state.empty() ? 0 : static_cast<int>(state.front());
}

std::string XDesktop::Title(xcb_window_t window) {
    // The UTF-8 name is tried first, and an empty or absent one falls through to the older
    // WM_NAME. Any type is accepted and the bytes are returned undecoded.
    for (const xcb_atom_t name : {Atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        auto reply = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    return std::string();
}

bool XDesktop::Viewable(xcb_window_t window) {
    auto attributes = Owned(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable asks that the window and all its ancestors be mapped, so a mapped window in an
    // unmapped frame fails. It does not tell whether other windows cover it.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::size_t XDesktop::ColoursShown(xcb_window_t window) {
    auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) return 0;
    // The area is in the window's own coordinates, hence the origin 0,0 and not the geometry's x
    // and y, which are relative to the parent.
    return ColoursIn(window, Area{0, 0, geometry->width, geometry->height});
}

std::size_t XDesktop::ColoursOnScreen(const Area& part) { return ColoursIn(root_, part); }

std::size_t XDesktop::ColoursIn(xcb_window_t window, const Area& part) {
    // A negative size would turn into a huge one in the unsigned 16-bit casts below.
    if (part.width <= 0 || part.height <= 0) return 0;
    auto image = Owned(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(part.x),
                      static_cast<std::int16_t>(part.y), static_cast<std::uint16_t>(part.width),
                      static_cast<std::uint16_t>(part.height), ~0u),
        nullptr));
    // The server refuses a part that reaches outside the window or, for a window, off the screen,
    // which gives a null image. Zero therefore means that nothing could be read, since a readable
    // image has at least one colour.
    if (!image || image->depth != 24) return 0;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    const int count = xcb_get_image_data_length(image.get()) / 4;
    std::set<std::uint32_t> colours;
    // At depth 24 the top byte of each 32-bit pixel is padding, so 0xFF102030 and 0x00102030 must
    // count as one colour.
    for (int i = 0; i < count; ++i) colours.insert(pixels[i] & 0xFFFFFFu);
    return colours.size();
}

void XDesktop::AskWindowManager(xcb_window_t window, const std::string& type, std::initializer_list<std::uint32_t> data) {
    // Zeroed so that the data words the caller leaves out are 0. The message has room for five, so
    // data must hold no more.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = Atom(type);
    std::copy(data.begin(), data.end(), request.data.data32);
    // The message goes to the root, with the masks a window manager selects there, while its
    // window field names the window concerned. Sent to the window itself, it would not reach the
    // manager.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    // After this the server has passed the message on; the window manager may still not have acted
    // on it, or may refuse.
    Sync();
}

void XDesktop::Iconify(xcb_window_t window) {
    constexpr std::uint32_t kIconicState = 3;
    AskWindowManager(window, "WM_CHANGE_STATE", {kIconicState});
}

void XDesktop::CloseFromDesktop(xcb_window_t window) {
    constexpr std::uint32_t kFromPager = 2;
    // Here the time comes first and the source second, the reverse of the order in
    // _NET_ACTIVE_WINDOW. Source 2 marks a request made by the user through a pager or task bar.
    AskWindowManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, kFromPager});
}

void XDesktop::ActivateFromTaskBar(xcb_window_t window) {
    constexpr std::uint32_t kFromPager = 2;
    // Source, time, then the requester's own active window, where 0 means none.
    AskWindowManager(window, "_NET_ACTIVE_WINDOW", {kFromPager, XCB_CURRENT_TIME, 0});
}

bool XDesktop::ToScreen(xcb_window_t window, int x, int y, int& screenX, int& screenY) {
    auto reply = Owned(xcb_translate_coordinates_reply(
        connection_,
        xcb_translate_coordinates(connection_, window, root_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
        nullptr));
    // On failure the caller's screenX and screenY are left untouched.
    if (!reply) return false;
    screenX = reply->dst_x;
    screenY = reply->dst_y;
    return true;
}

bool XDesktop::Placed(xcb_window_t window, Area& area) {
    auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // The geometry's own x and y are relative to the parent, which is the frame once a window
    // manager has reparented the window, so the place is found by translating the window's origin
    // to the root.
    if (!geometry || !ToScreen(window, 0, 0, area.x, area.y)) return false;
    area.width = geometry->width;
    area.height = geometry->height;
    return true;
}

bool XDesktop::Framed(xcb_window_t window, Area& area) {
    const auto extents = Values(connection_, window, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // Without extents from the window manager, the outermost ancestor is measured in place of the
    // frame; for a window that was not reparented that is the window itself.
    if (extents.size() < 4) return Placed(TopOf(window), area);
    if (!Placed(window, area)) return false;
    const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
    // The extents come as left, right, top, bottom. A client at 100,130 of 640x480 with extents 5,
    // 5, 25, 5 gives a frame at 95,105 of 650x510.
    area = Area{area.x - left, area.y - top, area.width + left + right, area.height + top + bottom};
    return true;
}

XDesktop::Area XDesktop::WorkArea() {
    const auto values = Values(connection_, root_, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    // A window manager that does not say (i3) leaves windows the whole screen.
    if (values.size() < 4) {
        Area screen{};
        Placed(root_, screen);
        return screen;
    }
    // The property holds four values per virtual desktop; the first desktop's are taken.
    return Area{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                static_cast<int>(values[3])};
}

bool XDesktop::InWorkArea(xcb_window_t window) {
    Area framed{};
    return Framed(window, framed) && Inside(framed, WorkArea());
}

std::vector<XDesktop::Area> XDesktop::Monitors() {
    // " 0: +*VNC-0 1920/508x1080/286+0+0  VNC-0": the width and height in pixels, each over
    // millimetres, and the place.
    std::string listed;
    std::vector<Area> monitors;
    // A failed command gives an empty list, which a caller cannot tell from a listing without
    // monitors.
    if (!Run("xrandr --listmonitors", listed)) return monitors;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            Area m{};
            int millimetres = 0;
            char slash = 0, x = 0, slash2 = 0, plus = 0, plus2 = 0;
            std::istringstream size(word);
            // The parts are read in turn: 1920, '/', 508, 'x', 1080, '/', 286, '+', 0, '+', 0.
            // Both millimetre sizes go into the same variable, as neither is kept. Other words of
            // the listing, such as "0:" or the monitor's name, break off early and are passed
            // over.
            if (size >> m.width >> slash >> millimetres >> x >> m.height >> slash2 >> millimetres >> plus >> m.x >> plus2 >> m.y &&
                slash == '/' && x == 'x' && slash2 == '/' && plus == '+' && plus2 == '+')
                monitors.push_back(m);
        }
    }
    return monitors;
}

std::vector<XDesktop::Area> XDesktop::MonitorWorkAreas() {
    const Area work = WorkArea();
    std::vector<Area> areas;
    for (const Area& m : Monitors()) {
        // Each result is the overlap of a monitor with the work area. A monitor at 1920,0 of
        // 1280x1024 and a work area at 0,30 of 3200x1050 give 1920,30 of 1280x994.
        const int left = std::max(m.x, work.x), top = std::max(m.y, work.y);
        const int right = std::min(m.x + m.width, work.x + work.width), bottom = std::min(m.y + m.height, work.y + work.height);
        // A monitor that does not overlap the work area is left out, so indexes here need not
        // match those of Monitors().
        if (right > left && bottom > top) areas.push_back(Area{left, top, right - left, bottom - top});
    }
    return areas;
}

bool XDesktop::InsideOneOf(const Area& area, const std::vector<Area>& areas) {
    // The area must fit in a single one of them: a window that straddles two monitors is inside
    // neither. An empty list gives false.
    return std::any_of(areas.begin(), areas.end(), [&](const Area& outer) { return Inside(area, outer); });
}

std::string XDesktop::Xrandr(const std::string& arguments) {
    std::string printed;
    // An empty result means success, and what the command printed is then dropped; otherwise the
    // text names the command and carries its output and errors.
    return Run("xrandr " + arguments, printed) ? std::string() : "xrandr " + arguments + ": " + printed;
}

xcb_window_t XDesktop::TopAt(int screenX, int screenY) {
    // Translating from the root to the root leaves the point as it is; what is wanted is the child
    // the server reports there, the root's topmost mapped child at that point. It is a frame where
    // windows are reparented, so compare it with TopOf of a client. Zero means bare root.
    auto reply = Owned(xcb_translate_coordinates_reply(
        connection_,
        xcb_translate_coordinates(connection_, root_, root_, static_cast<std::int16_t>(screenX),
                                  static_cast<std::int16_t>(screenY)),
        nullptr));
    return reply ? reply->child : xcb_window_t{0};
}

xcb_window_t XDesktop::TopOf(xcb_window_t window) {
    for (;;) {
        auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        // The root has no parent, so asking for the root returns the root. If a query fails on the
        // way up, the last window reached is returned.
        if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
}

std::uint8_t XDesktop::InputExtension() {
    const std::string name = "XInputExtension";
    auto reply = Owned(xcb_query_extension_reply(
        connection_, xcb_query_extension(connection_, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    // Zero serves as "absent", since extensions are given major opcodes from 128 up.
    return reply && reply->present ? reply->major_opcode : 0;
}

xcb_atom_t XDesktop::MarkAtom() { return Atom("_VX_JOURNEY_MARK"); }

void XDesktop::Mark(xcb_window_t window) {
    // Appending nothing leaves the property's content alone but still makes the server send a
    // PropertyNotify to whoever watches the window.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window, MarkAtom(), XCB_ATOM_STRING, 8, 0, nullptr);
    Sync();
}

bool XDesktop::RootWritten(const std::string& property) {
    while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
    const auto at = std::find(written_.begin(), written_.end(), Atom(property));
    if (at == written_.end()) return false;
    // A hit forgets every write noted so far, those of other properties too, while a miss keeps
    // them. Ask for the properties of interest with this in mind. The method does not wait: it
    // sees only the events that have already arrived.
    written_.clear();
    return true;
}

void XDesktop::WatchKeyboard(xcb_window_t window, bool inItNow) {
    if (watched_) {
        // The former window is no longer watched, so only one window at a time feeds came_ and
        // left_.
        const std::uint32_t none = 0;
        xcb_change_window_attributes(connection_, watched_, XCB_CW_EVENT_MASK, &none);
    }
    const std::uint32_t events = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &events);
    // Focus events from before this call are fetched and noted while watched_ still has its old
    // value, and the flags are reset afterwards, so they cannot count for the new watch.
    Sync();
    while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
    watched_ = window;
    // A window that already has the keyboard will get no focus-in event, so the caller has to say
    // so; otherwise its first loss of focus would be ignored.
    came_ = inItNow;
    left_ = false;
}

bool XDesktop::KeyboardLeftAfterComing() {
    // The answer to this request follows any events the server had already sent, so they are all
    // in the queue when it is drained.
    Sync();
    while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
    return left_;
}

bool XDesktop::MarkWindowManager() {
    const auto supported = Values(connection_, root_, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (std::find(supported.begin(), supported.end(), Atom("_NET_REQUEST_FRAME_EXTENTS")) == supported.end()) return false;
    // The old value is removed so that the answer shows up as a fresh write. The removal's own
    // event is a deletion, which Note does not take for a mark. This call also makes sure that
    // unmanaged_ exists before it is used below.
    xcb_delete_property(connection_, Unmanaged(), Atom("_NET_FRAME_EXTENTS"));
    Sync();
    while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
    // Cleared only after the drain, so an answer to an earlier request that has already come in is
    // not taken for this one's.
    marked_ = false;
    // The window manager answers by setting _NET_FRAME_EXTENTS on the window, which raises marked_
    // through Note; poll WindowManagerMarked() to learn of it.
    AskWindowManager(unmanaged_, "_NET_REQUEST_FRAME_EXTENTS", {});
    return true;
}

// The window is an ordinary child of the root, so a request to move it is redirected to the window
// manager, and the move is reported only when the manager carries it out. That report shows how
// far it has got with its events.
bool XDesktop::AwaitWindowManager() {
    const xcb_window_t window = Unmanaged();
    // The five seconds cover both requests together.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A window manager may take the request with the events that came before it and carry
    // out what those ask for only once it has taken every event waiting (awesome places a
    // window it was asked to map, and gives it the keyboard, after that): a second request,
    // made once the first is answered, comes after it has.
    for (int request = 0; request < 2; ++request) {
        while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
        moved_ = false;
        // To the other of two places: a move to where the window is already may go untold.
        unmanagedX_ = 1 - unmanagedX_;
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X, &unmanagedX_);
        // Nothing below sends a request that waits for an answer, so without the flush the move
        // could stay in the output buffer until the time ran out.
        xcb_flush(connection_);
        for (;;) {
            while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
            if (moved_) break;
            // The queue is drained before each wait because poll watches the socket alone and
            // would miss events that xcb has already read.
            if (!EventsUntil(until)) return false;
        }
    }
    return true;
}

// Created on first use and not mapped here, so it never shows on the screen. Property changes on
// it serve marked_ and structure changes serve moved_.
xcb_window_t XDesktop::Unmanaged() {
    if (!unmanaged_) {
        unmanaged_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, unmanaged_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    return unmanaged_;
}

bool XDesktop::WindowManagerMarked() {
    while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
    return marked_;
}

void XDesktop::Note(const xcb_generic_event_t& event) {
    // The top bit marks an event sent by another client. It is masked off so that a
    // ConfigureNotify the window manager sends itself counts like the server's own.
    const std::uint8_t kind = event.response_type & 0x7F;
    if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
        // The keyboard itself, not the pointer's window beneath it or a window inside, nor
        // a grab a window manager takes for a moment.
        const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
        // Details up to NONLINEAR_VIRTUAL concern the focus window and its ancestors; the higher
        // ones are the pointer and root cases. INFERIOR lies within that range and so is excluded
        // by name.
        const bool itself = focus.event == watched_ && focus.detail <= XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL &&
                            focus.detail != XCB_NOTIFY_DETAIL_INFERIOR && focus.mode != XCB_NOTIFY_MODE_GRAB &&
                            focus.mode != XCB_NOTIFY_MODE_UNGRAB;
        if (itself && kind == XCB_FOCUS_IN) came_ = true;
        // A loss counts only after the keyboard has come, so a focus-out that precedes the first
        // focus-in is ignored.
        if (itself && kind == XCB_FOCUS_OUT && came_) left_ = true;
        return;
    }
    if (kind == XCB_CONFIGURE_NOTIFY && unmanaged_ &&
        reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == unmanaged_)
        moved_ = true;
    if (kind != XCB_PROPERTY_NOTIFY) return;
    const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    // Deletions are recorded as well as new values.
    if (change.window == root_) written_.push_back(change.atom);
    if (unmanaged_ && change.window == unmanaged_ && change.state == XCB_PROPERTY_NEW_VALUE) marked_ = true;
}

xcb_keycode_t XDesktop::KeyCode(xcb_keysym_t symbol) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Codes 8 to 255 make 248 keys.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = Owned(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    if (!mapping) return 0;
    // The table is flat, with keysyms_per_keycode entries for each key. With four per key and a
    // lowest code of 8, index 121 is column 1 of key 8 + 30 = 38. The first pass accepts column 0
    // alone, the second any column. Which column matched is not returned, so needed modifiers are
    // for the caller to hold.
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    // A key that gives the symbol unshifted first.
    for (int column : {0, -1})
        for (int i = 0; i < length; ++i)
            if (symbols[i] == symbol && (column < 0 || i % mapping->keysyms_per_keycode == column))
                return static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
    // No key has code 0, as the protocol's codes start at 8.
    return 0;
}

void XDesktop::Fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y, std::uint32_t delayMs) {
    // The extension's time field is a delay: the server holds this client's requests for
    // that many milliseconds, then takes the event.
    xcb_test_fake_input(connection_, type, detail, delayMs, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE, x, y, 0);
}

// The server takes a client's requests in order, so when this answer is back, everything sent
// before has been processed and the events it caused for this client have arrived. It says nothing
// of what other clients have done with theirs.
void XDesktop::Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

void XDesktop::ClickAt(int screenX, int screenY) {
    // A button event carries no place of its own and lands where the pointer is, so the move must
    // come first.
    MoveTo(screenX, screenY);
    PressButton();
    ReleaseButton();
}

void XDesktop::MoveTo(int screenX, int screenY) {
    Fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(screenX), static_cast<std::int16_t>(screenY));
    Sync();
}

void XDesktop::PressButton() {
    Fake(XCB_BUTTON_PRESS, 1);
    Sync();
}

void XDesktop::ReleaseButton() {
    Fake(XCB_BUTTON_RELEASE, 1);
    Sync();
}

// Returns true once the press has gone on, with grabSeen telling whether a grab held it first, and
// false if it is still held after ten seconds. The button stays down, so ReleaseButton must
// follow.
bool XDesktop::PressButtonThrough(xcb_window_t window, bool& grabSeen) {
    // A grab that the press activates takes the pointer out of the window (a crossing of
    // mode Grab), and letting the press go on brings it back (mode Ungrab).
    std::uint32_t crossings = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &crossings);
    // Crossings left from before the press must be out of the queue, or they could be taken for
    // the grab's.
    Sync();
    while (auto event = Owned(xcb_poll_for_event(connection_))) Note(*event);
    PressButton();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool held = false, through = false;
    while (!through) {
        if (auto event = Owned(xcb_poll_for_event(connection_))) {
            const std::uint8_t kind = event->response_type & 0x7F;
            const auto* crossing = reinterpret_cast<const xcb_enter_notify_event_t*>(event.get());
            // An Ungrab crossing counts only after a Grab one: through takes the value of held, so
            // a stray return leaves the loop running.
            if (kind == XCB_LEAVE_NOTIFY && crossing->event == window && crossing->mode == XCB_NOTIFY_MODE_GRAB) held = true;
            else if (kind == XCB_ENTER_NOTIFY && crossing->event == window && crossing->mode == XCB_NOTIFY_MODE_UNGRAB) through = held;
            else Note(*event);
            continue;
        }
        // What the press caused came before the answer to the request sent after it: with
        // no grab taken, the press went on at once.
        if (!held) through = true;
        else if (!EventsUntil(until)) break;
    }
    crossings = 0;
    // Setting the mask replaces this client's whole selection on the window, so nothing is
    // selected on it afterwards.
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &crossings);
    Sync();
    grabSeen = held;
    return through;
}

bool XDesktop::PointerHeldByAnother() {
    // The only way to ask is to try: if the grab succeeds, no other client held the pointer, and
    // it is given back at once. Refusals for another reason, such as a frozen pointer, give false.
    auto grab = Owned(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        Sync();
        return false;
    }
    return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

bool XDesktop::EventsUntil(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd wake{xcb_get_file_descriptor(connection_), POLLIN, 0};
    // With less than a millisecond left the count is 0 and the wait is over. The test also keeps a
    // negative time from poll, which would take it as no limit. True means only that bytes are
    // there to read, so callers check the queue again.
    return left.count() > 0 && poll(&wake, 1, static_cast<int>(left.count())) > 0;
}

void XDesktop::DoubleClickAt(int screenX, int screenY) {
    ClickAt(screenX, screenY);
    ClickAt(screenX, screenY);
}

void XDesktop::Press(xcb_keysym_t key, std::initializer_list<xcb_keysym_t> held) {
    // The stroke goes in one batch, the release timed by the server: down for a moment
    // (10 ms), far shorter than the keyboard's repeat delay however late this process runs
    // on a loaded machine.
    AfterLastKeyUp();
    // Modifiers go down in the order given and come up in reverse: Control, Shift, key down, key
    // up, Shift, Control.
    for (xcb_keysym_t modifier : held) Fake(XCB_KEY_PRESS, KeyCode(modifier));
    Fake(XCB_KEY_PRESS, KeyCode(key));
    Fake(XCB_KEY_RELEASE, KeyCode(key), 0, 0, 10);
    for (auto it = std::rbegin(held); it != std::rend(held); ++it) Fake(XCB_KEY_RELEASE, KeyCode(*it));
    Sync();
    // Sync comes back only after the delayed release has been processed, so this time is never
    // earlier than the key's actual release.
    lastUp_ = std::chrono::steady_clock::now();
}

void XDesktop::AfterLastKeyUp() {
    // A key struck again comes a moment after its release, never in the same millisecond
    // of the server's clock (when the server's repeat of a held key comes).
    const auto again = lastUp_ + std::chrono::milliseconds(5);
    // With a release noted at 100 ms, a stroke wanted at 102 ms waits until 105 ms.
    if (std::chrono::steady_clock::now() < again) std::this_thread::sleep_until(again);
}

// The key stays down, and the server may repeat it, until KeyUp is called for the same key.
void XDesktop::KeyDown(xcb_keysym_t key) {
    AfterLastKeyUp();
    Fake(XCB_KEY_PRESS, KeyCode(key));
    Sync();
}

void XDesktop::KeyUp(xcb_keysym_t key) {
    Fake(XCB_KEY_RELEASE, KeyCode(key));
    Sync();
    lastUp_ = std::chrono::steady_clock::now();
}

// The event goes straight to the window, whatever has the focus, and the server's keyboard state
// does not change. Modifiers therefore exist only as bits in the event's state: Shift and Control
// give 1 | 4 = 5. Symbols other than Shift, Control and Alt add nothing.
void XDesktop::SendKey(xcb_window_t window, xcb_keysym_t key, std::initializer_list<xcb_keysym_t> held) {
    std::uint16_t state = 0;
    for (xcb_keysym_t modifier : held) {
        if (modifier == XK_Shift_L || modifier == XK_Shift_R) state |= XCB_MOD_MASK_SHIFT;
        if (modifier == XK_Control_L || modifier == XK_Control_R) state |= XCB_MOD_MASK_CONTROL;
        // Alt is taken to be the first modifier, as in the usual keyboard map.
        if (modifier == XK_Alt_L || modifier == XK_Alt_R) state |= XCB_MOD_MASK_1;
    }
    for (const std::uint8_t type : {std::uint8_t{XCB_KEY_PRESS}, std::uint8_t{XCB_KEY_RELEASE}}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = KeyCode(key);
        event.time = XCB_CURRENT_TIME;
        event.root = root_;
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.state = state;
        event.same_screen = 1;
        // The mask picks the clients that selected this kind of key event on the window; with
        // propagation off, it does not climb to the parents. A release has the same layout as a
        // press, so one structure serves both.
        xcb_send_event(connection_, 0, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }
    Sync();
}

// Each byte is one character. The cast to unsigned keeps 0xE9 as symbol 0xE9 where char is signed,
// instead of a huge value.
void XDesktop::Type(const std::string& text) {
    // Latin-1 characters are their own key symbols.
    for (char c : text) Press(static_cast<unsigned char>(c));
}

}  // namespace Journey
