// A key held down is one press: the gate every key of the X server passes before any window
// hears of it. The server repeats a held key (after its delay, so many times a second) as
// a release and a press again; those repeats type and move in the window the key was
// pressed in (a held BackSpace empties a field), but never press, confirm, send or close
// anything: Enter, Space, Esc, a function key or a key with Ctrl or Alt acts on its press
// alone. A window that the press opened or brought forward (a confirmation the press
// asked for) hears nothing of that key, neither its repeats nor its release: it takes the
// next press of the trader, not the key that opened it.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <xcb/xcb.h>

#include <map>

#include "platform/ui/UiPrivate.h"

namespace Platform {
namespace UiPrivate {
namespace {

// The X server sends each repeat as a release and a press of the key at the same time of
// its clock. The toolkit tells such a press by the press already waiting behind the
// release; where it had not come yet, the release went on as the key's, or was dropped for
// a window a box blocks. What the server sent is seen here first, each release with its
// time, whatever the toolkit makes of it.
class ServerReleases : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_KEY_RELEASE) {
            const auto* release = static_cast<const xcb_key_release_event_t*>(message);
            releasedAt[release->detail] = release->time;
        }
        return false;
    }
    std::map<int, unsigned long> releasedAt;  // by the key code
};

ServerReleases& Releases() {
    static ServerReleases* releases = [] {
        auto* filter = new ServerReleases;
        QCoreApplication::instance()->installNativeEventFilter(filter);
        return filter;
    }();
    return *releases;
}

// Where a key's press went, while the key is down.
std::map<int, QPointer<QWidget>>& g_pressedIn = *new std::map<int, QPointer<QWidget>>;

int KeyOf(const QKeyEvent& e) { return e.nativeScanCode() ? static_cast<int>(e.nativeScanCode()) : -e.key(); }

// Keys whose repeats only type or move the caret or the keyboard's place, in the window
// the key was pressed in.
bool RepeatsToEdit(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up:
    case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = e.text();
    return !text.isEmpty() && text[0].isPrint() && !text[0].isSpace();
}

}  // namespace

bool HeldKeyStops(QObject* receiver, const QEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return false;
    // Keys the program sends itself are no hand's.
    if (!event.spontaneous() || !receiver->isWidgetType()) return false;
    const auto& e = static_cast<const QKeyEvent&>(event);
    QWidget* window = static_cast<QWidget*>(receiver)->window();
    const int key = KeyOf(e);
    const auto pressed = g_pressedIn.find(key);
    if (e.type() == QEvent::KeyRelease) {
        // The release the server sends with each repeat: the key is still down.
        if (e.isAutoRepeat()) return true;
        // The window the press went to keeps its record until the key's next press: this
        // release may yet turn out a repeat's.
        return pressed != g_pressedIn.end() && pressed->second != window;
    }
    const unsigned long time = e.timestamp();
    const auto released = e.nativeScanCode() ? Releases().releasedAt.find(key) : Releases().releasedAt.end();
    // A key another program sends carries no time.
    const bool repeat = e.isAutoRepeat() || (time != 0 && released != Releases().releasedAt.end() && released->second == time);
    if (!repeat) {
        g_pressedIn[key] = window;
        return false;
    }
    // A repeat of a key held since before the program heard of it went elsewhere.
    const bool elsewhere = pressed == g_pressedIn.end() || pressed->second != window;
    return elsewhere || !RepeatsToEdit(e);
}

}  // namespace UiPrivate
}  // namespace Platform
