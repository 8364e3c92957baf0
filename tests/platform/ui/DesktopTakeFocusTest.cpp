// A window shown without the keyboard lists ICCCM's WM_TAKE_FOCUS in its WM_PROTOCOLS as
// the toolkit does, until the window manager has been seen giving the keyboard to such a
// window: naming it active though the program did not ask, with the X server's keyboard in
// a window of the window manager's own. From then on a window shown without the keyboard
// lists no WM_TAKE_FOCUS until the window manager has mapped it and the desktop has shown
// it: then its list is again the one it had, the other protocols untouched and nothing
// else in it. A window manager that replaced the one seen is not taken for it. Only what
// the X server reports counts: the window managers here give themselves no name. The
// program runs on an X server of its own (Xvfb, no window manager), and a second X client
// plays the window manager (it maps a window asked for and sets WM_STATE). Skipped only
// when no X server can be started.
#include <xcb/xcb.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "XvfbEnvironment.h"
#include "platform/ui/Window.h"

namespace UiTest {
namespace {
namespace TakeFocus {

using VxTest::CXvfbEnvironment;

const auto* const kXvfbOfProtocols = ::testing::AddGlobalTestEnvironment(new CXvfbEnvironment);

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window manager's part, on an X connection of its own, naming a window of its own on
// the root window (EWMH's _NET_SUPPORTING_WM_CHECK). One that `focusesEvery` window that
// may take the keyboard names a window it maps active where the window's hint says it
// takes none but the window lists WM_TAKE_FOCUS, and moves the X server's keyboard into
// its own window as it does.
class CWindowManager {
public:
    explicit CWindowManager(bool focusesEvery)
        : m_connection(xcb_connect(CXvfbEnvironment::display.c_str(), nullptr)), m_focusesEvery(focusesEvery) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_check, m_root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_connection, m_check);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                            32, 1, &m_check);
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        Sync();
    }
    ~CWindowManager() {
        xcb_delete_property(m_connection, m_root, Atom("_NET_SUPPORTING_WM_CHECK"));
        xcb_delete_property(m_connection, m_root, Atom("_NET_ACTIVE_WINDOW"));
        xcb_destroy_window(m_connection, m_check);
        Sync();
        xcb_disconnect(m_connection);
    }
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // Leaves the desktop to another window manager, its window still there (so that the
    // next one's window is another).
    void Retire() {
        const std::uint32_t none = 0;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &none);
        Sync();
    }
    // Maps the windows asked for so far, saying so in WM_STATE (normal).
    void Answer() {
        Sync();
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection), &std::free}) {
            if ((event->response_type & 0x7F) != XCB_MAP_REQUEST) continue;
            const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t*>(event.get())->window;
            const std::uint32_t state[] = {1, XCB_WINDOW_NONE};
            const xcb_atom_t wmState = Atom("WM_STATE");
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
            if (m_focusesEvery && !TakesInput(window) && Lists(window, Atom("WM_TAKE_FOCUS"))) {
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                                    32, 1, &window);
                xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_check, XCB_CURRENT_TIME);
            }
            xcb_map_window(m_connection, window);
        }
        Sync();
    }
    // The window's WM_PROTOCOLS, in their order.
    std::vector<xcb_atom_t> Protocols(xcb_window_t window) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 0, 64),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32) return {};
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
    }
    xcb_atom_t Atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

private:
    void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // Whether the window's hint says it takes the keyboard (ICCCM: it does when it says nothing).
    bool TakesInput(xcb_window_t window) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 8) return true;
        const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return !(hints[0] & 1) || hints[1] != 0;
    }
    bool Lists(xcb_window_t window, xcb_atom_t protocol) {
        const std::vector<xcb_atom_t> listed = Protocols(window);
        return std::find(listed.begin(), listed.end(), protocol) != listed.end();
    }

    xcb_connection_t* m_connection;
    const bool m_focusesEvery;
    xcb_window_t m_root = 0;
    xcb_window_t m_check = 0;
};

// What the program asked of the X server so far has reached it.
void Flush() {
    xcb_connection_t* program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
}

// The list sorted, to be compared whatever the order (WM_TAKE_FOCUS comes back at its end).
std::vector<xcb_atom_t> Sorted(std::vector<xcb_atom_t> atoms) {
    std::sort(atoms.begin(), atoms.end());
    return atoms;
}

// A window shown without the keyboard, as the program asks the window manager to map it;
// its X window.
xcb_window_t ShownWithoutTheKeyboard(CRecorderWindow& window) {
    EXPECT_TRUE(window.Create(0, CRect(100, 100, 400, 300), "window", WS_OVERLAPPEDWINDOW));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Flush();
    return static_cast<xcb_window_t>(Testing::NativeWindow(window));
}

// Under each window manager in turn (each replacing the one before), a first window shown
// without the keyboard, then a second: its list as the program asks to map it, and once
// the desktop shows it. The toolkit's own list is the first window's under the window
// manager that gives the keyboard only when asked (it makes it as it makes the X window).
TEST(DesktopTakeFocus, AWindowShownWithoutTheKeyboardListsWmTakeFocusOnlyOnceShownWhereTheWindowManagerFocusesEveryOne) {
    if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    struct Case {
        const char* name;
        bool focusesEvery;
        bool listedAsMapped;  // the second window lists WM_TAKE_FOCUS as the program asks to map it
    };
    const Case cases[] = {{"gives the keyboard when asked", false, true},
                          {"focuses every window that may take it", true, false},
                          {"a window manager in place of the one seen", false, true}};
    std::vector<xcb_atom_t> listed;
    std::unique_ptr<CWindowManager> before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (before) before->Retire();
        auto made = std::make_unique<CWindowManager>(c.focusesEvery);
        CWindowManager& manager = *made;
        const xcb_atom_t takeFocus = manager.Atom("WM_TAKE_FOCUS");
        CRecorderWindow first, second;
        const xcb_window_t x1 = ShownWithoutTheKeyboard(first);
        ASSERT_NE(x1, 0u);
        if (listed.empty()) listed = manager.Protocols(x1);
        ASSERT_NE(std::find(listed.begin(), listed.end(), takeFocus), listed.end()) << "the toolkit lists no WM_TAKE_FOCUS";
        ASSERT_TRUE(Testing::PumpUntil([&] {
            Flush();
            manager.Answer();
            return Testing::ShownByDesktop(first);
        })) << "the first window was not shown";

        const xcb_window_t x2 = ShownWithoutTheKeyboard(second);
        ASSERT_NE(x2, 0u);
        std::vector<xcb_atom_t> without;
        for (const xcb_atom_t atom : listed)
            if (atom != takeFocus) without.push_back(atom);
        EXPECT_EQ(Sorted(manager.Protocols(x2)), Sorted(c.listedAsMapped ? listed : without)) << "as the window manager is asked to map it";
        EXPECT_TRUE(Testing::PumpUntil([&] {
            Flush();
            manager.Answer();
            return Testing::ShownByDesktop(second) && Sorted(manager.Protocols(x2)) == Sorted(listed) &&
                   Sorted(manager.Protocols(x1)) == Sorted(listed);
        })) << "mapped and shown, the windows do not list their protocols as before";
        first.DestroyWindow();
        second.DestroyWindow();
        Testing::Pump();
        before = std::move(made);
    }
}

}  // namespace TakeFocus
}  // namespace
}  // namespace UiTest
