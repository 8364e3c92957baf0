// The window the program gave the keyboard, on an X desktop whose window manager moves the
// keyboard on its own as it answers a change the program made: the program runs on an X
// server of its own (Xvfb, started for this test program, no window manager), and a second
// X client plays the window manager: it hears the program's requests for the activation of
// a window, and gives the keyboard to another window of the program as it withdraws a
// closed window (WM_STATE), or as a window shown without the keyboard that it wanted to
// give the keyboard takes it again, or as it carries out the program's raise of a window
// over the one it activates, as xfwm4 at times does after the program's request.
// The program asks for the window it gave the keyboard once more then, unless the trader
// typed in between; a window the trader chose (a title-bar click, a task bar) keeps the
// keyboard.
// A window manager that names the window with the keyboard active is not told where it is.
// Windows given back together are activated once the window manager has mapped them all,
// so it hears nothing of the program after the activation that could move the keyboard.
// A key another program sends reaches the window it was sent to only while the X server's
// keyboard is in it, even when the program reads it with the move of the keyboard.
// Notices shown without the keyboard stay stacked newest on top, in whatever order the
// window manager maps them. Skipped only when no X server can be started.
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AskToTakeFocus.h"
#include "ConfigureAsAsked.h"
#include "UiTestSupport.h"
#include "XvfbEnvironment.h"

namespace UiTest {
namespace {

using VxTest::CXvfbEnvironment;

const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new CXvfbEnvironment);

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The program hears of a mark written on one of its windows after every event the server
// sent it before: once it has, it has handled those.
class CMarkHeard : public QAbstractNativeEventFilter {
public:
    explicit CMarkHeard(xcb_atom_t mark) : m_mark(mark) { qGuiApp->installNativeEventFilter(this); }
    ~CMarkHeard() override { qGuiApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == m_mark)
            ++heard;
        return false;
    }
    int heard = 0;

private:
    const xcb_atom_t m_mark;
};

// The window manager's part, on an X connection of its own.
class CWindowManager {
public:
    CWindowManager() : m_connection(xcb_connect(CXvfbEnvironment::display.c_str(), nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_activeWindow = Atom(m_connection, "_NET_ACTIVE_WINDOW");
        m_wmState = Atom(m_connection, "WM_STATE");
        m_protocols = Atom(m_connection, "WM_PROTOCOLS");
        m_takeFocus = Atom(m_connection, "WM_TAKE_FOCUS");
        // Requests for the window manager are sent to the root window for these events.
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        Sync();
    }
    ~CWindowManager() { xcb_disconnect(m_connection); }
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // The requests for the activation of the window heard so far.
    int ActivationsAskedFor(xcb_window_t window) {
        m_askedOf = window;
        Poll();
        return m_asked;
    }
    // Gives the window the keyboard with the time of the event that made the window manager
    // want to (now when none is given).
    void GiveKeyboard(xcb_window_t window, xcb_timestamp_t time = XCB_CURRENT_TIME) {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, time);
        Sync();
    }
    // Asks the window to take the keyboard itself, as a window manager does with a window
    // whose hint says it takes none, with the time of the event that made it want to.
    void AskToTakeKeyboard(xcb_window_t window, xcb_timestamp_t time) {
        UiTest::AskToTakeFocus(m_connection, window, m_protocols, m_takeFocus, time);
        Sync();
    }
    // Hears of the changes of the window's properties from now on (HintsGivenBackAt).
    void Watch(xcb_window_t window) {
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &events);
        Sync();
    }
    // The time of the last change of the hints of a watched window heard so far.
    xcb_timestamp_t HintsGivenBackAt() {
        Poll();
        return m_hintsAt;
    }
    // From now on the window manager maps the program's windows (Map), as a window manager
    // does when it is ready, and carries out their changes of place and stacking.
    void Manage() {
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        Sync();
    }
    // Maps a window once the program has asked to (false when it has not).
    bool Map(xcb_window_t window) {
        Poll();
        const auto asked = std::find(m_toMap.begin(), m_toMap.end(), window);
        if (asked == m_toMap.end()) return false;
        m_toMap.erase(asked);
        xcb_map_window(m_connection, window);
        Sync();
        return true;
    }
    // What the window manager heard of the named windows so far, in the order the server
    // sent it: "hint panel" (its hints changed), "raise panel" (the program asked to put it
    // on top), "activate panel" (a request for its activation), each followed by a space.
    std::string Heard(const std::map<xcb_window_t, std::string>& names) {
        Poll();
        std::string heard;
        for (const auto& [what, window] : m_heard)
            if (const auto name = names.find(window); name != names.end()) heard += what + " " + name->second + " ";
        return heard;
    }
    // Puts the window on top of the others.
    void Raise(xcb_window_t window) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        Sync();
    }
    // Whether the X server stacks `upper` above `lower` (windows this window manager does
    // not frame), once it has carried out what the program asked of it so far.
    bool Above(xcb_window_t upper, xcb_window_t lower) {
        Poll();
        Sync();
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr), &std::free);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
        const xcb_window_t* up = std::find(children, end, upper);
        return up != end && std::find(children, up, lower) != up;
    }
    void Withdraw(xcb_window_t window) {
        const std::uint32_t withdrawn[2] = {0, XCB_NONE};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, withdrawn);
        Sync();
    }
    // Moves the pointer to a point of the screen, as the trader's hand does.
    void MovePointer(std::int16_t x, std::int16_t y) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, x, y, 0);
        Sync();
    }
    void PressKey(xcb_keysym_t symbol) {
        const xcb_keycode_t code = KeyCode(symbol);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    // Sends the window a key pressed and released, as another program does (XSendEvent).
    void SendKey(xcb_window_t window, xcb_keysym_t symbol) {
        for (const std::uint8_t type : {std::uint8_t{XCB_KEY_PRESS}, std::uint8_t{XCB_KEY_RELEASE}}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = KeyCode(symbol);
            key.root = m_root;
            key.event = window;
            key.same_screen = 1;
            xcb_send_event(m_connection, 0, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&key));
        }
        Sync();
    }
    // Asks for the window's activation as a task bar does (EWMH's _NET_ACTIVE_WINDOW, to
    // the root window, where every client that hears of its children's changes hears it).
    void ActivateFromTaskBar(xcb_window_t window) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = m_activeWindow;
        constexpr std::uint32_t kFromPager = 2;
        request.data.data32[0] = kFromPager;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&request));
        Sync();
    }
    // Names the window its active one (EWMH's _NET_ACTIVE_WINDOW, on the root window).
    void NameActive(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_activeWindow, XCB_ATOM_WINDOW, 32, 1, &window);
        Sync();
    }
    // The X server's time now.
    xcb_timestamp_t Now() {
        if (m_clock == XCB_WINDOW_NONE) {
            m_clock = xcb_generate_id(m_connection);
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_clock, m_root, -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        }
        m_now = XCB_CURRENT_TIME;
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        Poll();
        return m_now;
    }
    // Writes the mark on the program's window and waits until the program heard it.
    bool Settle(xcb_window_t window) {
        CMarkHeard heard(Atom(m_connection, "VX_TEST_MARK"));
        const std::uint32_t mark = 1;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, Atom(m_connection, "VX_TEST_MARK"), XCB_ATOM_CARDINAL,
                            32, 1, &mark);
        Sync();
        if (!Testing::PumpUntil([&] { return heard.heard > 0; })) return false;
        // What the program asked meanwhile has reached the server.
        xcb_connection_t* program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
        return true;
    }

private:
    xcb_keycode_t KeyCode(xcb_keysym_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_keyboard_mapping_reply(
                m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
                nullptr),
            &std::free);
        if (!mapping) return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(mapping.get()); ++i)
            if (symbols[i] == symbol) return static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
        return 0;
    }
    void Poll() {
        Sync();
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_poll_for_event(m_connection), &std::free}) {
            const std::uint8_t kind = event->response_type & 0x7F;
            if (kind == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (change->window == m_clock) m_now = change->time;
                if (change->atom == XCB_ATOM_WM_HINTS) m_hintsAt = change->time;
                if (change->atom == XCB_ATOM_WM_HINTS) m_heard.emplace_back("hint", change->window);
            }
            if (kind == XCB_MAP_REQUEST) m_toMap.push_back(reinterpret_cast<const xcb_map_request_event_t*>(event.get())->window);
            if (kind == XCB_CONFIGURE_REQUEST) Configure(*reinterpret_cast<const xcb_configure_request_event_t*>(event.get()));
            if (kind != XCB_CLIENT_MESSAGE) continue;
            const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (request->type == m_activeWindow) m_heard.emplace_back("activate", request->window);
            if (request->type == m_activeWindow && request->window == m_askedOf) ++m_asked;
        }
    }
    // Carries out a change the program asked for, noting a request to put the window on top
    // (xfwm4 takes it for a request to activate the window).
    void Configure(const xcb_configure_request_event_t& request) {
        if ((request.value_mask & XCB_CONFIG_WINDOW_STACK_MODE) && request.stack_mode == XCB_STACK_MODE_ABOVE)
            m_heard.emplace_back("raise", request.window);
        ConfigureAsAsked(m_connection, request);
    }
    void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_takeFocus = XCB_ATOM_NONE;
    xcb_window_t m_askedOf = XCB_WINDOW_NONE;
    int m_asked = 0;
    xcb_timestamp_t m_hintsAt = 0;
    xcb_window_t m_clock = XCB_WINDOW_NONE;  // a window of its own, whose changes tell the time
    xcb_timestamp_t m_now = XCB_CURRENT_TIME;
    std::vector<std::pair<std::string, xcb_window_t>> m_heard;
    std::vector<xcb_window_t> m_toMap;  // the windows the program asked to map, not mapped yet
};

xcb_window_t X(HWND top) { return static_cast<xcb_window_t>(Testing::NativeWindow(top)); }

struct Case {
    const char* name;
    bool typedBetween;  // the trader pressed a key after the close, before the withdrawal
    int asked;          // the requests for the dialog in all, the close's own one first
};

template <typename Param>
class OnTheDesktop : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    }
    void TearDown() override {
        for (CRecorderWindow* window : {&panel, &box, &dialog, &screen})
            if (window->IsWindow()) window->DestroyWindow();
        Testing::Pump();
    }
    // Shown and given the keyboard, the window has it: the X server's keyboard is in it,
    // and the program has heard so (its word that the window is active comes before).
    static bool ActivatedOnScreen(HWND window) {
        ShowWindow(window, SW_SHOW);
        SetActiveWindow(window);
        return Testing::PumpUntil([&] {
            return Testing::ShownByDesktop(window) && GetActiveWindow() == window && KeyboardIn(X(window)) &&
                   QGuiApplication::focusWindow() && QGuiApplication::focusWindow()->winId() == X(window);
        });
    }
    // Whether the X server's keyboard is in the window.
    static bool KeyboardIn(xcb_window_t window) {
        xcb_connection_t* program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr), &std::free);
        return focus && focus->focus == window;
    }

    // The screen, and a dialog of it on the screen with the keyboard.
    static void DialogOfTheScreenWithTheKeyboard(CRecorderWindow& screen, CRecorderWindow& dialog) {
        ASSERT_TRUE(screen.Create(0, CRect(0, 0, 600, 400), "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        ASSERT_TRUE(dialog.Create(screen, CRect(50, 50, 350, 250), "dialog", WS_POPUP | WS_CAPTION));
        ASSERT_TRUE(ActivatedOnScreen(dialog));
    }

    CRecorderWindow screen, dialog, box, panel;
};

using DesktopKeyboardBack = OnTheDesktop<Case>;

// The box closes with the keyboard, which the program gives back to the dialog beneath it;
// the window manager then gives it to the screen as it withdraws the box, and writes the
// box's WM_STATE twice.
TEST_P(DesktopKeyboardBack, TheDialogIsAskedForOnceMoreAfterTheWindowManagerWithdrewTheBox) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(DialogOfTheScreenWithTheKeyboard(screen, dialog));
    ASSERT_TRUE(box.Create(dialog, CRect(80, 80, 280, 180), "box", WS_POPUP | WS_CAPTION));
    ASSERT_TRUE(ActivatedOnScreen(box));
    CWindowManager manager;

    ShowWindow(box, SW_HIDE);
    SetActiveWindow(dialog);
    ASSERT_TRUE(Testing::PumpUntil([&] { return manager.ActivationsAskedFor(X(dialog)) == 1; }));
    manager.GiveKeyboard(X(screen));
    if (c.typedBetween) {
        manager.PressKey(XK_a);
        ASSERT_TRUE(Testing::PumpUntil([&] { return screen.Count(WM_KEYDOWN) > 0; })) << "the key did not come";
    }
    manager.Withdraw(X(box));
    manager.Withdraw(X(box));
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    EXPECT_EQ(manager.ActivationsAskedFor(X(dialog)), c.asked);
}

INSTANTIATE_TEST_SUITE_P(, DesktopKeyboardBack,
                         ::testing::Values(Case{"NothingBetween", false, 2}, Case{"TypedBetween", true, 1}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct GoneCase {
    const char* name;
    bool pointerMoved;  // the trader moved the pointer after the close, before the window manager moved the keyboard
};

using DesktopKeyboardBackAsAWindowGoes = OnTheDesktop<GoneCase>;

// A box over a notice shown without the keyboard closes with the keyboard, which the
// program gives back to the screen; the window manager then gives the keyboard to the
// notice, which now lies under the pointer (a window manager whose focus follows the
// pointer does so as the box goes, after the program's request or before it). With the
// pointer where it was, the key typed next goes to the screen, where the X server's
// keyboard goes back, and the window manager is asked for the screen once more; the
// pointer moved onto the notice is the trader's choice of it, and it keeps the keyboard.
TEST_P(DesktopKeyboardBackAsAWindowGoes, TheNoticeUnderThePointerTakesNoKeyFromTheScreen) {
    const GoneCase& c = GetParam();
    ASSERT_TRUE(screen.Create(0, CRect(0, 0, 600, 400), "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(ActivatedOnScreen(screen));
    ASSERT_TRUE(panel.Create(screen, CRect(50, 50, 350, 250), "notice", WS_POPUP | WS_CAPTION));
    ShowWindow(panel, SW_SHOWNA);
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(panel); }));
    ASSERT_TRUE(box.Create(screen, CRect(100, 100, 300, 200), "box", WS_POPUP | WS_CAPTION));
    ASSERT_TRUE(ActivatedOnScreen(box));
    CWindowManager manager;
    manager.MovePointer(200, 150);  // on the box's button, over the notice

    HideActivating(box, screen);
    ASSERT_TRUE(Testing::PumpUntil([&] { return KeyboardIn(X(screen)) && GetActiveWindow() == static_cast<HWND>(screen); }));
    if (c.pointerMoved) manager.MovePointer(210, 160);
    const int asked = manager.ActivationsAskedFor(X(screen));
    manager.GiveKeyboard(X(panel));
    manager.PressKey(XK_a);
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    ASSERT_TRUE(Testing::PumpUntil([&] { return screen.Count(WM_KEYDOWN) + panel.Count(WM_KEYDOWN) > 0; })) << "the key did not come";
    const HWND keyed = c.pointerMoved ? panel : screen;
    EXPECT_EQ(c.pointerMoved ? panel.Count(WM_KEYDOWN) : screen.Count(WM_KEYDOWN), 1) << "the key went elsewhere";
    EXPECT_EQ(GetActiveWindow(), keyed);
    EXPECT_TRUE(Testing::PumpUntil([&] { return KeyboardIn(X(keyed)); })) << "the X server's keyboard is not in " << GetWindowText(keyed);
    EXPECT_EQ(manager.ActivationsAskedFor(X(screen)) > asked, !c.pointerMoved);
}

INSTANTIATE_TEST_SUITE_P(, DesktopKeyboardBackAsAWindowGoes,
                         ::testing::Values(GoneCase{"PointerStill", false}, GoneCase{"PointerMoved", true}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });


struct ShownCase {
    const char* name;
    xcb_timestamp_t after;  // how long after the panel's hint came back the window manager asks it to take the keyboard
    bool typedBetween;      // the trader pressed a key before the window manager moved the keyboard
    int askedOnceMore;      // the requests for the dialog after the keyboard came to the panel
};

using DesktopKeyboardAfterHint = OnTheDesktop<ShownCase>;

// The dialog has the keyboard as a panel of the screen is shown without it; once the panel
// takes the keyboard again the window manager gives it the keyboard and asks it to take
// it. As the answer to the hint given back (with the time of the hint's change), the
// program asks for the dialog once more; as a click on the panel's title bar (a later
// time), which the program does not see, or after the trader typed, the panel keeps it.
TEST_P(DesktopKeyboardAfterHint, TheDialogIsAskedForOnceMoreWhenTheWindowManagerGaveThePanelTheKeyboardOnItsOwn) {
    const ShownCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(DialogOfTheScreenWithTheKeyboard(screen, dialog));
    ASSERT_TRUE(panel.Create(screen, CRect(380, 50, 580, 350), "panel", WS_POPUP | WS_CAPTION));
    CWindowManager manager;
    ShowWindow(panel, SW_SHOWNOACTIVATE);
    manager.Watch(X(panel));  // mapped without the keyboard; its hint comes back once shown
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(panel); }));
    ASSERT_EQ(GetActiveWindow(), static_cast<HWND>(dialog));
    ASSERT_TRUE(manager.Settle(X(panel))) << "the program did not hear the desktop";
    const xcb_timestamp_t hintBack = manager.HintsGivenBackAt();
    ASSERT_NE(hintBack, xcb_timestamp_t{0}) << "the panel's hint did not change";
    if (c.typedBetween) {
        manager.PressKey(XK_a);
        ASSERT_TRUE(Testing::PumpUntil([&] { return dialog.Count(WM_KEYDOWN) > 0; })) << "the key did not come";
    }
    // A window manager's request never bears a time the X server has not reached: the
    // toolkit keeps the latest time it heard, and a focus it sets with a time to come is
    // refused, which would fail the tests after this one.
    ASSERT_TRUE(Testing::PumpUntil([&] { return static_cast<std::int32_t>(manager.Now() - (hintBack + c.after)) >= 0; }))
        << "the X server's time did not reach the click's";
    const int asked = manager.ActivationsAskedFor(X(dialog));
    // With the time of what it answers: the hint's change, or a click (now).
    manager.GiveKeyboard(X(panel), c.after == 0 ? hintBack : XCB_CURRENT_TIME);
    manager.AskToTakeKeyboard(X(panel), hintBack + c.after);
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    EXPECT_EQ(manager.ActivationsAskedFor(X(dialog)) - asked, c.askedOnceMore);
}

INSTANTIATE_TEST_SUITE_P(, DesktopKeyboardAfterHint,
                         ::testing::Values(ShownCase{"AnswerToTheHint", 0, false, 1},
                                           ShownCase{"AnswerToTheHintAfterTyping", 0, true, 0},
                                           ShownCase{"TitleBarClick", 1000, false, 0}),
                         [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

struct NamedCase {
    const char* name;
    bool dialogNamed;  // the window manager names the dialog with the keyboard active, else the panel
    int told;          // the requests for the dialog in answer to the window manager's request to the panel
};

using DesktopKeyboardNamed = OnTheDesktop<NamedCase>;

// The dialog has the keyboard as a panel of the screen is shown without it; the window
// manager's request that the panel take the keyboard, of a time before its hint came back,
// reaches the program late. Where the window manager names the panel active, it is told,
// as the trader's request, that the dialog has the keyboard; where it names the dialog
// active already it is told nothing: the request could reach it after the trader clicked
// another window's title bar, and take the keyboard back from there (openbox after an
// unlock).
TEST_P(DesktopKeyboardNamed, TheWindowManagerIsToldWhereTheKeyboardIsOnlyWhenItNamesAnotherWindowActive) {
    const NamedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(DialogOfTheScreenWithTheKeyboard(screen, dialog));
    ASSERT_TRUE(panel.Create(screen, CRect(380, 50, 580, 350), "panel", WS_POPUP | WS_CAPTION));
    CWindowManager manager;
    ShowWindow(panel, SW_SHOWNOACTIVATE);
    manager.Watch(X(panel));  // mapped without the keyboard; its hint comes back once shown
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(panel); }));
    ASSERT_TRUE(manager.Settle(X(panel))) << "the program did not hear the desktop";
    const xcb_timestamp_t hintBack = manager.HintsGivenBackAt();
    ASSERT_NE(hintBack, xcb_timestamp_t{0}) << "the panel's hint did not change";
    manager.NameActive(X(c.dialogNamed ? dialog : panel));
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    const int asked = manager.ActivationsAskedFor(X(dialog));
    manager.AskToTakeKeyboard(X(panel), hintBack - 1);
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    EXPECT_EQ(manager.ActivationsAskedFor(X(dialog)) - asked, c.told);
    EXPECT_TRUE(KeyboardIn(X(dialog))) << "the keyboard left the dialog";
}

INSTANTIATE_TEST_SUITE_P(, DesktopKeyboardNamed,
                         ::testing::Values(NamedCase{"ThePanelNamedActive", false, 1}, NamedCase{"TheDialogNamedActive", true, 0}),
                         [](const ::testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

struct RaisedCase {
    const char* name;
    bool typedBetween;  // the trader pressed a key before the window manager moved the keyboard
    bool fromTaskBar;   // a task bar asked for the panel's activation before the window manager moved the keyboard
    bool givenBack;     // the screen gets the keyboard back, asked for once more
};

using DesktopKeyboardAfterRaise = OnTheDesktop<RaisedCase>;

// A panel of the screen is shown without the keyboard while the screen is not (the notices
// of the log-in), then the screen is shown and activated: the program raises the panel to
// keep it above the screen, and asks for the screen's activation after that. A loaded
// xfwm4 carries the raise out only after the program's request, which it takes for a
// request to activate the panel: it gives the panel the keyboard with a time later than
// the program's request, which the X server then refuses for the screen. The program
// gives the screen the keyboard back with the window manager's time and asks for it once
// more; after the trader typed, the panel keeps it, and so it does where a task bar asked
// for its activation (openbox gives the keyboard in answer to that).
TEST_P(DesktopKeyboardAfterRaise, TheScreenGetsTheKeyboardBackWhenTheWindowManagerGaveItToAPanelItRaised) {
    const RaisedCase& c = GetParam();
    ASSERT_TRUE(screen.Create(0, CRect(0, 0, 600, 400), "screen", WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(panel.Create(screen, CRect(380, 50, 580, 350), "panel", WS_POPUP | WS_CAPTION));
    CWindowManager manager;
    manager.Manage();
    ShowWindow(panel, SW_SHOWNA);
    ASSERT_TRUE(Testing::PumpUntil([&] { return manager.Map(X(panel)); })) << "the program did not ask to map the panel";
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(panel); }));
    ShowWindow(screen, SW_SHOW);
    SetActiveWindow(screen);
    ASSERT_TRUE(Testing::PumpUntil([&] { return manager.Map(X(screen)); })) << "the program did not ask to map the screen";
    manager.GiveKeyboard(X(screen));
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(screen); }));
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    const std::map<xcb_window_t, std::string> names = {{X(screen), "screen"}, {X(panel), "panel"}};
    ASSERT_NE(manager.Heard(names).find("raise panel"), std::string::npos) << "the panel was not raised: " << manager.Heard(names);
    if (c.typedBetween) {
        manager.PressKey(XK_a);
        ASSERT_TRUE(Testing::PumpUntil([&] { return screen.Count(WM_KEYDOWN) > 0; })) << "the key did not come";
    }
    const int asked = manager.ActivationsAskedFor(X(screen));
    const xcb_timestamp_t raisedAt = manager.Now();
    if (c.fromTaskBar) manager.ActivateFromTaskBar(X(panel));
    manager.GiveKeyboard(X(panel), raisedAt);
    manager.AskToTakeKeyboard(X(panel), raisedAt);
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    EXPECT_EQ(manager.ActivationsAskedFor(X(screen)) - asked, c.givenBack ? 1 : 0);
    EXPECT_EQ(KeyboardIn(X(screen)), c.givenBack) << "the keyboard is in the wrong window";
}

INSTANTIATE_TEST_SUITE_P(, DesktopKeyboardAfterRaise,
                         ::testing::Values(RaisedCase{"AnswerToTheRaise", false, false, true},
                                           RaisedCase{"AnswerToTheRaiseAfterTyping", true, false, false},
                                           RaisedCase{"ActivatedFromATaskBar", false, true, false}),
                         [](const ::testing::TestParamInfo<RaisedCase>& info) { return std::string(info.param.name); });

using DesktopWindowsGivenBack = OnTheDesktop<bool>;

// The screen, a panel of it and the dialog that had the keyboard, put away (the lock) and
// given back each without the keyboard, the panel first: the window manager maps the
// panel and the dialog, and the screen only a moment later. The program asks for the
// dialog's activation only once the screen is mapped too, after every window took the
// keyboard again and the screen raised the panel it owns above it, and asks nothing of the
// other windows after it: xfwm4 takes the raise of a window for a request to activate it,
// and gave the panel the keyboard while the trader typed into the dialog.
TEST_F(DesktopWindowsGivenBack, TheWindowThatHadTheKeyboardIsActivatedOnceAllAreMapped) {
    ASSERT_NO_FATAL_FAILURE(DialogOfTheScreenWithTheKeyboard(screen, dialog));
    ASSERT_TRUE(panel.Create(screen, CRect(380, 50, 580, 350), "panel", WS_POPUP | WS_CAPTION));
    ShowWindow(panel, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(panel); }));
    for (HWND away : {panel.m_hWnd, screen.m_hWnd, dialog.m_hWnd}) ShowWindow(away, SW_HIDE);
    Testing::Pump();
    CWindowManager manager;
    for (HWND away : {panel.m_hWnd, screen.m_hWnd, dialog.m_hWnd}) manager.Watch(X(away));
    manager.Manage();
    const std::map<xcb_window_t, std::string> names = {{X(screen), "screen"}, {X(panel), "panel"}, {X(dialog), "dialog"}};

    ShowWindow(panel, SW_SHOWNA);
    ShowWindow(screen, SW_SHOWNA);
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    SetActiveWindowOnceShown(dialog);
    for (HWND first : {panel.m_hWnd, dialog.m_hWnd})
        ASSERT_TRUE(Testing::PumpUntil([&] { return manager.Map(X(first)); })) << "the program did not ask to map a window";
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(panel) && Testing::ShownByDesktop(dialog); }));
    ASSERT_TRUE(manager.Settle(X(dialog))) << "the program did not hear the desktop";
    EXPECT_EQ(manager.Heard(names).find("activate"), std::string::npos)
        << "asked for before the screen was mapped: " << manager.Heard(names);
    ASSERT_TRUE(manager.Map(X(screen))) << "the program did not ask to map the screen";
    ASSERT_TRUE(Testing::PumpUntil([&] { return GetActiveWindow() == dialog.m_hWnd && KeyboardIn(X(dialog)); }))
        << "the dialog did not get the keyboard back";
    ASSERT_TRUE(manager.Settle(X(dialog))) << "the program did not hear the desktop";
    const std::string heard = manager.Heard(names);
    const std::size_t activation = heard.find("activate dialog");
    ASSERT_NE(activation, std::string::npos) << heard;
    EXPECT_NE(heard.rfind("raise panel", activation), std::string::npos) << "the panel was not raised before: " << heard;
    for (const char* after : {"screen", "panel", "hint dialog"})
        EXPECT_EQ(heard.find(after, activation), std::string::npos) << after << " after the activation: " << heard;
}

using DesktopNoticesStacked = OnTheDesktop<bool>;

// Two notices of the screen shown one after the other without the keyboard, each brought
// forward over the ones before it, on a loaded desktop whose window manager maps the newer
// first: the older one, on the screen only after it, stays beneath it (it came over the
// newer one, whose button the trader then could not click). Brought forward again (a new
// message in it), the older one comes over the newer.
TEST_F(DesktopNoticesStacked, ANoticeTheWindowManagerMapsAfterANewerOneStaysBeneathIt) {
    ASSERT_TRUE(screen.Create(0, CRect(0, 0, 600, 400), "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(ActivatedOnScreen(screen));
    CRecorderWindow& older = box;
    CRecorderWindow& newer = panel;
    ASSERT_TRUE(older.Create(screen, CRect(100, 100, 400, 300), "older", WS_POPUP | WS_CAPTION));
    ASSERT_TRUE(newer.Create(screen, CRect(150, 150, 450, 350), "newer", WS_POPUP | WS_CAPTION));
    CWindowManager manager;
    manager.Manage();
    for (HWND notice : {older.m_hWnd, newer.m_hWnd}) {
        ShowWindow(notice, SW_SHOWNA);
        BringForwardWithoutKeyboard(notice);
    }
    // The window manager maps the newer one on top of the others and shows it first.
    ASSERT_TRUE(Testing::PumpUntil([&] { return manager.Map(X(newer)); })) << "the program did not ask to map the newer notice";
    manager.Raise(X(newer));
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(newer); }));
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    ASSERT_TRUE(manager.Map(X(older))) << "the program did not ask to map the older notice";
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(older) && Testing::ShownByDesktop(newer); }));
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    EXPECT_TRUE(manager.Above(X(newer), X(older))) << "the older notice came over the newer one";

    BringForwardWithoutKeyboard(older);
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    EXPECT_TRUE(manager.Above(X(older), X(newer))) << "the older notice, brought forward, stayed beneath the newer one";
}

struct SentCase {
    const char* name;
    bool toTheBox;  // the key is sent to the box that has just taken the keyboard, else to the screen it left
};

using DesktopSentKeys = OnTheDesktop<SentCase>;

// Another program sends a key to a window of the program just as the keyboard went from the
// screen to a box over it: the program reads the key with the move of the keyboard, before
// it has handled that move. A key sent to the box that has the keyboard reaches the box; one
// sent to the screen that no longer has it reaches no window, the box least of all (a
// Return sent to the hidden trading screen is no password tried in the lock box).
TEST_P(DesktopSentKeys, ASentKeyReachesTheWindowItWasSentToOnlyWhenTheKeyboardIsInIt) {
    const SentCase& c = GetParam();
    ASSERT_TRUE(screen.Create(0, CRect(0, 0, 600, 400), "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(box.Create(screen, CRect(100, 100, 400, 300), "box", WS_POPUP | WS_CAPTION));
    ShowWindow(box, SW_SHOWNA);
    ASSERT_TRUE(Testing::PumpUntil([&] { return Testing::ShownByDesktop(screen) && Testing::ShownByDesktop(box); }));
    CWindowManager manager;
    manager.GiveKeyboard(X(screen));
    ASSERT_TRUE(Testing::PumpUntil(
        [&] { return QGuiApplication::focusWindow() && QGuiApplication::focusWindow()->winId() == X(screen); }))
        << "the program did not hear that the screen has the keyboard";

    manager.GiveKeyboard(X(box));
    manager.SendKey(X(c.toTheBox ? box : screen), XK_Return);
    ASSERT_TRUE(manager.Settle(X(screen))) << "the program did not hear the desktop";
    EXPECT_EQ(box.Count(WM_KEYDOWN), c.toTheBox ? 1 : 0) << "the key sent to the " << (c.toTheBox ? "box" : "screen");
    EXPECT_EQ(screen.Count(WM_KEYDOWN), 0) << "the key sent to the " << (c.toTheBox ? "box" : "screen");
}

INSTANTIATE_TEST_SUITE_P(, DesktopSentKeys, ::testing::Values(SentCase{"ToTheBoxWithTheKeyboard", true}, SentCase{"ToTheScreenItLeft", false}),
                         [](const ::testing::TestParamInfo<SentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace UiTest
