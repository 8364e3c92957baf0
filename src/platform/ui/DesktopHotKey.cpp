// Hot keys registered with the desktop. Under X11 a hot key is a passive key grab on
// every root window, made through the xcb connection Qt already holds, so the X server
// hands the key to the program wherever the keyboard is; the grabbed presses come back
// through a native event filter and fire the hot key as an in-program one does. Grabs
// are made for the key with and without Caps Lock and Num Lock. Where the desktop
// offers no such grab (Wayland, off-screen) or refuses it (another program holds the
// key), the in-program key of EventBridge.cpp is all there is. The layer's other uses of
// X11 reach Qt's connection through X11Connection, here.
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/UiPrivate.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/Window.h"

namespace Platform {
namespace UiPrivate {

namespace {

constexpr std::uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kHotKeyMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// One grabbed combination: the key codes of its key, the modifier mask, and what it
// stands for in the program's numbering.
struct Grab {
    std::vector<xcb_keycode_t> codes;
    std::uint16_t mask;
};

std::map<std::pair<unsigned, UINT>, Grab>& Grabs() {  // (modifiers, vk)
    static auto* grabs = new std::map<std::pair<unsigned, UINT>, Grab>;  // lives as long as the process
    return *grabs;
}

std::vector<xcb_window_t> Roots(xcb_connection_t* connection) {
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}

// The key symbol of a key in the program's numbering; 0 for keys without one here.
xcb_keysym_t KeySymOf(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24) return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return XK_KP_0 + (vk - VK_NUMPAD0);
    static const std::map<UINT, xcb_keysym_t> others = {
        {VK_SPACE, XK_space},       {VK_RETURN, XK_Return},         {VK_TAB, XK_Tab},
        {VK_ESCAPE, XK_Escape},     {VK_BACK, XK_BackSpace},        {VK_INSERT, XK_Insert},
        {VK_DELETE, XK_Delete},     {VK_HOME, XK_Home},             {VK_END, XK_End},
        {VK_PRIOR, XK_Prior},       {VK_NEXT, XK_Next},             {VK_LEFT, XK_Left},
        {VK_UP, XK_Up},             {VK_RIGHT, XK_Right},           {VK_DOWN, XK_Down},
        {VK_PAUSE, XK_Pause},       {VK_MULTIPLY, XK_KP_Multiply},  {VK_ADD, XK_KP_Add},
        {VK_SUBTRACT, XK_KP_Subtract}, {VK_DECIMAL, XK_KP_Decimal}, {VK_DIVIDE, XK_KP_Divide},
        {VK_OEM_1, XK_semicolon},   {VK_OEM_PLUS, XK_equal},        {VK_OEM_COMMA, XK_comma},
        {VK_OEM_MINUS, XK_minus},   {VK_OEM_PERIOD, XK_period},     {VK_OEM_2, XK_slash},
        {VK_OEM_3, XK_grave},       {VK_OEM_4, XK_bracketleft},     {VK_OEM_5, XK_backslash},
        {VK_OEM_6, XK_bracketright}, {VK_OEM_7, XK_apostrophe},
    };
    auto it = others.find(vk);
    return it == others.end() ? 0 : it->second;
}

// The key codes whose keyboard mapping holds the symbol.
std::vector<xcb_keycode_t> KeyCodesOf(xcb_connection_t* connection, xcb_keysym_t symbol) {
    std::vector<xcb_keycode_t> codes;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(first), static_cast<std::uint8_t>(count)),
            nullptr),
        &std::free);
    if (!mapping || mapping->keysyms_per_keycode == 0) return codes;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int i = 0; i < total; ++i) {
        if (symbols[i] != symbol) continue;
        const auto code = static_cast<xcb_keycode_t>(first + i / perCode);
        if (codes.empty() || codes.back() != code) codes.push_back(code);
    }
    return codes;
}

std::uint16_t MaskOf(unsigned modifiers) {
    return static_cast<std::uint16_t>(((modifiers & MOD_SHIFT) ? XCB_MOD_MASK_SHIFT : 0) |
                                      ((modifiers & MOD_CONTROL) ? XCB_MOD_MASK_CONTROL : 0) |
                                      ((modifiers & MOD_ALT) ? XCB_MOD_MASK_1 : 0));
}

void Ungrab(xcb_connection_t* connection, const Grab& grab) {
    for (xcb_window_t root : Roots(connection)) {
        for (xcb_keycode_t code : grab.codes) {
            for (std::uint16_t lock : kLockMasks)
                xcb_ungrab_key(connection, code, root, static_cast<std::uint16_t>(grab.mask | lock));
        }
    }
    xcb_flush(connection);
}

// Takes the presses of grabbed keys (reported to a root window) and fires their hot key.
class CDesktopKeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7F;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (key->event != key->root) return false;  // a key of one of the program's windows
        const std::uint16_t mask = key->state & kHotKeyMask;
        for (const auto& [combination, grab] : Grabs()) {
            if (grab.mask != mask) continue;
            for (xcb_keycode_t code : grab.codes) {
                if (code != key->detail) continue;
                if (kind == XCB_KEY_PRESS) HandleHotKey(combination.second, combination.first);
                return true;
            }
        }
        return false;
    }
};

void InstallHotKeyFilterOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    qGuiApp->installNativeEventFilter(new CDesktopKeyFilter);  // lives as long as the application
}

}  // namespace

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
}

bool GrabDesktopHotKey(unsigned modifiers, UINT vk) {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    const xcb_keysym_t symbol = KeySymOf(vk);
    Grab grab{symbol ? KeyCodesOf(connection, symbol) : std::vector<xcb_keycode_t>(), MaskOf(modifiers)};
    if (grab.codes.empty()) return false;
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_window_t root : Roots(connection)) {
        for (xcb_keycode_t code : grab.codes) {
            for (std::uint16_t lock : kLockMasks) {
                cookies.push_back(xcb_grab_key_checked(connection, 0, root, static_cast<std::uint16_t>(grab.mask | lock),
                                                       code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    bool granted = true;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            granted = false;  // another program holds the key
            std::free(error);
        }
    }
    if (!granted) {
        Ungrab(connection, grab);
        return false;
    }
    InstallHotKeyFilterOnce();
    Grabs()[{modifiers, vk}] = grab;
    return true;
}

void UngrabDesktopHotKey(unsigned modifiers, UINT vk) {
    auto it = Grabs().find({modifiers, vk});
    if (it == Grabs().end()) return;
    if (xcb_connection_t* connection = X11Connection()) Ungrab(connection, it->second);
    Grabs().erase(it);
}

}  // namespace UiPrivate
}  // namespace Platform
