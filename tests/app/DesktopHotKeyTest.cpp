// Hot keys registered with an X11 desktop: the program runs on an X server of its own
// (Xvfb, started for this test program), and a second X client stands for the other
// programs of the desktop: it cannot take a key the terminal registered, and presses
// keys (XTEST) while its own window has the keyboard. The popped-out pane frame's hot
// key brings the frame back from there, is given up while the terminal is locked, and
// a key the desktop refuses still works within the program. The tests are skipped only
// when no X server can be started.
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

#include "SplitLayoutFixture.h"
#include "XvfbEnvironment.h"

namespace AppTest {
namespace {

using VxTest::CXvfbEnvironment;

const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new CXvfbEnvironment);

// Another program of the desktop: its own X connection and window.
class CDesktopClient {
public:
    CDesktopClient() : m_connection(xcb_connect(CXvfbEnvironment::display.c_str(), nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~CDesktopClient() { xcb_disconnect(m_connection); }
    CDesktopClient(const CDesktopClient&) = delete;
    CDesktopClient& operator=(const CDesktopClient&) = delete;

    // The key code of a key symbol in the server's keyboard mapping (0 when none).
    xcb_keycode_t KeyCode(xcb_keysym_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_keyboard_mapping_reply(
                m_connection,
                xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr),
            &std::free);
        if (!mapping) return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(mapping.get()); ++i) {
            if (symbols[i] == symbol) return static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
        }
        return 0;
    }
    // Tries to take Ctrl + the key on the desktop (and gives it back); false when another
    // client holds it.
    bool CanGrabCtrl(xcb_keysym_t symbol) {
        const xcb_keycode_t code = KeyCode(symbol);
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 0, m_root, XCB_MOD_MASK_CONTROL, code, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return false;
        }
        xcb_ungrab_key(m_connection, code, m_root, XCB_MOD_MASK_CONTROL);
        xcb_flush(m_connection);
        return true;
    }
    // Holds Ctrl + the key on the desktop for as long as it is connected.
    void GrabCtrl(xcb_keysym_t symbol) {
        xcb_grab_key(m_connection, 0, m_root, XCB_MOD_MASK_CONTROL, KeyCode(symbol), XCB_GRAB_MODE_ASYNC,
                     XCB_GRAB_MODE_ASYNC);
        Sync();
    }
    // Its own window takes the keyboard; true when it has it.
    bool TakeKeyboard() {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr), &std::free);
        return focus && focus->focus == m_window;
    }
    // Ctrl + the key pressed and released on the keyboard.
    void PressCtrl(xcb_keysym_t symbol) {
        const xcb_keycode_t control = KeyCode(XK_Control_L);
        const xcb_keycode_t key = KeyCode(symbol);
        for (auto [type, code] : {std::pair<std::uint8_t, xcb_keycode_t>{XCB_KEY_PRESS, control}, {XCB_KEY_PRESS, key},
                                  {XCB_KEY_RELEASE, key}, {XCB_KEY_RELEASE, control}})
            xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }

private:
    // Waits until the server has handled every request so far.
    void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

// Counts the hot keys it receives.
class CHotKeyWindow : public CWindowImpl<CHotKeyWindow> {
public:
    DECLARE_WND_CLASS("VxTestHotKeyWindow")
    BEGIN_MSG_MAP(CHotKeyWindow)
        MESSAGE_HANDLER(WM_HOTKEY, OnHotKey)
    END_MSG_MAP()
    LRESULT OnHotKey(UINT, WPARAM, LPARAM, BOOL&) {
        ++fired;
        return 0;
    }
    int fired = 0;
};

class DesktopHotKey : public SplitLayout {
protected:
    void SetUp() override {
        if (CXvfbEnvironment::display.empty()) GTEST_SKIP() << CXvfbEnvironment::why;
        SplitLayout::SetUp();
    }
};

TEST_F(DesktopHotKey, ThePopOutKeyIsTheDesktopsWhileTheTerminalIsNotLocked) {
    Show({"报价表", "标准下单板"});
    VxDataType::CVxStructPaneConfig panel = config.m_PaneConfig.At("标准下单板");
    panel.FastKey = VxDataType::CMultiKey(VK_F8, true, false, false);
    config.m_PaneConfig.Set(panel);
    Apply(Split(1, 300, Leaf({"报价表"}), Leaf({"标准下单板"})));
    CVxSplitLayoutPopupFrame* frame = layout->GetPopupFrame();
    CDesktopClient other;
    ASSERT_TRUE(other.CanGrabCtrl(XK_F8));
    layout->PopOutView(views[OrderPanel], -1, -1);
    ASSERT_TRUE(Testing::PumpUntil([&] { return frame->GetHostedView() != 0; }));

    // Registered with the desktop: no other program can take the key.
    EXPECT_TRUE(IsHotKeyOnDesktop(*frame, HOTKEY_POPUP_FRAME));
    EXPECT_FALSE(other.CanGrabCtrl(XK_F8));
    // Pressed while another program has the keyboard, it brings the frame back.
    frame->ShowWindow(SW_HIDE);
    Testing::Pump();
    ASSERT_TRUE(other.TakeKeyboard());
    other.PressCtrl(XK_F8);
    EXPECT_TRUE(Testing::PumpUntil([&] { return frame->IsWindowVisible() != FALSE; }));

    // Locked, the terminal gives the key back to the desktop; unlocked, it takes it again.
    frame->SetLocked(true);
    Testing::Pump();
    EXPECT_TRUE(other.CanGrabCtrl(XK_F8));
    frame->SetLocked(false);
    Testing::Pump();
    EXPECT_TRUE(IsHotKeyOnDesktop(*frame, HOTKEY_POPUP_FRAME));
    EXPECT_FALSE(other.CanGrabCtrl(XK_F8));

    // Docked back, the key is the desktop's again.
    frame->SendMessage(WM_CLOSE);
    Testing::Pump();
    EXPECT_TRUE(other.CanGrabCtrl(XK_F8));
}

TEST_F(DesktopHotKey, AKeyTheDesktopRefusesWorksWithinTheProgram) {
    CDesktopClient other;
    other.GrabCtrl(XK_F7);  // another program holds Ctrl + F7
    // A key the desktop refuses, and one it has no symbol for.
    struct Case {
        UINT vk;
        UINT modifiers;
    };
    for (const Case& c : {Case{VK_F7, MOD_CONTROL}, Case{VK_APPS, 0}}) {
        SCOPED_TRACE(c.vk);
        CHotKeyWindow window;
        window.Create(0, CRect(0, 0, 100, 100), std::string(), WS_POPUP | WS_VISIBLE);
        ASSERT_TRUE(RegisterHotKey(window, 3, c.modifiers, c.vk));
        EXPECT_FALSE(IsHotKeyOnDesktop(window, 3));
        Testing::PressKey(window, c.vk, c.modifiers);
        EXPECT_TRUE(Testing::PumpUntil([&] { return window.fired == 1; }));
        UnregisterHotKey(window, 3);
        window.DestroyWindow();
    }
}

}  // namespace
}  // namespace AppTest
