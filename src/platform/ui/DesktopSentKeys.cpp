// Keys another program sends to a window of the program (XSendEvent). The toolkit hands
// every key to the window that has the keyboard, whichever window it was sent to: a Return
// sent to the hidden trading screen would reach the lock box over it, as a password tried.
// A sent key reaches the window it was sent to, when that window has the keyboard, and no
// other; the keys the trader types come from the X server itself and are not touched.
// Which window has the keyboard is read from the focus events the X server sent before the
// key, in their order, not from the toolkit's focus window: the toolkit names that one only
// once it has handled the events read with the key, and hands the key to the window the
// last focus event named. A Return sent to the trading screen just as the lock box took
// the keyboard found the trading screen still named and reached the lock box.
#include <xcb/xcb.h>

#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {

namespace {

// The top-level window of the program that holds the X window (itself or a native window
// inside it); null when it is none of the program's.
QWindow* TopLevelHolding(xcb_window_t x) {
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && static_cast<xcb_window_t>(window->winId()) == x) {
            while (window->parent()) window = window->parent();
            return window;
        }
    return nullptr;
}

class CSentKeysFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        constexpr std::uint8_t kSent = 0x80;  // the mark of an event another client sent
        const std::uint8_t kind = event->response_type & ~kSent;
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
            Follow(*reinterpret_cast<const xcb_focus_in_event_t*>(event), kind == XCB_FOCUS_IN);
            return false;
        }
        if (!(event->response_type & kSent) || (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)) return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        const QWindow* to = TopLevelHolding(key->event);
        return !to || to != TopLevelHolding(m_keyboard);  // dropped unless sent to the window with the keyboard
    }

private:
    // The keyboard comes into a window of the program (or a window inside it), or goes from
    // it: the X server tells where it left before where it came. A focus event only because
    // the pointer is over the window says nothing of the keyboard, and one that moves it into
    // a window inside the same one keeps it there.
    void Follow(const xcb_focus_in_event_t& focus, bool in) {
        if (focus.detail == XCB_NOTIFY_DETAIL_POINTER) return;
        if (in) m_keyboard = focus.event;
        else if (focus.detail != XCB_NOTIFY_DETAIL_INFERIOR) m_keyboard = XCB_WINDOW_NONE;
    }

    xcb_window_t m_keyboard = XCB_WINDOW_NONE;  // the X window the last focus event put the keyboard in
};

}  // namespace

void KeepSentKeysToTheirWindow() {
    static bool installed = false;
    if (installed || !X11Connection()) return;
    installed = true;
    qGuiApp->installNativeEventFilter(new CSentKeysFilter);  // lives as long as the application
}

}  // namespace UiPrivate
}  // namespace Platform
