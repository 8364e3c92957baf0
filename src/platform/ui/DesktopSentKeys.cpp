// Keys another program sends to a window of the program (XSendEvent). The toolkit hands
// every key to the window that has the keyboard, whichever window it was sent to: a Return
// sent to the hidden trading screen would reach the lock box over it, as a password tried.
// A sent key reaches the window it was sent to, when that window has the keyboard, and no
// other; the keys the trader types come from the X server itself and are not touched.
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
        if (!(event->response_type & kSent) || (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)) return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        QWindow* focus = QGuiApplication::focusWindow();
        while (focus && focus->parent()) focus = focus->parent();
        const QWindow* to = TopLevelHolding(key->event);
        return !to || to != focus;  // dropped unless sent to the window with the keyboard
    }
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
