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

}  // namespace

bool GiveDesktopKeyboard(HWND top) {
    xcb_connection_t* connection = X11Connection();
    const xcb_window_t window = XWindowOf(top);
    if (!connection || !window) return false;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (focus && focus->focus == window) return true;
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
