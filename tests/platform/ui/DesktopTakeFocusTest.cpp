// A window shown without the keyboard lists ICCCM's WM_TAKE_FOCUS in its WM_PROTOCOLS as
// the toolkit does, until the window manager has been seen giving the keyboard to such a
// window: naming it active though the program did not ask, with the X server's keyboard
// moved out of a window of the program into a window of the window manager's own. From
// then on, and from the start under a window manager that names itself awesome, a window
// shown without the keyboard lists no WM_TAKE_FOCUS until the window manager has mapped it
// and the desktop has shown it: then its list is again the one it had, the other
// protocols untouched and nothing else in it. A window manager that replaced the one seen
// is not taken for it, nor is one that names such a window active while the keyboard
// already sits in its own window. A window the window manager names active and asks to
// take the keyboard (WM_TAKE_FOCUS) while the keyboard is elsewhere takes it, unless the
// request was overtaken. The program runs on an X server of its own (Xvfb, no window
// manager), and a second X client plays the window manager (it maps a window asked for and
// sets WM_STATE). Skipped only when no X server can be started.
#include <xcb/xcb.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AskToTakeFocus.h"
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
// the root window (EWMH's _NET_SUPPORTING_WM_CHECK), under the name given (none where
// empty). One that `focusesEvery` window that may take the keyboard names a window it maps
// active where the window's hint says it takes none but the window lists WM_TAKE_FOCUS, and
// moves the X server's keyboard into its own window as it does.
class CWindowManager {
public:
    CWindowManager(const std::string& name, bool focusesEvery)
        : m_connection(xcb_connect(CXvfbEnvironment::display.c_str(), nullptr)), m_focusesEvery(focusesEvery) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_check, m_root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_connection, m_check);  // it can take the keyboard
        if (!name.empty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_check, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                                static_cast<std::uint32_t>(name.size()), name.data());
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                            32, 1, &m_check);
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        Sync();
    }
    ~CWindowManager() {
        xcb_destroy_window(m_connection, m_check);
        Sync();
        xcb_disconnect(m_connection);
    }
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // Leaves the desktop to another window manager, its own window still there (so that
    // the next one's window is another).
    void Retire() {
        const std::uint32_t none = 0;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &none);
        xcb_delete_property(m_connection, m_root, Atom("_NET_ACTIVE_WINDOW"));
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
                NameActive(window);
                KeepTheKeyboard();
            }
            xcb_map_window(m_connection, window);
        }
        Sync();
    }
    // Gives the X server's keyboard to the window (a window of the program), or keeps it in
    // the window manager's own.
    void GiveKeyboard(xcb_window_t window) {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        Sync();
    }
    void KeepTheKeyboard() { GiveKeyboard(m_check); }
    xcb_window_t Own() const { return m_check; }
    // Names the window its active one (EWMH's _NET_ACTIVE_WINDOW).
    void NameActive(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                            &window);
        Sync();
    }
    // Asks the window to take the keyboard (ICCCM's WM_TAKE_FOCUS), with the time given.
    void AskToTakeTheKeyboard(xcb_window_t window, xcb_timestamp_t time) {
        UiTest::AskToTakeFocus(m_connection, window, Atom("WM_PROTOCOLS"), Atom("WM_TAKE_FOCUS"), time);
        Sync();
    }
    // The window that has the X server's keyboard.
    xcb_window_t Keyboard() {
        Reply<xcb_get_input_focus_reply_t> now(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr), &std::free);
        return now ? now->focus : xcb_window_t{XCB_WINDOW_NONE};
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

// Under each window manager in turn (each replacing the one before, all kept alive so that
// none's window takes another's number), the keyboard in a window of the program or in the
// window manager's own, a first window shown without the keyboard, then a second: the
// second's list as the program asks to map it, and both once the desktop shows them. The
// toolkit's own list is the first window's under the first window manager (the toolkit
// makes it as it makes the X window).
TEST(DesktopTakeFocus, AWindowShownWithoutTheKeyboardListsWmTakeFocusOnlyOnceShownWhereTheWindowManagerFocusesEveryOne) {
    if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    struct Case {
        const char* name;
        const char* manager;     // the name the window manager gives itself
        bool focusesEvery;       // it names such a window active and keeps the keyboard in its own
        bool keyboardInProgram;  // before the first window is shown (else in the window manager's own)
        bool listedAsMapped;     // the second window lists WM_TAKE_FOCUS as the program asks to map it
    };
    const Case cases[] = {
        {"gives the keyboard when asked", "openbox", false, true, true},
        {"seen taking the keyboard from the program for such a window", "", true, true, false},
        {"in place of the one seen", "", false, true, true},
        // herbstluftwm after an unlock, as the program shows its windows again.
        {"names such a window active with the keyboard already in its own window", "", true, false, true},
        {"named awesome, before it was seen", "awesome", false, true, false},
    };
    std::vector<xcb_atom_t> listed;
    std::vector<std::unique_ptr<CWindowManager>> managers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!managers.empty()) managers.back()->Retire();
        managers.push_back(std::make_unique<CWindowManager>(c.manager, c.focusesEvery));
        CWindowManager& manager = *managers.back();
        const xcb_atom_t takeFocus = manager.Atom("WM_TAKE_FOCUS");
        CRecorderWindow holder, first, second;
        if (c.keyboardInProgram) {
            ASSERT_TRUE(holder.Create(0, CRect(500, 100, 700, 300), "holder", WS_OVERLAPPEDWINDOW));
            ShowWindow(holder, SW_SHOW);
            ASSERT_TRUE(Testing::PumpUntil([&] {
                Flush();
                manager.Answer();
                return Testing::ShownByDesktop(holder);
            }, 20000)) << "the window to hold the keyboard was not shown";
            const auto held = static_cast<xcb_window_t>(Testing::NativeWindow(holder));
            manager.GiveKeyboard(held);
            ASSERT_EQ(manager.Keyboard(), held);
        } else {
            manager.KeepTheKeyboard();
        }
        const xcb_window_t x1 = ShownWithoutTheKeyboard(first);
        ASSERT_NE(x1, 0u);
        if (listed.empty()) listed = manager.Protocols(x1);
        ASSERT_NE(std::find(listed.begin(), listed.end(), takeFocus), listed.end()) << "the toolkit lists no WM_TAKE_FOCUS";
        // Shown once its exposure came, after the window manager's words and moves before
        // its map: the program has heard them all by then.
        ASSERT_TRUE(Testing::PumpUntil([&] {
            Flush();
            manager.Answer();
            return Testing::ShownByDesktop(first);
        }, 20000)) << "the first window was not shown";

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
        }, 20000)) << "mapped and shown, the windows do not list their protocols as before";
        holder.DestroyWindow();
        first.DestroyWindow();
        second.DestroyWindow();
        Testing::Pump();
    }
}

// Two windows of the program shown with the keyboard, `other` last (the window the program
// activated last is not the one asked). The window manager names a window active, the
// keyboard in `other` or in the window manager's own, then asks `asked` to take the
// keyboard, with no time (as herbstluftwm does) or with one from before the keyboard's
// last move: `asked` takes it where the window manager names it active and the request was
// not overtaken, and the keyboard stays where it is otherwise.
TEST(DesktopTakeFocus, AWindowNamedActiveAndAskedToTakeTheKeyboardTakesItUnlessTheRequestWasOvertaken) {
    if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    CWindowManager manager("", false);
    CRecorderWindow asked, other;
    int left = 100;
    for (CRecorderWindow* window : {&asked, &other}) {
        ASSERT_TRUE(window->Create(0, CRect(left, 100, left + 300, 300), "window", WS_OVERLAPPEDWINDOW));
        left += 400;
        ShowWindow(*window, SW_SHOW);
        ASSERT_TRUE(Testing::PumpUntil([&] {
            Flush();
            manager.Answer();
            return Testing::ShownByDesktop(*window);
        }, 20000)) << "a window was not shown";
    }
    const auto a = static_cast<xcb_window_t>(Testing::NativeWindow(asked));
    const auto o = static_cast<xcb_window_t>(Testing::NativeWindow(other));
    struct Case {
        const char* name;
        xcb_window_t named;    // the window the window manager names active
        bool keyboardInOther;  // else in the window manager's own
        xcb_timestamp_t time;  // the request's
        bool takes;
    };
    const Case cases[] = {
        {"the keyboard in another window of the program, a request without a time", a, true, XCB_CURRENT_TIME, true},
        {"the keyboard in the window manager's own", a, false, XCB_CURRENT_TIME, true},
        {"another window named active", o, true, XCB_CURRENT_TIME, false},
        {"a request older than the keyboard's last move", a, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const xcb_window_t before = c.keyboardInOther ? o : manager.Own();
        manager.GiveKeyboard(before);
        manager.NameActive(c.named);
        Flush();
        Testing::Pump();
        ASSERT_EQ(manager.Keyboard(), before);
        manager.AskToTakeTheKeyboard(a, c.time);
        if (c.takes) {
            EXPECT_TRUE(Testing::PumpUntil([&] {
                Flush();
                return manager.Keyboard() == a;
            }, 20000)) << "the keyboard stayed in " << manager.Keyboard();
        } else {
            // A move the program makes shows within this wait (on a machine too slow for it
            // the check passes and misses the fault, it never fails wrongly).
            Testing::PumpUntil([&] {
                Flush();
                return manager.Keyboard() != before;
            }, 1000);
            EXPECT_EQ(manager.Keyboard(), before) << "the keyboard left for " << manager.Keyboard();
        }
    }
    asked.DestroyWindow();
    other.DestroyWindow();
    Testing::Pump();
}

}  // namespace TakeFocus
}  // namespace
}  // namespace UiTest
