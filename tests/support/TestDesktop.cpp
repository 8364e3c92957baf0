// What an X11 desktop does that the test helpers stand in for. A click gives the keyboard
// to the clicked window at the moment of the click, as a window manager does (another
// program, a second terminal, that took it earlier keeps nothing of it); the program's
// own later requests for the keyboard carry the time of the last event it saw, which the
// X server ignores when it lies before that moment, so the program's clock is moved on
// too. The stack of top-level windows, and the window that has the keyboard, are read
// from the X server itself.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <map>
#include <memory>

#include "TestDesktop.h"
#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace Testing {

using namespace UiPrivate;

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_window_t XWindowOf(HWND hwnd) {
    WindowData* d = Data(hwnd);
    return d && d->frame && d->frame->isWindow() ? static_cast<xcb_window_t>(d->frame->internalWinId()) : 0;
}

// Moves the program's clock (the time of the last event it saw, which its own requests for
// the keyboard carry) up to the server's time now: a property change on one of its
// windows comes back to it as an event stamped with that time.
void AdvanceProgramClock(xcb_connection_t* connection, xcb_window_t window) {
    static const char kName[] = "_VX_TEST_CLICK_TIME";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr), &std::free);
    if (atom) xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom->atom, XCB_ATOM_STRING, 8, 0, nullptr);
}

// Sees the desktop tell a window that the keyboard came to it.
class CFocusInFilter : public QAbstractNativeEventFilter {
public:
    explicit CFocusInFilter(xcb_window_t window) : window_(window) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_FOCUS_IN) return false;
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->event == window_ && focus->detail != XCB_NOTIFY_DETAIL_POINTER) seen_ = true;
        return false;
    }
    bool Seen() const { return seen_; }

private:
    xcb_window_t window_;
    bool seen_ = false;
};

// Sees a note the test driver sent the program through the X server come back, and keeps
// it from the toolkit (which would warn of a client message it does not know).
class CNoteFilter : public QAbstractNativeEventFilter {
public:
    CNoteFilter(xcb_window_t window, xcb_atom_t note) : window_(window), note_(note) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* note = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (note->window != window_ || note->type != note_) return false;
        seen_ = true;
        return true;
    }
    bool Seen() const { return seen_; }

private:
    xcb_window_t window_;
    xcb_atom_t note_;
    bool seen_ = false;
};

// Runs the program until it has heard every event the X server sent it so far: a note sent
// to its window through the server comes back after them. The server may hand the events
// of one change to the program in parts: under load the program had heard the keyboard
// leave its last window but not yet come to the window it had asked for (both moves of one
// request); the toolkit, which takes a keyboard not back within a tenth of a second for
// gone, left the window inactive while the click went on, and the editor the click had
// opened closed with it.
void HearDesktopSoFar(xcb_connection_t* connection, xcb_window_t window) {
    static const char kName[] = "_VX_TEST_HEARD_SO_FAR";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr), &std::free);
    if (!atom) return;
    xcb_client_message_event_t note{};
    note.response_type = XCB_CLIENT_MESSAGE;
    note.format = 32;
    note.window = window;
    note.type = atom->atom;
    CNoteFilter filter(window, atom->atom);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    // With no event mask, the note goes to the client that made the window: the program.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&note));
    xcb_flush(connection);
    // The note always comes back; the bound is for a broken connection only.
    QElapsedTimer waited;
    waited.start();
    while (!filter.Seen() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    // What the toolkit queued on hearing them (the window's activation) is delivered too.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

bool GiveDesktopKeyboard(HWND top) {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t window = XWindowOf(top);
    if (!connection || !window) return false;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    // The keyboard may have come to the window already at the program's own request, and
    // the program not yet heard of it; a real click reaches the program only after that.
    if (focus && focus->focus == window) {
        HearDesktopSoFar(connection, window);
        return true;
    }
    // The program hears of the move (after whatever moves it heard of before) before the
    // click goes on, as it would before the press of a real click reached it.
    CFocusInFilter filter(window);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    AdvanceProgramClock(connection, window);
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    while (!filter.Seen() && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    return true;
}

HWND DesktopKeyboard() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return 0;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (!focus) return 0;
    for (HWND hwnd : GetChildWindows(GetDesktopWindow()))
        if (XWindowOf(hwnd) == focus->focus) return hwnd;
    return 0;
}

bool DesktopStack(std::vector<HWND>& bottomFirst) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    std::map<xcb_window_t, HWND> ours;
    for (HWND hwnd : GetChildWindows(GetDesktopWindow()))
        if (const xcb_window_t window = XWindowOf(hwnd); window && IsWindowVisible(hwnd)) ours[window] = hwnd;
    bottomFirst.clear();
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens)) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, screens.data->root), nullptr), &std::free);
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto it = ours.find(children[i]);
            if (it != ours.end()) bottomFirst.push_back(it->second);
        }
    }
    return true;
}

}  // namespace Testing
}  // namespace Platform
