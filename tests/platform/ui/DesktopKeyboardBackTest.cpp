// The keyboard given back as a window that had it closes, on an X desktop: the program runs
// on an X server of its own (Xvfb, started for this test program, no window manager), and a
// second X client plays the window manager: it hears the program's requests for the
// activation of a window, and withdraws the closed window (WM_STATE) after giving the
// keyboard to another window of the program, as xfwm4 at times does after the program's
// request. The program asks for the window it gave the keyboard back to once more then,
// unless the trader typed in between. Skipped only when no X server can be started.
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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
        Sync();
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_poll_for_event(m_connection), &std::free}) {
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
            const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (request->type == m_activeWindow && request->window == window) ++m_asked;
        }
        return m_asked;
    }
    void GiveKeyboard(xcb_window_t window) {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        Sync();
    }
    void Withdraw(xcb_window_t window) {
        const std::uint32_t withdrawn[2] = {0, XCB_NONE};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, withdrawn);
        Sync();
    }
    void PressKey(xcb_keysym_t symbol) {
        const xcb_keycode_t code = KeyCode(symbol);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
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
    void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    int m_asked = 0;
};

xcb_window_t X(HWND top) { return static_cast<xcb_window_t>(Testing::NativeWindow(top)); }

struct Case {
    const char* name;
    bool typedBetween;  // the trader pressed a key after the close, before the withdrawal
    int asked;          // the requests for the dialog in all, the close's own one first
};

class DesktopKeyboardBack : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
    }
    void TearDown() override {
        for (CRecorderWindow* window : {&box, &dialog, &screen})
            if (window->IsWindow()) window->DestroyWindow();
        Testing::Pump();
    }
    // Shown and given the keyboard, the window has it.
    static bool ActivatedOnScreen(HWND window) {
        ShowWindow(window, SW_SHOW);
        SetActiveWindow(window);
        return Testing::PumpUntil([&] { return Testing::ShownByDesktop(window) && GetActiveWindow() == window; });
    }

    CRecorderWindow screen, dialog, box;
};

// The box closes with the keyboard, which the program gives back to the dialog beneath it;
// the window manager then gives it to the screen as it withdraws the box, and writes the
// box's WM_STATE twice.
TEST_P(DesktopKeyboardBack, TheDialogIsAskedForOnceMoreAfterTheWindowManagerWithdrewTheBox) {
    const Case& c = GetParam();
    ASSERT_TRUE(screen.Create(0, CRect(0, 0, 600, 400), "screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(dialog.Create(screen, CRect(50, 50, 350, 250), "dialog", WS_POPUP | WS_CAPTION));
    ASSERT_TRUE(box.Create(dialog, CRect(80, 80, 280, 180), "box", WS_POPUP | WS_CAPTION));
    ASSERT_TRUE(ActivatedOnScreen(dialog));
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

}  // namespace
}  // namespace UiTest
