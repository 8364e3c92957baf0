// A window shown without the keyboard under a window manager that names itself awesome
// lists ICCCM's WM_TAKE_FOCUS in its WM_PROTOCOLS no more until the window manager has
// mapped it, and the desktop has shown it: then its list is again the one it had, the other
// protocols untouched and nothing else in it. Under another window manager the list stays
// as it is. The program runs on an X server of its own (Xvfb, no window manager), and a
// second X client plays the window manager (it maps a window asked for and sets WM_STATE).
// Skipped only when no X server can be started.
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

// The window manager's part, on an X connection of its own, under the name given
// (EWMH's _NET_SUPPORTING_WM_CHECK).
class CNamedWindowManager {
public:
    explicit CNamedWindowManager(const std::string& name)
        : m_connection(xcb_connect(CXvfbEnvironment::display.c_str(), nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_check, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_check, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(name.size()), name.data());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                            32, 1, &m_check);
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        Sync();
    }
    ~CNamedWindowManager() {
        xcb_delete_property(m_connection, m_root, Atom("_NET_SUPPORTING_WM_CHECK"));
        xcb_destroy_window(m_connection, m_check);
        Sync();
        xcb_disconnect(m_connection);
    }
    CNamedWindowManager(const CNamedWindowManager&) = delete;
    CNamedWindowManager& operator=(const CNamedWindowManager&) = delete;

    // Maps the windows asked for so far, saying so in WM_STATE (normal).
    void Answer() {
        Sync();
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection), &std::free}) {
            if ((event->response_type & 0x7F) != XCB_MAP_REQUEST) continue;
            const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t*>(event.get())->window;
            const std::uint32_t state[] = {1, XCB_WINDOW_NONE};
            const xcb_atom_t wmState = Atom("WM_STATE");
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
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

    xcb_connection_t* m_connection;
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

// The toolkit's own list is the one under openbox (it makes it as it makes the X window, as
// the window is shown).
TEST(DesktopTakeFocus, AWindowShownWithoutTheKeyboardUnderAwesomeListsWmTakeFocusOnlyOnceMappedAndShown) {
    if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    std::vector<xcb_atom_t> listed;
    for (const bool awesome : {false, true}) {
        SCOPED_TRACE(awesome ? "awesome" : "openbox");
        CNamedWindowManager manager(awesome ? "awesome" : "openbox");
        const xcb_atom_t takeFocus = manager.Atom("WM_TAKE_FOCUS");
        CRecorderWindow window;
        ASSERT_TRUE(window.Create(0, CRect(100, 100, 400, 300), "window", WS_OVERLAPPEDWINDOW));
        ShowWindow(window, SW_SHOWNOACTIVATE);
        Flush();
        const auto x = static_cast<xcb_window_t>(Testing::NativeWindow(window));
        ASSERT_NE(x, 0u);
        const std::vector<xcb_atom_t> asked = manager.Protocols(x);
        if (!awesome) {
            listed = asked;
            ASSERT_NE(std::find(listed.begin(), listed.end(), takeFocus), listed.end()) << "the toolkit lists no WM_TAKE_FOCUS";
        } else {
            std::vector<xcb_atom_t> without;
            for (const xcb_atom_t atom : listed)
                if (atom != takeFocus) without.push_back(atom);
            EXPECT_EQ(asked, without) << "as the window manager is asked to map it";
        }
        EXPECT_TRUE(Testing::PumpUntil([&] {
            Flush();
            manager.Answer();
            return Testing::ShownByDesktop(window) && Sorted(manager.Protocols(x)) == Sorted(listed);
        })) << "mapped and shown, the window does not list its protocols as before";
        window.DestroyWindow();
        Testing::Pump();
    }
}

}  // namespace TakeFocus
}  // namespace
}  // namespace UiTest
